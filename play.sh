#!/usr/bin/env bash
# Installs what is missing, builds in Release and plays the demo; on a machine
# without a display, renders it to a video instead. Builds in build-play/, a
# directory of its own: test.sh builds build/ with tests and benchmarks, and
# one directory configured both ways would be rebuilt whole at every switch.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DORVALITH_TESTS=OFF -DORVALITH_BENCH=OFF \
  -DORVALITH_MEDIA=ON -DORVALITH_SANITIZE=OFF -DORVALITH_FUZZ=OFF >/dev/null
cmake --build build-play -j"$(nproc)"
cd build-play
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  # Nowhere to show a window: render the show to a video instead, at a size
  # and rate that Mesa's software renderer gets through in reasonable time.
  # --estimate times a few frames of every scene first, to say how long the
  # render will take and to keep the time left steady as the scenes change.
  echo "No display: rendering the show to $(pwd)/orvalith.mp4 instead (960x540, 30 fps)."
  ../scripts/with-display.sh ./orvalith-capture --size 960x540 --fps 30 --estimate --video orvalith.mp4
  echo "The show is in $(pwd)/orvalith.mp4"
  exit 0
fi
exec ./orvalith
