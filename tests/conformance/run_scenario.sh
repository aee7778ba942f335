#!/usr/bin/env bash
# Runs one VGA scenario on two machines and compares what they leave behind:
#   (a) as a DOS program (vga2asm, nasm) in DOSBox with machine=vgaonly, headless;
#   (b) on our emulated PC with vgarun.
# reads.bin, dac.bin and planes.bin must be identical. Both sets of outputs stay
# in WORKDIR for a person to inspect.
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

missing=()
command -v "$dosbox" >/dev/null 2>&1 || missing+=("$dosbox")
command -v "$nasm" >/dev/null 2>&1 || missing+=("$nasm")
command -v timeout >/dev/null 2>&1 || missing+=(timeout)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${UNCHAINED_REQUIRE_CONFORMANCE:-0}" = 1 ]; then
    fail "${missing[*]} not installed, and UNCHAINED_REQUIRE_CONFORMANCE=1 requires the conformance tests"
  fi
  echo "SKIPPED: ${missing[*]} not installed (apt-get install dosbox nasm); set UNCHAINED_REQUIRE_CONFORMANCE=1 to make this a failure"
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
"$vga2asm" "$scenario" "$workdir/dosbox/scenario.asm" || fail "vga2asm could not translate $scenario"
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
(cd "$workdir/dosbox" &&
  HOME="$workdir/dosbox/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$timeout_seconds" "$dosbox" -conf "$workdir/dosbox/dosbox.conf" -noconsole \
    >"$workdir/dosbox/dosbox.log" 2>&1)
status=$?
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
"$vgarun" "$scenario" "$workdir/vgarun" >"$workdir/vgarun/vgarun.log" 2>&1 ||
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
[ $different = 0 ] || fail "$(basename "$scenario"): the two machines disagree (outputs kept in $workdir)"
echo "$(basename "$scenario"): identical on DOSBox and vgarun"
