#!/usr/bin/env bash
# The show in a web browser: installs what is missing, builds the browser
# version into build-web/ and serves it on http://127.0.0.1:8000/ .
# `./web.sh build` only builds.
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-serve}" in
  serve | build) ;;
  *) echo "usage: $0 [build]" >&2; exit 2 ;;
esac
scripts/install-deps.sh web

# The meshes, textures and music come from our native generators, made in a
# native build directory: play.sh's build-play/ (configured as play.sh
# configures it when it is not there yet), or the one ORVALITH_NATIVE_BUILD
# names (test.sh passes its own build/).
native=${ORVALITH_NATIVE_BUILD:-build-play}
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DORVALITH_TESTS=OFF -DORVALITH_BENCH=OFF \
    -DORVALITH_MEDIA=ON -DORVALITH_SANITIZE=OFF -DORVALITH_FUZZ=OFF >/dev/null
fi
cmake --build "$native" -j"$(nproc)" --target media

# Emscripten's JavaScript optimizer needs acorn, which Debian installs there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S tools/web -B build-web -DCMAKE_BUILD_TYPE=Release -DORVALITH_NATIVE_BUILD="$PWD/$native" >/dev/null
cmake --build build-web -j"$(nproc)"
total=$(cat build-web/index.html build-web/page.js build-web/orvalith.js build-web/orvalith.wasm \
  build-web/orvalith.data.gz build-web/orvalith.opus | wc -c)
echo "build-web/ is the site: $((total / 1024)) KiB to download."

[ "${1:-serve}" = build ] && exit 0
echo "Serving Orvalith on http://127.0.0.1:8000/ (Ctrl-C stops)."
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web
