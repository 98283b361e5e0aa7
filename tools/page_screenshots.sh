#!/bin/sh
# Pictures of the seven parameter pages, as a user opens them, into
# docs/screenshots/ (PNG, four times enlarged, grey outside the window shape).
#   tools/page_screenshots.sh [BUILD] [OUTDIR]
set -e
BUILD=${1:-build}
OUT=${2:-docs/screenshots}
mkdir -p "$OUT"
. "$(dirname "$0")/desktop_lib.sh"
TMP=$(mktemp -d)
trap 'stop_all; rm -rf "$TMP"' EXIT
trap 'exit 1' INT TERM
start_xvfb "$TMP" 320x240x24
# A fixed place and time, so that the pictures do not change from run to run.
"$BUILD/orvane" -pos 48.5 -123.5 -time 1000000000 -delay 0.5 -accel 2.4 &
STOP_PIDS="$! $STOP_PIDS"
"$BUILD/page_shots" "$TMP"
for f in "$TMP"/*.ppm; do
  convert "$f" "$OUT/$(basename "$f" .ppm).png"
done
ls "$OUT"
