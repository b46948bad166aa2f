#!/usr/bin/env bash
# Installs what is missing, builds in Release and plays the demo.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVALITH_TESTS=OFF -DORVALITH_BENCH=OFF \
  -DORVALITH_MEDIA=ON -DORVALITH_SANITIZE=OFF -DORVALITH_FUZZ=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  # Nowhere to show a window: render the show to a video instead, at a size
  # and rate that Mesa's software renderer gets through in reasonable time.
  echo "No display: rendering the show to a video instead (960x540, 30 fps)."
  ../scripts/with-display.sh ./orvalith-capture --size 960x540 --fps 30 --video orvalith.mp4
  echo "The show is in $(pwd)/orvalith.mp4"
  exit 0
fi
exec ./orvalith
