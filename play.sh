#!/usr/bin/env bash
# Installs what is missing, builds in Release and plays the demo.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVALITH_TESTS=OFF -DORVALITH_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build
exec ./orvalith
