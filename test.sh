#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build (the
# whole show included), a sanitizer build, the fuzzers for a bounded time, and
# the browser build in headless Chromium. Starts its own Xvfb when there is no
# display.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/install-deps.sh test

echo "== build and test"
# Every option spelled out. The README's benchmark and golden-image commands
# use this directory; play.sh builds its own, build-play/.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALITH_TESTS=ON -DORVALITH_BENCH=ON \
  -DORVALITH_MEDIA=ON -DORVALITH_SANITIZE=OFF -DORVALITH_FUZZ=OFF
cmake --build build -j"$jobs"
scripts/with-display.sh ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

echo "== sanitizer build (address, undefined behaviour)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVALITH_SANITIZE=ON -DORVALITH_TESTS=ON \
  -DORVALITH_BENCH=OFF -DORVALITH_MEDIA=OFF -DORVALITH_FUZZ=OFF
cmake --build build-asan -j"$jobs"
# LeakSanitizer stops every thread to scan for leaks at exit, and now and then
# crashes doing so among the software renderer's rasteriser threads; rendering
# on the calling thread alone avoids that and draws the same pictures.
LP_NUM_THREADS=0 scripts/with-display.sh ctest --test-dir build-asan --output-on-failure --no-tests=error \
  -j"$jobs" -LE "long|media"

echo "== fuzzers"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVALITH_FUZZ=ON -DORVALITH_TESTS=ON -DORVALITH_BENCH=OFF -DORVALITH_MEDIA=OFF -DORVALITH_SANITIZE=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -L fuzz

echo "== browser build, tested in headless Chromium"
# Packs the media of the normal build above; compares its stills with the
# normal build's orvalith-capture, which draws on one Xvfb for the whole run
# (headless Chromium needs none).
ORVALITH_NATIVE_BUILD=build ./web.sh build
(cd tests/web && npm ci --no-audit --no-fund && ../../scripts/with-display.sh node --test --test-reporter=spec)

echo "== all tests passed"
