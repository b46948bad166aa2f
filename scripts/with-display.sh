#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers, else a
# private Xvfb that lives as long as the command. Under our own Xvfb, OpenGL is
# Mesa's software renderer, the same everywhere.
set -u
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
# Xvfb takes a display number through its lock file, so two runs at the same
# time cannot end up sharing one: the loser exits and we try the next number.
# -noreset: without it the server resets whenever its last client leaves, and
# a test that connects during the reset fails to open the display.
xvfb=""
for number in $(seq 90 250); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    kill -0 "$xvfb" 2>/dev/null || break
    DISPLAY=":$number" xdpyinfo >/dev/null 2>&1 && break 2
    sleep 0.05
  done
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
done
if [ -z "$xvfb" ]; then
  echo "with-display: could not start Xvfb" >&2
  exit 1
fi
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
export DISPLAY=":$number" LIBGL_ALWAYS_SOFTWARE=1
"$@"
