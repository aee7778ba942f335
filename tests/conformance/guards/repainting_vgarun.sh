#!/usr/bin/env bash
# Stands in for vgarun in the runner's own test of pictures: runs the real
# vgarun ($UNCHAINED_REAL_VGARUN) with its --png, then paints pixel (100, 50)
# of the picture white, so the comparison must report exactly that pixel.
set -eu
"$UNCHAINED_REAL_VGARUN" "$@"
png=
while [ $# -gt 0 ]; do
  [ "$1" = --png ] && png=$2
  shift
done
[ -n "$png" ] || { echo "repainting_vgarun: no --png given" >&2; exit 1; }
convert "$png" -fill white -draw 'point 100,50' "$png"
