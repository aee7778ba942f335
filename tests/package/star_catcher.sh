#!/usr/bin/env bash
# star_catcher.sh BUILD PREFIX WORK
#
# Installs the engine built in BUILD into PREFIX (emptied first), builds the
# game of examples/star_catcher in WORK against that install alone, and plays
# it headless with the key script star_catcher_keys.txt, reading from the
# pictures of a few frames what must be on the screen: the title and the best
# score, a score that rises while the dragon flies, the game-over screen with
# the final score, the title again with the new best; the picture F2 saves. The best score must be
# saved (or, when it cannot be, the old one kept), read again by the next run, and the far heap must be as free at the
# end as at the start. CMAKE, CXX and BUILD_TYPE, when set, choose cmake, the
# compiler and the build type of the game's build.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD PREFIX WORK" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$1 prefix=$2 work=$3
# The Debian python3 carries Pillow (python3-pil); another python3 may come first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
font=$source_dir/platform/firmware/rom_font.cpp

fail() {
  echo "star catcher: $1" >&2
  [ $# -gt 1 ] && [ -f "$2" ] && cat "$2" >&2
  exit 1
}
. "$source_dir/tests/package/game_against_package.sh"

install_and_build "$source_dir/examples/star_catcher"
[ -s "$work/build/starcatch.spr" ] || fail "the build wrote no starcatch.spr" "$work/build.log"

# play NAME KEYS SHOTS: a headless run in WORK/NAME, which holds the sprite
# file and what the earlier runs left there (the best score).
play() {
  local dir=$work/play status=0
  mkdir -p "$dir/$1"
  cp "$work/build/starcatch.spr" "$dir/"
  (
    cd "$dir"
    UNCHAINED_FRONTEND=headless UNCHAINED_KEYS="$2" UNCHAINED_SHOTS="$3" UNCHAINED_OUT="$1" \
      UNCHAINED_TIME_LIMIT_MS=60000 "$work/build/star_catcher" >"$1.stdout" 2>"$1.stderr"
  ) || status=$?
  [ "$status" -eq 0 ] || fail "the run $1 ended with status $status" "$dir/$1.stderr"
}
# on SHOT COLOUR SCALE TEXT: the picture shows TEXT in that colour and scale.
on() {
  local shot=$work/play/$1 seen
  [ -f "$shot" ] || fail "no picture $shot"
  seen=$("$python" "$here/read_screen.py" "$font" "$shot" "$2" "$3" | cut -d' ' -f3-)
  grep -qxF "$4" <<<"$seen" || fail "$1 does not show \"$4\"; it shows: $(tr '\n' '|' <<<"$seen")"
}
score_on() {  # the figure after SCORE in the picture
  "$python" "$here/read_screen.py" "$font" "$work/play/$1" "$white" 1 | sed -n 's/^[0-9]* [0-9]* SCORE \([0-9]*\)$/\1/p' | head -1
}
white=255,255,255 yellow=255,255,0 red=255,0,0

# The whole game: title, a round, game over, the title again, Esc.
play first "$here/star_catcher_keys.txt" 2000,8000,20000,33000,36500
on first/shot-00002000.png $yellow 3 "STAR CATCHER"
on first/shot-00002000.png $white 1 "PRESS SPACE"
on first/shot-00002000.png $white 1 "BEST 00000"
early=$(score_on first/shot-00008000.png) late=$(score_on first/shot-00020000.png)
[ -n "$early" ] && [ -n "$late" ] || fail "no score line during the round"
[ "$((10#$early))" -gt 0 ] && [ "$((10#$late))" -gt "$((10#$early))" ] ||
  fail "the score did not rise: $early at 8 s, $late at 20 s"
final=$(score_on first/shot-00033000.png)
[ -n "$final" ] && [ "$((10#$final))" -ge "$((10#$late))" ] || fail "no final score on the game-over screen"
on first/shot-00033000.png $red 3 "GAME OVER"
on first/shot-00033000.png $white 1 "BEST $final"
on first/shot-00033000.png $white 1 "A NEW BEST!"
on first/shot-00036500.png $yellow 3 "STAR CATCHER"
on first/shot-00036500.png $white 1 "BEST $final"
# F2 saved the screen as a PCX picture that an independent reader opens.
[ -f "$work/play/starcatch.pcx" ] || fail "F2 saved no starcatch.pcx"
"$python" -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); sys.exit(im.size != (320, 200))' \
  "$work/play/starcatch.pcx" || fail "starcatch.pcx is not a 320 x 200 picture"
# The picture's palette is Main_Pal, 6-bit components times 4: white is 252.
pcx_text=$("$python" "$here/read_screen.py" "$font" "$work/play/starcatch.pcx" 252,252,252 1 | cut -d' ' -f3-)
grep -q "^SCORE [0-9]*$" <<<"$pcx_text" || fail "starcatch.pcx shows no score line: $pcx_text"
best=$((10#$final))
grep -qx "Star Catcher: best score $best. Far heap: \([0-9]*\) bytes free, \1 at the start." "$work/play/first.stdout" ||
  fail "the closing line is not the best score and an unchanged far heap" "$work/play/first.stdout"
[ "$(cat "$work/play/starcatch.hi")" = "$best" ] || fail "starcatch.hi does not hold $best"
[ ! -e "$work/play/starcatch.hi.new" ] || fail "the new best score's file was left beside the old one"

# The next run reads the best score back.
printf '1500 down esc\n1600 up esc\n' >"$work/quit.txt"
play second "$work/quit.txt" 1000
on second/shot-00001000.png $white 1 "BEST $final"
grep -q "best score $best\." "$work/play/second.stdout" || fail "the second run lost the best score" "$work/play/second.stdout"

# A best-score file that holds no score counts as none, with a word on stderr.
printf 'no score\n' >"$work/play/starcatch.hi"
play third "$work/quit.txt" 1000
on third/shot-00001000.png $white 1 "BEST 00000"
grep -q "starcatch.hi holds no score" "$work/play/third.stderr" || fail "no message about the bad file" "$work/play/third.stderr"
# A new best that cannot be written (its new file cannot be made) is named on
# stderr, and the best already saved stays as it was.
printf '1\n' >"$work/play/starcatch.hi"
mkdir "$work/play/starcatch.hi.new"
play fourth "$here/star_catcher_keys.txt" 33000
on fourth/shot-00033000.png $white 1 "A NEW BEST!"
grep -q "cannot write starcatch.hi.new" "$work/play/fourth.stderr" || fail "no message naming the file" "$work/play/fourth.stderr"
[ "$(cat "$work/play/starcatch.hi")" = 1 ] || fail "the saved best was lost when the new one could not be written"
echo "star catcher: built against $prefix and played headless: title, score $early, $late, game over at $final, best kept"
