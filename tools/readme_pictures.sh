#!/bin/sh
# Makes every picture the README shows, from the real applet under Xvfb:
# the applet in Window Maker's Dock, in Fluxbox's slit and in the other
# hosts, the pages on three backgrounds, the globe at a few
# settings, with NASA's maps from Debian's xplanet-images (installed here if
# missing), and the pages.
#   tools/readme_pictures.sh [BUILD]
set -e
BUILD=${1:-build}
OUT=docs/screenshots
mkdir -p "$OUT"

sh tools/dock_in_wmaker.sh "$BUILD" "$OUT/docked.png" -time 1781784000
sh tools/dock_in_wmaker.sh "$BUILD" "$OUT/docked-128.png" --icon-size 128 -time 1781784000
sh tools/dock_in_slit.sh fluxbox "$BUILD" "$OUT/fluxbox-slit.png" -time 1781784000
sh tools/page_screenshots.sh "$BUILD" "$OUT" >/dev/null
sh tools/pages_on_backgrounds.sh "$BUILD" "$OUT/pages-on-backgrounds.png"

. "$(dirname "$0")/desktop_lib.sh"
TMP=$(mktemp -d)
trap 'stop_all; rm -rf "$TMP"' EXIT
trap 'exit 1' INT TERM
start_xvfb "$TMP" 640x480x24

# The other hosts, left to right as the README lists them.
for host in openbox pekwm fvwm2 fvwm3 afterstep icewm jwm; do
  sh tools/dock_in_host.sh "$host" "$BUILD" "$TMP/host-$host.png" -time 1781784000
done
convert "$TMP"/host-openbox.png "$TMP"/host-pekwm.png "$TMP"/host-fvwm2.png "$TMP"/host-fvwm3.png \
  "$TMP"/host-afterstep.png "$TMP"/host-icewm.png "$TMP"/host-jwm.png \
  -bordercolor '#D8D8D8' -border 4 +append "$OUT/hosts.png"

# name, then the options; all at fixed times so the pictures stay the same.
shot() {
  name=$1
  shift
  "$BUILD/orvane" "$@" &
  pid=$!
  win=""
  for i in $(seq 50); do
    win=$(xdotool search --classname orvane 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 0.5
  import -window "$win" "$TMP/$name.png"
  convert "$TMP/$name.png" -filter point -resize 400% "$OUT/$name.png"
  kill $pid
  wait $pid 2>/dev/null || true
}
shot globe-solstice -time 1781784000
shot globe-equinox -time 1774094400 -bord 1
shot globe-zoomed -time 1774094400 -zoom 2.5 -pos 48 5 -mk 48.85 2.35
shot globe-south-up -time 1781748000 -oz -pos -30 135
shot globe-moon -time 1781784000 -moon -mk sun -mk moon -bord 0
shot globe-terminator -time 1781784000 -pos 10 105 -sun
shot globe-dim-night -time 1781784000 -pos 10 105 -sun -nonimap -light 0.45 -dawn 0.8

# NASA's day map and city lights: North America at nightfall, 21 June 2026
# at 01:30 UTC, the east already dark.
XPLANET=/usr/share/xplanet/images
if [ ! -f "$XPLANET/earth.jpg" ] || [ ! -f "$XPLANET/night.jpg" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends xplanet-images
fi
shot globe-city-lights -time 1782005400 -pos 35 -85 \
  -map "$XPLANET/earth.jpg" -nimap "$XPLANET/night.jpg" -defnimap

# The same view at each tile size, pixel for pixel, with NASA's maps: the
# larger the tile, the more of the map's detail it shows.
for size in 64 96 128 256; do
  "$BUILD/orvane" -size $size -time 1781784000 -pos 45 10 -mk 48.85 2.35 -map "$XPLANET/earth.jpg" &
  pid=$!
  win=$(xdotool search --sync --limit 1 --classname orvane)
  sleep 0.5
  import -window "$win" "$TMP/size-$size.png"
  stop_pid $pid
done
convert "$TMP"/size-64.png "$TMP"/size-96.png "$TMP"/size-128.png "$TMP"/size-256.png \
  -background '#D8D8D8' -gravity south -splice 0x4 -bordercolor '#D8D8D8' -border 4 +append "$OUT/globe-sizes.png"

# Page 1 on a 128-pixel tile, twice enlarged like the globe beside it.
"$BUILD/orvane" -size 128 -time 1000000000 -pos 48.5 -123.5 &
pid=$!
win=$(xdotool search --sync --limit 1 --classname orvane)
sleep 0.5
xdotool mousemove --window "$win" 64 64 click 3
sleep 0.5
import -window "$win" "$TMP/page1-128.png"
convert "$TMP/page1-128.png" -filter point -resize 200% "$OUT/page1-128.png"
stop_pid $pid
ls "$OUT"
