#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers, else a
# private Xvfb that lives as long as the command. Under our own Xvfb, OpenGL is
# Mesa's software renderer, the same everywhere.
set -u
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
fifo=$(mktemp -u) && mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 number <"$fifo"
rm -f "$fifo"
if [ -z "${number:-}" ]; then
  echo "with-display: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
export DISPLAY=":$number" LIBGL_ALWAYS_SOFTWARE=1
"$@"
