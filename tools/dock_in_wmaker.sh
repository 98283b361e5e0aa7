#!/bin/sh
# Docks the applet in Window Maker the way a user's login does, on a private
# Xvfb with a private HOME: its WMState keeps the applet in the Dock's second
# tile, started by Window Maker (AutoLaunch). Saves a picture of the screen's
# top-right corner, the Dock's tiles with the applet in its own, twice
# enlarged.
#
#   tools/dock_in_wmaker.sh BUILD_DIR OUTPUT_PNG [--keep] [--icon-size N] [applet options...]
#
# With --keep the applet and its servers stay up until Ctrl-C. With
# --icon-size N Window Maker's icons are N pixels a side (IconSize), the
# applet is started with -size N, and the picture is not enlarged.
set -e
BUILD=$1
OUT=$2
shift 2
KEEP=0
if [ "${1:-}" = "--keep" ]; then KEEP=1; shift; fi
ICON_SIZE=""
if [ "${1:-}" = "--icon-size" ]; then ICON_SIZE=$2; shift 2; fi
BIN="$(cd "$BUILD" && pwd)/orvane"
. "$(dirname "$0")/desktop_lib.sh"

WORK=$(mktemp -d /tmp/orvane-wmaker.XXXXXX)
trap 'stop_all; rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM

start_xvfb "$WORK" 640x480x24

COMMAND=orvane
[ -n "$ICON_SIZE" ] && COMMAND="$COMMAND -size $ICON_SIZE"
for arg in "$@"; do COMMAND="$COMMAND $arg"; done
start_wmaker_dock "$WORK" "$BIN" "$COMMAND" "$ICON_SIZE" || exit 1
sleep 0.5
WIDTH=$(xwininfo -root | sed -n 's/.*Width: *//p')
if [ -n "$ICON_SIZE" ]; then
  # The Dock's two tiles and a little of the desktop beside and below them.
  corner_shot "$OUT" $((WIDTH - ICON_SIZE * 7 / 2)) 0 $((ICON_SIZE * 7 / 2)) $((ICON_SIZE * 5 / 2)) 100
else
  corner_shot "$OUT" $((WIDTH - 224)) 0 224 160
fi
echo "Window Maker started the applet (pid $APPLET) from its Dock; the screen's corner: $OUT"
if [ "$KEEP" = 1 ]; then
  echo "the applet is docked in Window Maker on $DISPLAY; Ctrl-C stops it"
  wait "$_wm" || true
fi
