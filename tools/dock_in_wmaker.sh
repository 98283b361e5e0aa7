#!/bin/sh
# Docks the applet in Window Maker the way a user's login does, on a private
# Xvfb with a private HOME: its WMState keeps the applet in the Dock's second
# tile, started by Window Maker (AutoLaunch). Saves a picture of the screen's
# top-right corner, the Dock's tiles with the applet in its own, twice
# enlarged.
#
#   tools/dock_in_wmaker.sh BUILD_DIR OUTPUT_PNG [--keep] [applet options...]
#
# With --keep the applet and its servers stay up until Ctrl-C.
set -e
BUILD=$1
OUT=$2
shift 2
KEEP=0
if [ "${1:-}" = "--keep" ]; then KEEP=1; shift; fi
BIN="$(cd "$BUILD" && pwd)/orvane"
. "$(dirname "$0")/desktop_lib.sh"

WORK=$(mktemp -d /tmp/orvane-wmaker.XXXXXX)
trap 'stop_all; rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM

start_xvfb "$WORK" 640x480x24

COMMAND=orvane
for arg in "$@"; do COMMAND="$COMMAND $arg"; done
start_wmaker_dock "$WORK" "$BIN" "$COMMAND" || exit 1
sleep 0.5
WIDTH=$(xwininfo -root | sed -n 's/.*Width: *//p')
corner_shot "$OUT" $((WIDTH - 224)) 0 224 160
echo "Window Maker started the applet (pid $APPLET) from its Dock; the screen's corner: $OUT"
if [ "$KEEP" = 1 ]; then
  echo "the applet is docked in Window Maker on $DISPLAY; Ctrl-C stops it"
  wait "$_wm" || true
fi
