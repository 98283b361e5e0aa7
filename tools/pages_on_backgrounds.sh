#!/bin/sh
# One picture of the seven parameter pages as the real applet shows them on
# a black background, on a white one, and in a tile of Window Maker's Dock
# (its default grey gradient), a row each, twice enlarged.
#   tools/pages_on_backgrounds.sh [BUILD] [OUTPUT_PNG]
set -e
BUILD=${1:-build}
OUT=${2:-docs/screenshots/pages-on-backgrounds.png}
BIN="$(cd "$BUILD" && pwd)/orvane"
. "$(dirname "$0")/desktop_lib.sh"
SHOTS="$(cd "$BUILD" && pwd)/page_shots"
# A fixed place and time, so that the pictures do not change from run to run.
OPTIONS="-pos 48.5 -123.5 -time 1000000000 -delay 0.5 -accel 2.4"

WORK=$(mktemp -d /tmp/orvane-pages.XXXXXX)
trap 'stop_all; rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM

# shots ROW: the pages of the applet running on $DISPLAY, into WORK/ROW.
shots() {
  mkdir -p "$WORK/$1"
  "$SHOTS" --screen "$WORK/$1"
  for page in page1-position page2-time page3-delay-zoom page4-light-dawn page5-accel-night page6-drift page7-view; do
    convert "$WORK/$1/$page.ppm" -filter point -resize 50% -bordercolor '#D8D8D8' -border 6 "$WORK/$1/$page.png"
  done
  convert "$WORK/$1"/page[1-7]-*.png +append "$WORK/$1.png"
}

# On the root window's own colour: the applet alone, its main window shaped.
for colour in black white; do
  start_xvfb "$WORK" 320x240x24
  # ImageMagick sets the root window's background; it exits with 1 even so.
  display -size 320x240 -window root "xc:$colour" || true
  # shellcheck disable=SC2086
  "$BIN" $OPTIONS &
  STOP_PIDS="$! $STOP_PIDS"
  shots "$colour"
  stop_all
done

# In Window Maker's Dock, started from it at login.
start_xvfb "$WORK" 640x480x24
start_wmaker_dock "$WORK" "$BIN" "orvane $OPTIONS"
shots wmaker
stop_all

convert "$WORK/black.png" "$WORK/white.png" "$WORK/wmaker.png" -append "$OUT"
echo "the pages on black, white and Window Maker's tile: $OUT"
