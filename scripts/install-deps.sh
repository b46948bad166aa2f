#!/usr/bin/env bash
# Installs the Debian packages that are missing. `play` needs what builds and
# runs the demo; `web` what builds the browser version (Emscripten, ffmpeg for
# the music) and serves it; `test` adds what the tests, benchmarks and fuzzers
# use, the browser tests' Chromium and npm included.
set -eu
play_packages="cmake make g++ pkg-config libglfw3-dev libepoxy-dev libstb-dev libsdl2-dev
  libfreetype-dev libharfbuzz-dev zlib1g-dev fonts-ebgaramond libgl1-mesa-dri xvfb xauth x11-utils ffmpeg"
web_packages="$play_packages emscripten python3"
test_packages="$web_packages chromium npm clang libclang-rt-14-dev libgtest-dev libgmock-dev
  libbenchmark-dev libtinyobjloader-dev xdotool sox glslang-tools"
case "${1:-play}" in
  play) wanted=$play_packages ;;
  web) wanted=$web_packages ;;
  test) wanted=$test_packages ;;
  *) echo "usage: $0 play|web|test" >&2; exit 2 ;;
esac
missing=""
for p in $wanted; do
  # Node.js from another source (NodeSource's nodejs, say) brings its own npm
  # and conflicts with Debian's npm package: an npm on the path is enough.
  [ "$p" = npm ] && command -v npm >/dev/null 2>&1 && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
$sudo apt-get install -y --no-install-recommends $missing ||
  { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends $missing; }
