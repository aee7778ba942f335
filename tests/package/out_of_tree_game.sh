#!/usr/bin/env bash
# out_of_tree_game.sh BUILD PREFIX WORK
#
# Installs the engine built in BUILD into PREFIX (emptied first), then builds
# the game of examples/out_of_tree_game in WORK against that install alone, as
# a game's developer outside this tree would, and runs it headless: it must end
# by itself with status 0, and the frame it shows must hold its red block.
# CMAKE, CXX and BUILD_TYPE, when set, choose cmake, the compiler and the
# build type of the game's build.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD PREFIX WORK" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 prefix=$2 work=$3

fail() {
  echo "out-of-tree game: $1" >&2
  [ $# -gt 1 ] && [ -f "$2" ] && cat "$2" >&2
  exit 1
}
. "$source_dir/tests/package/game_against_package.sh"

install_and_build "$source_dir/examples/out_of_tree_game"

status=0
(
  cd "$work"
  unset UNCHAINED_KEYS
  UNCHAINED_FRONTEND=headless UNCHAINED_SHOTS=200 UNCHAINED_OUT=. UNCHAINED_HASHES=hashes.txt \
    UNCHAINED_TIME_LIMIT_MS=10000 ./build/tiny_game >stdout.txt 2>stderr.txt
) || status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status" "$work/stderr.txt"
grep -q "^tiny game: a red block shown" "$work/stdout.txt" || fail "the game did not finish its work" "$work/stdout.txt"
[ -s "$work/hashes.txt" ] || fail "no frame was shown"

command -v convert >/dev/null 2>&1 || fail "ImageMagick's convert is needed to look at the picture (tools/install-build-deps installs it)"
shot=$work/shot-00000200.png
[ -f "$shot" ] || fail "no picture of the frame at 200 ms" "$work/stderr.txt"
pixel() { convert "$shot" -format "%[fx:round(255*p{$1}.r)],%[fx:round(255*p{$1}.g)],%[fx:round(255*p{$1}.b)]" info:; }
# The block covers x 120..199, y 80..119; black around it.
for inside in 120,80 160,100 199,119; do
  [ "$(pixel $inside)" = 255,0,0 ] || fail "pixel $inside is $(pixel $inside), not the block's red"
done
for outside in 119,80 120,79 200,119 199,120 0,0; do
  [ "$(pixel $outside)" = 0,0,0 ] || fail "pixel $outside is $(pixel $outside), not black"
done
echo "out-of-tree game: built against $prefix, ran headless and showed its block"
