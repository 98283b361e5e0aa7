# Shell helpers for the tools that run the applet on a private Xvfb, alone
# or in a real window manager. Source it. Every process a tool starts is
# stopped by its process id: stop_pid, or stop_all for the ones named in
# STOP_PIDS.

# start_xvfb WORK_DIR SIZE [ARGS...]: Xvfb on a free display with one screen
# of SIZE (such as 320x240x24) and any further arguments (such as -cc 3);
# XVFB is its pid, DISPLAY is set and exported, the pid is in STOP_PIDS.
start_xvfb() {
  _work=$1
  _size=$2
  shift 2
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$_size" "$@" 3>"$_work/display" >/dev/null 2>&1 &
  XVFB=$!
  STOP_PIDS="$XVFB${STOP_PIDS:+ $STOP_PIDS}"
  for _ in $(seq 100); do [ -s "$_work/display" ] && break; sleep 0.1; done
  [ -s "$_work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(head -n1 "$_work/display")"
  export DISPLAY
}

# running PID: the process exists and is no zombie.
running() {
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ]
}

# stop_pid PID: SIGTERM, up to five seconds to go, then SIGKILL. A child of
# this shell is reaped.
stop_pid() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  for _ in $(seq 50); do running "$1" || break; sleep 0.1; done
  running "$1" && kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null || true
}

# stop_all: every pid in STOP_PIDS, in that order (the last started first
# when each start prepends its pid).
stop_all() {
  for pid in $STOP_PIDS; do stop_pid "$pid"; done
  STOP_PIDS=""
}

# children_running PARENT BINARY: the pids of PARENT's children that run BINARY.
children_running() {
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$2" ] && echo "$child"
  done
  return 0
}

# wait_for_wm: until a window manager runs (its check window names itself).
wait_for_wm() {
  for _ in $(seq 100); do
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # *\(0x[0-9a-f]*\).*/\1/p')
    if [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# wait_for_docked_icon: waits until a window manager has taken the applet's
# icon window out of its main window and mapped it, and the icon window has
# stopped moving (Window Maker bounces a freshly started application's
# tile); prints its id, or fails.
wait_for_docked_icon() {
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  icon=""
  for _ in $(seq 150); do
    main=$(xdotool search --classname orvane 2>/dev/null | head -n1 || true)
    if [ -n "$main" ]; then
      icon=$(xprop -id "$main" WM_HINTS 2>/dev/null | sed -n 's/.*window id # to use for icon: *\(0x[0-9a-f]*\).*/\1/p')
      parent=""
      [ -n "$icon" ] && parent=$(xwininfo -children -id "$icon" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
      if [ -n "$parent" ] && [ "$parent" != "$root" ] && [ "$((parent))" != "$((main))" ] &&
        xwininfo -id "$icon" 2>/dev/null | grep -q IsViewable; then
        break
      fi
    fi
    icon=""
    sleep 0.1
  done
  [ -n "$icon" ] || return 1
  last=""
  same=0
  for _ in $(seq 100); do
    place=$(xwininfo -id "$icon" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')
    if [ "$place" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 5 ] && break
    else
      same=0
      last=$place
    fi
    sleep 0.1
  done
  echo "$icon"
}

# geometry WINDOW: "x y width height" of the window's outside on the root.
geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } /Border width:/ { b = $3 }
    END { print x - b, y - b, w + 2 * b, h + 2 * b }'
}

# corner_shot OUT_PNG X Y WIDTH HEIGHT [ENLARGED]: that part of the screen,
# enlarged pixel for pixel (ENLARGED: a percentage, 200 unless given).
corner_shot() {
  import -window root -crop "$4x$5+$2+$3" +repage "$1.tmp.png"
  convert "$1.tmp.png" -filter point -resize "${6:-200}%" "$1"
  rm -f "$1.tmp.png"
}

# edge_shot OUT_PNG WINDOW: a 224 x 160 piece of the screen's right edge,
# the window in the middle of it as far as the screen allows.
edge_shot() {
  set -- "$1" $(geometry "$2")
  width=$(xwininfo -root | sed -n 's/.*Width: *//p')
  height=$(xwininfo -root | sed -n 's/.*Height: *//p')
  top=$(($3 + $5 / 2 - 80))
  [ "$top" -lt 0 ] && top=0
  [ "$top" -gt $((height - 160)) ] && top=$((height - 160))
  corner_shot "$1" $((width - 224)) "$top" 224 160
}

# tile_shot OUT_PNG WINDOW SIZE: a SIZE x SIZE piece of the screen with the
# window in the middle as far as the screen allows, twice enlarged.
tile_shot() {
  set -- "$1" "$3" $(geometry "$2")
  width=$(xwininfo -root | sed -n 's/.*Width: *//p')
  height=$(xwininfo -root | sed -n 's/.*Height: *//p')
  left=$(($3 + $5 / 2 - $2 / 2))
  top=$(($4 + $6 / 2 - $2 / 2))
  [ "$left" -gt $((width - $2)) ] && left=$((width - $2))
  [ "$top" -gt $((height - $2)) ] && top=$((height - $2))
  [ "$left" -lt 0 ] && left=0
  [ "$top" -lt 0 ] && top=0
  corner_shot "$1" "$left" "$top" "$2" "$2"
}

# start_wmaker_dock WORK_DIR BINARY COMMAND [ICON_SIZE]: Window Maker with a
# private HOME (WORK_DIR/home) whose Dock keeps COMMAND in its second tile
# and starts it at login, its icons ICON_SIZE pixels a side when given;
# waits until the applet is docked. Sets ICON (the icon window) and APPLET
# (its pid), and adds Window Maker's processes and the applet's to STOP_PIDS.
start_wmaker_dock() {
  mkdir -p "$1/home/GNUstep/Defaults"
  if [ -n "${4:-}" ]; then
    printf '{\n  IconSize = %s;\n}\n' "$4" >"$1/home/GNUstep/Defaults/WindowMaker"
  fi
  # Window Maker starts the Command through PATH, and the applet names its
  # window after the name it was started by: plain "orvane" gives the
  # WM_CLASS "orvane.orvane" that the Dock's Name matches. The Dock names no
  # Position: Window Maker 0.95 and 0.96 read its x differently, and with
  # none both put the Dock in the top-right corner.
  sed "s|@COMMAND@|$3|" "$(dirname "$0")/WMState.in" >"$1/home/GNUstep/Defaults/WMState"
  HOME="$1/home" PATH="$(dirname "$2"):$PATH" wmaker >"$1/wmaker.log" 2>&1 &
  _wm=$!
  STOP_PIDS="$_wm $STOP_PIDS"
  wait_for_wm || { echo "Window Maker did not start" >&2; cat "$1/wmaker.log" >&2; return 1; }
  # Debian's wmaker script execs Window Maker, which runs itself once more
  # as its own child with --for-real: that process manages the screen and
  # starts the Dock's applications.
  _real=""
  for child in $(ps -o pid= --ppid "$_wm"); do
    case "$(tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null)" in *--for-real*) _real=$child ;; esac
  done
  STOP_PIDS="$_real $STOP_PIDS"
  ICON=$(wait_for_docked_icon) || { echo "Window Maker did not dock the applet" >&2; return 1; }
  APPLET=$(children_running "$_real" "$2")
  [ -n "$APPLET" ] || { echo "the docked applet is not Window Maker's child" >&2; return 1; }
  STOP_PIDS="$APPLET $STOP_PIDS"
}

# start_host HOST WORK_DIR BINARY COMMAND: one of the other dock-applet hosts
# (openbox, pekwm, fvwm2, fvwm3, afterstep, icewm, jwm) with a private HOME
# (WORK_DIR/home) holding its configuration from tools/hosts/, and COMMAND
# in it: started by the host where its configuration names it, else as a
# start-up file would. Waits until the host shows the applet; sets TILE (the
# applet's window that shows) and adds the host to STOP_PIDS. The applets a
# host started are stopped by stop_home_processes.
start_host() {
  _hosts="$(dirname "$0")/hosts"
  _line=$(grep "^$1 " "$_hosts/hosts.list") || { echo "unknown host $1" >&2; return 1; }
  read -r _name _shows _starts _files _command <<EOF
$_line
EOF
  mkdir -p "$2/home/.afterstep/non-configurable" "$2/home/tmp"
  for _file in $(echo "$_files" | tr ',' ' '); do
    _target="$2/home/${_file#*:}"
    mkdir -p "$(dirname "$_target")"
    sed -e "s|@NAME@|orvane|g" -e "s|@COMMAND@|$4|g" "$_hosts/${_file%%:*}" >"$_target"
  done
  _env="HOME=$2/home PATH=$(dirname "$3"):$PATH TMPDIR=$2/home/tmp"
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME $_env sh -c "$_command" >"$2/host.log" 2>&1 &
  STOP_PIDS="$! $STOP_PIDS"
  wait_for_wm || { echo "$1 did not start" >&2; cat "$2/host.log" >&2; return 1; }
  if [ "$_starts" = no ]; then
    env $_env $4 >/dev/null 2>&1 &
    STOP_PIDS="$! $STOP_PIDS"
  fi
  TILE=$(wait_for_tile) || { echo "$1 did not take the applet" >&2; return 1; }
}

# wait_for_tile: waits until a host shows the applet: its icon window taken
# out of the main window, or else its main window taken into a window of
# the host's, viewable; then until it stops moving; prints its id, or fails.
wait_for_tile() {
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  tile=""
  for _ in $(seq 150); do
    main=$(xdotool search --classname orvane 2>/dev/null | head -n1 || true)
    if [ -n "$main" ]; then
      icon=$(xprop -id "$main" WM_HINTS 2>/dev/null | sed -n 's/.*window id # to use for icon: *\(0x[0-9a-f]*\).*/\1/p')
      for w in $icon $main; do
        parent=$(xwininfo -children -id "$w" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        if [ -n "$parent" ] && [ "$parent" != "$root" ] && [ "$((parent))" != "$((main))" ] &&
          xwininfo -id "$w" 2>/dev/null | grep -q IsViewable; then
          tile=$w
          break 2
        fi
      done
    fi
    sleep 0.1
  done
  [ -n "$tile" ] || return 1
  sleep 0.5
  echo "$tile"
}

# stop_home_processes HOME: every process that runs with this HOME (what a
# host started and left behind), by its pid.
stop_home_processes() {
  for env_file in /proc/[0-9]*/environ; do
    pid=${env_file#/proc/}
    pid=${pid%/environ}
    { tr '\0' '\n' <"$env_file"; } 2>/dev/null | grep -qx "HOME=$1" && stop_pid "$pid"
  done
  return 0
}
