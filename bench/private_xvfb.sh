# SPDX-License-Identifier: MIT
# Sourced by the benchmarks: start_private_xvfb LOG starts an Xvfb on the first
# display number from 97 up that no server uses, waits until it answers, sets
# xvfb_pid and exports DISPLAY. -noreset: the server would otherwise reset each
# time its last client goes, and a program launched during the reset could not
# connect.
start_private_xvfb() {
  local log=$1 display=97
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 200); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.05
  done
  xdotool getdisplaygeometry >/dev/null 2>&1 || {
    echo "Xvfb :$display did not start" >&2
    cat "$log" >&2
    exit 1
  }
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}
