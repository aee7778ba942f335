#!/usr/bin/env bash
# Runs one VGA scenario on two machines and compares what they leave behind:
#   (a) as a DOS program (vga2asm, nasm) in DOSBox with machine=vgaonly, headless;
#   (b) on our emulated PC with vgarun.
# reads.bin, dac.bin and planes.bin must be identical. Both sets of outputs stay
# in WORKDIR for a person to inspect.
#
# A scenario with the line "# conformance: picture" is also compared by what
# the monitor shows once it has run: DOSBox runs in a virtual X server (Xvfb),
# the program waits for a key after the script (vga2asm --hold), xdotool takes
# DOSBox's screenshot (Ctrl+F5) and then presses the key; vgarun --png gives
# ours. DOSBox draws 256-colour modes doubled (640 x 400) in 16-bit colour, so
# its picture must be made of 2 x 2 blocks of one colour, and the two are
# compared at 5 bits of red, 6 of green and 5 of blue (the DACs' 6-bit values
# less the low bit of red and blue). Our 320 x 200 frame shows the first of
# the two scan lines of each row; a scenario whose two scan lines differ (a
# line compare that splits a row) says "# conformance: picture of the even
# scan lines", and only those are compared.
#
#   run_scenario.sh SCENARIO.vga WORKDIR VGA2ASM VGARUN
#   run_scenario.sh --dosbox-only SCENARIO.vga WORKDIR VGA2ASM
#
# UNCHAINED_DOSBOX and UNCHAINED_NASM name other programs to use (defaults:
# dosbox and nasm on the PATH); UNCHAINED_DOSBOX_TIMEOUT is DOSBox's limit in
# seconds (default 60).
#
# Exit status: 0 identical, 1 different or failed, 77 skipped (dosbox or nasm
# missing, unless UNCHAINED_REQUIRE_CONFORMANCE=1, which makes that a failure).
set -u

dosbox_only=0
if [ "${1:-}" = "--dosbox-only" ]; then
  dosbox_only=1
  shift
fi
if [ $# -lt 3 ] || { [ $dosbox_only = 0 ] && [ $# -lt 4 ]; }; then
  echo "usage: $0 [--dosbox-only] SCENARIO.vga WORKDIR VGA2ASM [VGARUN]" >&2
  exit 1
fi
scenario=$1
workdir=$2
vga2asm=$3
vgarun=${4:-}
dosbox=${UNCHAINED_DOSBOX:-dosbox}
nasm=${UNCHAINED_NASM:-nasm}
timeout_seconds=${UNCHAINED_DOSBOX_TIMEOUT:-60}
files=(reads.bin dac.bin planes.bin)

fail() { echo "FAILED: $*" >&2; exit 1; }

picture=0
even_lines=0
if [ -f "$scenario" ] && [ $dosbox_only = 0 ]; then
  grep -qx '# conformance: picture' "$scenario" && picture=1
  grep -qx '# conformance: picture of the even scan lines' "$scenario" && picture=1 && even_lines=1
fi

missing=()
command -v "$dosbox" >/dev/null 2>&1 || missing+=("$dosbox")
command -v "$nasm" >/dev/null 2>&1 || missing+=("$nasm")
command -v timeout >/dev/null 2>&1 || missing+=(timeout)
if [ $picture = 1 ]; then
  for tool in Xvfb xdotool convert python3; do
    command -v $tool >/dev/null 2>&1 || missing+=($tool)
  done
fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${UNCHAINED_REQUIRE_CONFORMANCE:-0}" = 1 ]; then
    fail "${missing[*]} not installed, and UNCHAINED_REQUIRE_CONFORMANCE=1 requires the conformance tests"
  fi
  echo "SKIPPED: ${missing[*]} not installed (apt-get install dosbox nasm xvfb xdotool imagemagick); set UNCHAINED_REQUIRE_CONFORMANCE=1 to make this a failure"
  exit 77
fi
[ -f "$scenario" ] || fail "no scenario $scenario"
[ -x "$vga2asm" ] || fail "vga2asm not built ($vga2asm)"
if [ $dosbox_only = 0 ]; then
  [ -x "$vgarun" ] || fail "vgarun not built ($vgarun)"
fi

# Only the runner's own folders are cleared, never the rest of WORKDIR.
rm -rf "$workdir/dosbox" "$workdir/vgarun"
mkdir -p "$workdir/dosbox/drive" "$workdir/dosbox/home" "$workdir/vgarun" || fail "cannot create $workdir"
drive=$workdir/dosbox/drive

# The DOS program.
hold=()
[ $picture = 1 ] && hold=(--hold)
"$vga2asm" "${hold[@]}" "$scenario" "$workdir/dosbox/scenario.asm" || fail "vga2asm could not translate $scenario"
"$nasm" -f bin -o "$drive/SCENARIO.COM" "$workdir/dosbox/scenario.asm" 2>"$workdir/dosbox/nasm.log" ||
  { cat "$workdir/dosbox/nasm.log" >&2; fail "nasm could not assemble the program"; }

# DOSBox, headless. It reads its own settings from HOME, so it gets a HOME of
# its own; its DOS prints go to RUN.LOG on the mounted drive.
cat >"$workdir/dosbox/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=vgaonly
memsize=16
[cpu]
core=normal
cputype=386
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=false
ems=false
umb=false
[autoexec]
mount c "$drive"
c:
SCENARIO.COM > RUN.LOG
exit
CONF
if [ $picture = 0 ]; then
  (cd "$workdir/dosbox" &&
    HOME="$workdir/dosbox/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      timeout -k 5 "$timeout_seconds" "$dosbox" -conf "$workdir/dosbox/dosbox.conf" -noconsole \
      >"$workdir/dosbox/dosbox.log" 2>&1)
  status=$?
else
  capture=$workdir/dosbox/capture
  mkdir -p "$capture"
  sed -i "s|^\[dosbox\]|[dosbox]\ncaptures=$capture|; s|^\[sdl\]|[sdl]\nusescancodes=false|" "$workdir/dosbox/dosbox.conf"
  printf '[render]\nframeskip=0\naspect=false\nscaler=none\n' >>"$workdir/dosbox/dosbox.conf"
  # While the program waits for the key DOSBox would spin a core at cycles=max.
  sed -i 's/^cycles=max/cycles=fixed 20000/' "$workdir/dosbox/dosbox.conf"
  # A display of our own. Xvfb's own choice of a free number (-displayfd)
  # races with the servers other runs start at the same moment, so each run
  # takes a number of its own from its process id, and the next one should
  # a server hold it already. Should DOSBox still not reach it, a new one is
  # tried.
  trap '[ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; [ -n "${dosbox_pid:-}" ] && kill $dosbox_pid 2>/dev/null' EXIT
  display_number=$((20000 + $$ % 20000))
  for attempt in 1 2 3 4 5; do
    display_number=$((display_number + 1))
    Xvfb :$display_number -screen 0 800x600x24 -nolisten tcp >"$workdir/dosbox/xvfb.log" 2>&1 &
    xvfb=$!
    export DISPLAY=:$display_number
    up=0
    for _ in $(seq 100); do
      kill -0 $xvfb 2>/dev/null || break
      [ -S /tmp/.X11-unix/X$display_number ] && xdotool getdisplaygeometry >/dev/null 2>&1 && { up=1; break; }
      sleep 0.1
    done
    if [ $up = 0 ]; then
      kill $xvfb 2>/dev/null
      wait $xvfb 2>/dev/null
      continue
    fi
    (cd "$workdir/dosbox" &&
      HOME="$workdir/dosbox/home" SDL_AUDIODRIVER=dummy \
        exec timeout -k 5 "$timeout_seconds" "$dosbox" -conf "$workdir/dosbox/dosbox.conf" -noconsole \
        >"$workdir/dosbox/dosbox.log" 2>&1) &
    dosbox_pid=$!
    # The program says it has run the script and waits for a key.
    for _ in $(seq $((timeout_seconds * 10))); do
      [ -f "$drive/HOLD.TXT" ] && break
      kill -0 $dosbox_pid 2>/dev/null || break
      sleep 0.1
    done
    [ -f "$drive/HOLD.TXT" ] && break
    grep -q "Can't init SDL" "$workdir/dosbox/dosbox.log" 2>/dev/null || break
    wait $dosbox_pid
    dosbox_pid=
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
  done
  [ -f "$drive/HOLD.TXT" ] || fail "the DOS program did not reach its wait (log: $workdir/dosbox/dosbox.log)"
  window=$(timeout 10 xdotool search --sync --name DOSBox 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no DOSBox window on $DISPLAY"
  sleep 0.5  # a few frames drawn after the script
  # A key that comes before DOSBox looks at its events may be lost: pressed
  # again every two seconds until a picture comes (each shows the same held
  # screen), and Enter likewise until the program ends.
  shot=
  for tick in $(seq $((timeout_seconds * 10))); do
    [ $((tick % 20)) = 1 ] && xdotool key --window "$window" ctrl+F5 2>/dev/null
    shot=$(ls "$capture"/*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] && break
    sleep 0.1
  done
  [ -n "$shot" ] || fail "DOSBox took no screenshot (log: $workdir/dosbox/dosbox.log)"
  sleep 0.3  # the file written to its end
  for tick in $(seq $((timeout_seconds * 10))); do
    kill -0 $dosbox_pid 2>/dev/null || break
    [ $((tick % 20)) = 1 ] && xdotool key --window "$window" Return 2>/dev/null
    sleep 0.1
  done
  wait $dosbox_pid
  status=$?
  dosbox_pid=
  mv "$shot" "$workdir/dosbox/picture.png"
fi
if [ $status = 124 ] || [ $status = 137 ]; then
  fail "DOSBox did not finish within ${timeout_seconds} s (log: $workdir/dosbox/dosbox.log)"
fi
for f in "${files[@]}"; do
  upper=$(echo "$f" | tr a-z A-Z)
  if [ ! -f "$drive/$upper" ]; then
    [ -s "$drive/RUN.LOG" ] && cat "$drive/RUN.LOG" >&2
    fail "the DOS program wrote no $upper (DOSBox exit status $status, log: $workdir/dosbox/dosbox.log)"
  fi
  mv "$drive/$upper" "$workdir/dosbox/$f"
done
[ "$(stat -c %s "$workdir/dosbox/dac.bin")" = 768 ] || fail "DOSBox's dac.bin is not 768 bytes"
[ "$(stat -c %s "$workdir/dosbox/planes.bin")" = 262144 ] || fail "DOSBox's planes.bin is not 262144 bytes"

if [ $dosbox_only = 1 ]; then
  echo "DOSBox results in $workdir/dosbox"
  exit 0
fi

# Our PC.
png=()
[ $picture = 1 ] && png=(--png "$workdir/vgarun/picture.png")
"$vgarun" "$scenario" "$workdir/vgarun" "${png[@]}" >"$workdir/vgarun/vgarun.log" 2>&1 ||
  { cat "$workdir/vgarun/vgarun.log" >&2; fail "vgarun failed on $scenario"; }

# cmp -l prints a 1-based decimal offset and the two bytes in octal.
octal_to_hex='
  function octal(s,  v, i) { v = 0; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
  { printf "  offset %06X  %02X  %02X\n", $1 - 1, octal($2), octal($3) }'
different=0
for f in "${files[@]}"; do
  ours=$workdir/vgarun/$f
  theirs=$workdir/dosbox/$f
  [ -f "$ours" ] || { echo "vgarun wrote no $f" >&2; different=1; continue; }
  if ! cmp -s "$theirs" "$ours"; then
    different=1
    echo "$f differs (DOSBox: $theirs, ours: $ours); first differing bytes (offset in hex, DOSBox, ours, hex):" >&2
    cmp -l "$theirs" "$ours" 2>/dev/null | head -n 16 | awk "$octal_to_hex" >&2
    count=$(cmp -l "$theirs" "$ours" 2>/dev/null | wc -l)
    echo "  $count byte(s) differ in all; sizes $(stat -c %s "$theirs") and $(stat -c %s "$ours")" >&2
    if [ "$f" = planes.bin ]; then
      cmp -l "$theirs" "$ours" 2>/dev/null | head -n 1 |
        awk '{ o = $1 - 1; printf "  the first is plane %d, offset %04X\n", int(o / 65536), o % 65536 }' >&2
    fi
  fi
done
if [ $picture = 1 ]; then
  for side in dosbox vgarun; do
    convert "$workdir/$side/picture.png" -depth 8 "rgb:$workdir/$side/picture.rgb" ||
      fail "cannot read $workdir/$side/picture.png"
  done
  python3 - "$workdir/dosbox/picture.rgb" "$workdir/vgarun/picture.rgb" $even_lines <<'COMPARE' || different=1
import sys
theirs = open(sys.argv[1], 'rb').read()
ours = open(sys.argv[2], 'rb').read()
if len(theirs) != 640 * 400 * 3 or len(ours) != 320 * 200 * 3:
    sys.exit("the pictures are not 640 x 400 (DOSBox: %d bytes) and 320 x 200 (ours: %d bytes)" % (len(theirs), len(ours)))
def pixel(data, width, x, y):
    i = (y * width + x) * 3
    return (data[i] >> 3, data[i + 1] >> 2, data[i + 2] >> 3)
even_lines_only = sys.argv[3] == "1"
uneven = [(x, y) for y in range(200) for x in range(320)
          if len({pixel(theirs, 640, 2 * x + dx, 2 * y + dy) for dx in (0, 1) for dy in ((0,) if even_lines_only else (0, 1))}) > 1]
if uneven:
    print("DOSBox's picture is not doubled at %d pixel(s), first (x, y) = %s" % (len(uneven), uneven[0]), file=sys.stderr)
diff = [(x, y) for y in range(200) for x in range(320) if pixel(ours, 320, x, y) != pixel(theirs, 640, 2 * x, 2 * y)]
if diff:
    print("the pictures differ at %d pixel(s) (red, green, blue at 5, 6, 5 bits; DOSBox, ours):" % len(diff), file=sys.stderr)
    for x, y in diff[:8]:
        print("  (%d, %d)  %s  %s" % (x, y, pixel(theirs, 640, 2 * x, 2 * y), pixel(ours, 320, x, y)), file=sys.stderr)
    rows = sorted({y for _, y in diff})
    print("  rows %d to %d" % (rows[0], rows[-1]), file=sys.stderr)
sys.exit(1 if diff or uneven else 0)
COMPARE
fi
[ $different = 0 ] || fail "$(basename "$scenario"): the two machines disagree (outputs kept in $workdir)"
what="reads, DAC and planes"
[ $picture = 1 ] && what="$what, and the picture"
echo "$(basename "$scenario"): identical on DOSBox and vgarun ($what)"
