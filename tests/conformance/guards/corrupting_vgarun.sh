#!/usr/bin/env bash
# Stands in for vgarun in the runner's own test: runs the real vgarun
# ($UNCHAINED_REAL_VGARUN), then changes one byte of plane 2 at offset 1234,
# so the comparison must report exactly that place.
set -eu
"$UNCHAINED_REAL_VGARUN" "$@"
printf '\377' | dd of="$2/planes.bin" bs=1 seek=$((2 * 65536 + 0x1234)) conv=notrunc status=none
