#!/bin/sh
# Starts one of the other dock-applet hosts (openbox, pekwm, fvwm2, fvwm3,
# afterstep, icewm, jwm) on a private Xvfb with a private HOME holding its
# configuration from tools/hosts/, with the applet in it as that
# configuration or a start-up file puts it there. Saves a picture of the
# 100 x 100 pixels round the applet's tile, twice enlarged.
#
#   tools/dock_in_host.sh HOST BUILD_DIR OUTPUT_PNG [applet options...]
set -e
HOST=$1
BUILD=$2
OUT=$3
shift 3
BIN="$(cd "$BUILD" && pwd)/orvane"
. "$(dirname "$0")/desktop_lib.sh"

WORK=$(mktemp -d /tmp/orvane-host.XXXXXX)
trap 'stop_all; stop_home_processes "$WORK/home"; rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM

start_xvfb "$WORK" 640x480x24
COMMAND=orvane
for arg in "$@"; do COMMAND="$COMMAND $arg"; done
start_host "$HOST" "$WORK" "$BIN" "$COMMAND"
tile_shot "$OUT" "$TILE" 100
echo "$HOST shows the applet: $OUT"
