#!/usr/bin/env bash
# Reload latency of orvalith-edit: from the write of a shader file to the
# first frame drawn with the new shader, for the heaviest scene
# (raymarchedCogs) at 1280x720, with Mesa's shader cache off so that every
# reload compiles and links in full. The editor is warm: started once, the
# first reload not counted. Measured both paused (the frame redrawn at once)
# and playing (a reload may wait for the frame being drawn). The editor's own
# view is printed beside each round: its reload time (from the change it saw
# to the new frame on screen) and the new frame's draw time, most of which is
# the driver compiling the new shader to machine code on its first use.
#
# The edits append a comment to raymarchedCogs.frag in a copy of the shaders,
# so the source tree is never touched; each edit is new text, which the
# driver compiles and links again from the start.
#
# usage (from the build directory, under a display):
#   ../scripts/with-display.sh ../bench/reload_bench.sh [ROUNDS] [WIDTHxHEIGHT]
set -u
editor=$PWD/orvalith-edit
source_shaders=$(cd "$(dirname "$0")/../shaders" && pwd)
[ -x "$editor" ] || { echo "reload_bench: no orvalith-edit here; run it from the build directory" >&2; exit 2; }
rounds=${1:-5}
size=${2:-1280x720}
export MESA_SHADER_CACHE_DISABLE=true

scratch=$(mktemp -d)
editor_pid=""
trap '[ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
cp -r "$source_shaders" "$scratch/shaders"
frag=$scratch/shaders/raymarchedCogs.frag
mkfifo "$scratch/status"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# next_line <event>: reads status lines until one names <event>; the draw
# times of the frames on the way (ticks, while playing) go to $scratch/ticks.
next_line() {
    while IFS= read -r -t 120 line <&3; do
        case $line in
        "status "*"event="*"$1"*) return 0 ;;
        "status "*"event=tick "*) field frame_ms >>"$scratch/ticks" ;;
        "orvalith-edit: "*" does not compile" | "orvalith-edit: "*" do not link")
            echo "reload_bench: $line" >&2
            exit 1
            ;;
        esac
    done
    echo "reload_bench: the editor said nothing about '$1' for two minutes" >&2
    exit 1
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }

# measure <label> <editor options...>
measure() {
    local label=$1
    shift
    "$editor" --mute --size "$size" --shaders "$scratch/shaders" --scene raymarchedCogs --time 11.25 "$@" \
        2>"$scratch/status" >/dev/null &
    editor_pid=$!
    exec 3<"$scratch/status"
    next_line start
    local results=()
    for round in $(seq 0 "$rounds"); do
        local before
        before=$(now_ms)
        printf '// edit %s %s\n' "$label" "$round" >>"$frag"
        next_line reload
        local after
        after=$(now_ms)
        # Round 0 warms up and is not counted.
        [ "$round" -eq 0 ] && continue
        results+=("$((after - before))")
        printf '%-8s round %d: %5d ms from the write to the new frame (editor: %s ms = set-up %s ms + new frame %s ms)\n' \
            "$label" "$round" "$((after - before))" "$(field reload_ms)" \
            "$(awk -v r="$(field reload_ms)" -v f="$(field frame_ms)" 'BEGIN { printf "%.0f", r - f }')" "$(field frame_ms)"
    done
    kill "$editor_pid"
    wait "$editor_pid" 2>/dev/null
    editor_pid=""
    exec 3<&-
    local sorted
    sorted=$(printf '%s\n' "${results[@]}" | sort -n)
    printf '%-8s median %d ms, worst %d ms over %d reloads\n' "$label" \
        "$(sed -n "$(((${#results[@]} + 1) / 2))p" <<<"$sorted")" "$(tail -n 1 <<<"$sorted")" "${#results[@]}"
    if [ -s "$scratch/ticks" ]; then
        printf '%-8s a frame without a reload takes %s ms (median of %d)\n' "$label" \
            "$(sort -n "$scratch/ticks" | sed -n "$((($(wc -l <"$scratch/ticks") + 1) / 2))p")" \
            "$(wc -l <"$scratch/ticks")"
    fi
    rm -f "$scratch/ticks"
}

echo "raymarchedCogs at $size, MESA_SHADER_CACHE_DISABLE=true, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
measure paused --paused
# Looping, so that the scene is still on when a slow round ends.
measure playing --loop
