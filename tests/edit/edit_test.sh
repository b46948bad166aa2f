#!/usr/bin/env bash
# orvalith-edit driven as a person drives it: a real window on an X display
# (Xvfb in CI), keys sent through the XTest extension, what it says read from
# its status lines on standard error, its paused frames written with P and
# compared byte for byte with the capture tool's stills (both encode the same
# pixels with the same PNG writer), its shader files edited on disk, and its
# music recorded by SDL's disk audio driver.
#
# usage: edit_test.sh <case> <orvalith-edit> <orvalith-capture> <run dir>
#                     <shaders dir> <edit_music_ramp> <edit_autorepeat>
# cases: navigate, reload, music, bad_options
set -u
here=$(dirname "$0")
. "$here/../integration/checks.sh"
case_name=$1 editor=$2 capture=$3 run_dir=$4 source_shaders=$5 ramp=$6 autorepeat=$7
size=160x90

command -v xdotool >/dev/null && command -v xprop >/dev/null ||
    fail "needs xdotool (package xdotool) and xprop (package x11-utils)"
[ -n "${DISPLAY:-}" ] || fail "needs an X display; run through scripts/with-display.sh"

# The display held for the whole test (checks.sh), with key autorepeat off
# while the test sends keys (a loaded machine can hold a sent key long enough
# for a repeat); it comes back as it was when the test ends, however it ends.
hold_display_without_repeat() {
    hold_display
    repeat_was=$("$autorepeat" off) || fail "cannot turn key autorepeat off"
    [ "$repeat_was" = on ] &&
        trap '"$autorepeat" on; for p in $background; do kill "$p" 2>/dev/null; done; rm -rf "$scratch"' EXIT
    return 0
}

# play_moves: each line on standard input is a key, then the scene and scene
# time it leads to; comma and period step, every other key seeks.
play_moves() {
    local keys scene time event
    while read -r keys scene time; do
        event=seek
        case $keys in comma | period) event=step ;; esac
        key "$event" $keys
        expect_place "$scene" "$time"
    done
}

# start <directory> <options...>: the editor in the background, from <directory>.
start() {
    local dir=$1
    shift
    (cd "$dir" && exec "$editor" "$@") >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    background+=" $pid"
    last=0
}

# Waits for the editor's visible window.
find_window() {
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name '^Orvalith edit' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the editor ended before its window appeared: $(cat "$scratch/err")"
        sleep 0.1
    done
    fail "no visible editor window after 60 s"
}

# field <key>: the value of key=value in $line.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }

# wait_for <event>: the next status line after line $last that names <event>
# among its events; sets line and last.
wait_for() {
    local event=$1
    for _ in $(seq 1200); do
        while IFS= read -r candidate; do
            local n
            n=$(sed -n 's/^status n=\([0-9]*\) .*/\1/p' <<<"$candidate")
            [ -n "$n" ] && [ "$n" -gt "$last" ] || continue
            last=$n
            if [[ ",$(sed -n 's/.* event=\([^ ]*\).*/\1/p' <<<"$candidate")," == *",$event,"* ]]; then
                line=$candidate
                return 0
            fi
        done < <(grep -a '^status ' "$scratch/err")
        kill -0 "$pid" 2>/dev/null || fail "the editor ended while waiting for $event: $(tail -n 20 "$scratch/err")"
        sleep 0.05
    done
    fail "no status line with event $event within 60 s; standard error ends with: $(tail -n 5 "$scratch/err")"
}

press() {
    xdotool windowfocus --sync "$window" || fail "cannot focus the editor's window"
    xdotool key "$@" || fail "xdotool key $* failed"
}

# key <event> <keys...>: presses the keys and waits for the line of <event>.
key() {
    local event=$1
    shift
    press "$@"
    wait_for "$event"
}

# expect_place <scene> <scene time>: the line's place, times to a microsecond.
expect_place() {
    [ "$(field scene)" = "$1" ] || fail "at scene $(field scene), expected $1: $line"
    awk -v a="$(field scene_time)" -v b="$2" 'BEGIN { d = a - b; exit !(d < 1e-6 && d > -1e-6) }' ||
        fail "at $(field scene) $(field scene_time) s, expected $2 s: $line"
}

# still <name>: writes the paused frame with P to $scratch/<name>.png.
still() {
    rm -f "$scratch/still.png"
    key still p
    [ -s "$scratch/still.png" ] || fail "P wrote no still: $line"
    mv "$scratch/still.png" "$scratch/$1.png"
}

# same_as_capture <still> <directory>: the capture tool's still of the
# line's scene and scene time, made from <directory>, is the same file.
same_as_capture() {
    local scene time
    scene=$(field scene)
    time=$(field scene_time)
    (cd "$2" && "$capture" --size "$size" --scene "$scene" --time "$time" --png "$scratch/capture.png") \
        >"$scratch/capture.out" 2>&1 || fail "capture of $scene at $time failed: $(cat "$scratch/capture.out")"
    cmp -s "$scratch/$1.png" "$scratch/capture.png" ||
        fail "the editor's frame $1 ($scene at $time s) differs from the capture tool's still"
}

# Ends the editor with Escape: status 0, its run directory gone.
end_with_escape() {
    local run
    run=$(sed -n 's/.* run directory \(.*\)$/\1/p' "$scratch/err" | head -n 1)
    [ -n "$run" ] && [ -d "$run" ] || fail "no run directory reported: $(head -n 5 "$scratch/err")"
    press Escape
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the editor did not end within 30 s of Escape"
    wait "$pid"
    expect_status $? 0 "editor after Escape" "$(tail -n 5 "$scratch/err")"
    [ ! -e "$run" ] || fail "the run directory $run is left behind"
}

case $case_name in
navigate)
    # The show's own shaders and media, from the build's run directory.
    hold_display_without_repeat
    # The same shader files as the capture tool reads there.
    start "$run_dir" --mute --paused --size "$size" --still "$scratch/still.png" --shaders "$run_dir/shaders" \
        --scene weights --time 9.5
    find_window
    wait_for start
    expect_place weights 9.5
    [ "$(field state)" = paused ] || fail "not paused at start: $line"
    # key, then the scene and scene time it leads to (a forward move, and
    # back: each crossing tears one scene down and sets the other up).
    play_moves <<'MOVES'
Right escapement 0.5
Left weights 9.5
shift+Right escapement 9.5
MOVES
    still escapement
    same_as_capture escapement "$run_dir"
    play_moves <<'MOVES'
Next raymarchedCogs 0
period raymarchedCogs 0.0166666667
period raymarchedCogs 0.0333333333
period raymarchedCogs 0.05
comma raymarchedCogs 0.0333333333
shift+Right raymarchedCogs 10.0333333333
MOVES
    [ "$(field show_time)" = 47.633333 ] || fail "show time $(field show_time), expected 47.633333: $line"
    still raymarchedCogs
    same_as_capture raymarchedCogs "$run_dir"
    title=$(xprop -id "$window" _NET_WM_NAME)
    [[ $title == *"raymarchedCogs 10.03 s | show 47.63 s | paused"* ]] || fail "window title: $title"
    play_moves <<'MOVES'
Prior escapement 0
Home intro 0
shift+Left intro 0
Next weights 0
Next escapement 0
Next raymarchedCogs 0
Next trippyCogs 0
Next movementScene 0
Left trippyCogs 19
MOVES
    # Back over movementScene, which turns the depth test on again: the
    # earlier scene must be set up in its own state.
    still trippyCogs
    same_as_capture trippyCogs "$run_dir"
    end_with_escape
    ;;
reload)
    # A copy of the shaders to edit, read by the editor in place and by the
    # capture tool through a run directory laid out like the build's.
    hold_display_without_repeat
    cp -r "$source_shaders" "$scratch/shaders"
    mkdir "$scratch/run"
    ln -s "$scratch/shaders" "$scratch/run/shaders"
    ln -s "$run_dir/media" "$scratch/run/media"
    ln -s "$scratch/shaders/post.vert" "$scratch/shaders/antialias-post.frag" "$scratch/run/"
    frag=$scratch/shaders/raymarchedCogs.frag
    start "$run_dir" --mute --paused --size "$size" --still "$scratch/still.png" --shaders "$scratch/shaders" \
        --scene raymarchedCogs --time 5
    find_window
    wait_for start
    [ "$(field shader)" = ok ] || fail "the scene's own shaders are reported broken: $line"
    still original
    same_as_capture original "$scratch/run"

    # save <event> <fragment shader text>: written over the file in place,
    # as an editor does; the line of <event> must follow.
    save() {
        printf '%s\n' "$2" >"$frag"
        local written
        written=$(date +%s.%N)
        wait_for "$1"
        echo "$1 seen $(awk -v a="$written" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after the save (editor: $(field reload_ms) ms)"
    }
    # A shader of our own: it reads no input, so it links with whatever
    # vertex shader the scene has.
    gradient='#version 130
out vec4 fragColor;
void main() { fragColor = vec4(gl_FragCoord.xy / vec2(160.0, 90.0), 0.25, 1.0); }'
    save reload "$gradient"
    [ "$(field shader)" = ok ] || fail "a good save is reported broken: $line"
    expect_place raymarchedCogs 5
    still gradient
    cmp -s "$scratch/original.png" "$scratch/gradient.png" && fail "the picture did not change after the save"
    same_as_capture gradient "$scratch/run"

    # Broken: the log names the file, the last good picture stays, the
    # editor runs on.
    errors_before=$(wc -l <"$scratch/err")
    save broken '#version 130
out vec4 fragColor;
void main() { fragColor = vec4(1.0) + ; }'
    [ "$(field shader)" = broken ] || fail "a broken save is not reported: $line"
    tail -n +"$((errors_before + 1))" "$scratch/err" >"$scratch/log"
    grep -q "^$frag does not compile$" <(sed 's/^orvalith-edit: //' "$scratch/log") ||
        fail "no line saying that $frag does not compile: $(cat "$scratch/log")"
    grep -q "^$frag: .*error" "$scratch/log" || fail "no compiler log naming $frag: $(cat "$scratch/log")"
    title=$(xprop -id "$window" _NET_WM_NAME)
    [[ $title == *"SHADER BROKEN"* ]] || fail "the title does not say the shader is broken: $title"
    still broken
    cmp -s "$scratch/gradient.png" "$scratch/broken.png" || fail "the last good picture did not stay"

    # A link error is broken too, and is told as one.
    errors_before=$(wc -l <"$scratch/err")
    save broken '#version 130
vec3 declaredOnly();
out vec4 fragColor;
void main() { fragColor = vec4(declaredOnly(), 1.0); }'
    tail -n +"$((errors_before + 1))" "$scratch/err" | grep -q "raymarchedCogs.frag do not link$" ||
        fail "no line saying the shaders do not link: $(tail -n +"$((errors_before + 1))" "$scratch/err")"
    still unlinked
    cmp -s "$scratch/gradient.png" "$scratch/unlinked.png" || fail "the last good picture did not stay"

    # Fixed: the next good save takes effect at once.
    save reload '#version 130
out vec4 fragColor;
void main() { fragColor = vec4(0.25, gl_FragCoord.yx / vec2(90.0, 160.0), 1.0); }'
    [ "$(field shader)" = ok ] || fail "the fixed shader is still reported broken: $line"
    still fixed
    cmp -s "$scratch/gradient.png" "$scratch/fixed.png" && fail "the picture did not change after the fix"
    same_as_capture fixed "$scratch/run"
    end_with_escape
    ;;
music)
    # A soundtrack in which every sample frame says its own number, played
    # into a file by SDL's disk audio driver: each run of consecutive numbers
    # in the recording starts where the music was started or moved to.
    hold_display_without_repeat
    rate=8000
    mkdir -p "$scratch/run/media"
    "$ramp" write "$scratch/run/media/orvalith.wav" 240 "$rate" || fail "cannot write the test soundtrack"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$scratch/played.raw
    start "$scratch/run" --paused --size "$size" --shaders "$source_shaders" --scene raymarchedCogs --time 5
    find_window
    wait_for start
    expected=()
    # sample <show time>: the first sample frame of that time.
    sample() { awk -v t="$1" -v r="$rate" 'BEGIN { printf "%d", t * r + 0.5 }'; }

    key resume space
    [ "$(field show_time)" = 42.600000 ] || fail "resumed at show time $(field show_time), expected 42.6: $line"
    expected+=("$(sample 42.6)")
    sleep 0.5
    key pause space
    paused_at=$(field show_time)
    played_for=$(awk -v a="$paused_at" 'BEGIN { print a - 42.6 }')
    # Paused, one second back, then on again from there.
    key seek Left
    [ "$(field state)" = paused ] || fail "not paused after the seek: $line"
    key resume space
    expected+=("$(sample "$(field show_time)")")
    awk -v a="$(field show_time)" -v b="$paused_at" 'BEGIN { d = b - 1 - a; exit !(d < 1e-6 && d > -1e-6) }' ||
        fail "resumed at $(field show_time), expected one second before $paused_at"
    sleep 0.5
    # Moves while playing: ten seconds on, and into the next scene.
    key seek shift+Right
    expected+=("$(sample "$(field show_time)")")
    sleep 0.3
    key seek Next
    expect_place trippyCogs 0
    expected+=("$(sample 60.1)")
    sleep 0.3
    key pause space

    # Ended by a signal: the run directory goes all the same.
    run=$(sed -n 's/.* run directory \(.*\)$/\1/p' "$scratch/err" | head -n 1)
    kill -TERM "$pid"
    wait "$pid"
    expect_status $? 143 "editor after SIGTERM" "$(tail -n 5 "$scratch/err")"
    [ -n "$run" ] && [ ! -e "$run" ] || fail "the run directory '$run' is left behind after SIGTERM"

    "$ramp" runs "$scratch/played.raw" >"$scratch/runs" || fail "the recording holds something else than the music"
    mapfile -t runs <"$scratch/runs"
    [ "${#runs[@]}" -eq "${#expected[@]}" ] ||
        fail "the music was started ${#runs[@]} times (runs: ${runs[*]}), expected ${#expected[@]} (${expected[*]})"
    for i in "${!expected[@]}"; do
        first=${runs[$i]% *}
        [ $((first - expected[i])) -le 1 ] && [ $((expected[i] - first)) -le 1 ] ||
            fail "run $i of the music starts at sample $first, expected ${expected[$i]} (runs: ${runs[*]})"
    done
    # Paused means silent: no more was played than the picture showed, give
    # or take the buffers on their way (SDL's are 16 ms here).
    count=${runs[0]#* }
    awk -v c="$count" -v s="$played_for" -v r="$rate" 'BEGIN { exit !(c <= s * r + 3 * 128) }' ||
        fail "$count frames played in the first $played_for s: the music did not stop on pause"
    ;;
bad_options)
    # Mistakes end with one line and status 2, and leave no run directory.
    export TMPDIR=$scratch/tmp
    mkdir "$TMPDIR"
    while IFS='|' read -r args message; do
        read -ra words <<<"$args"
        (cd "$run_dir" && exec "$editor" --mute "${words[@]}") >"$scratch/out" 2>"$scratch/err"
        status=$?
        expect_status "$status" 2 "orvalith-edit ${words[*]}" "$(cat "$scratch/err")"
        grep -qxF "orvalith-edit: $message" "$scratch/err" ||
            fail "orvalith-edit ${words[*]}: expected the line 'orvalith-edit: $message', got: $(cat "$scratch/err")"
        [ -z "$(ls -A "$TMPDIR")" ] || fail "orvalith-edit ${words[*]} left $(ls -A "$TMPDIR") behind"
    done <<'CASES'
--speed 2|unknown option "--speed" (see --help)
--scene|--scene needs a value (see --help)
--scene finale|unknown scene "finale"; scenes: intro, weights, escapement, raymarchedCogs, trippyCogs, movementScene, cuckoo, trees, clockface, outro; test scenes: scene1, scene3
--time -1|--time must not be negative
--size 1280|malformed size "1280": expected WIDTHxHEIGHT, e.g. 1280x720
--shaders /nonexistent/shaders|--shaders /nonexistent/shaders is not a directory
--paused --size 64x36 --time 300|--time 300 is past the end of the show (235.6 s)
--paused --size 64x36 --scene cuckoo --time 6.5|--time 6.5 is outside cuckoo, which runs from 0 to 6 s
CASES
    "$editor" --help >"$scratch/out" 2>&1
    expect_status $? 0 "orvalith-edit --help"
    grep -q "^Usage: orvalith-edit" "$scratch/out" || fail "--help prints no usage: $(cat "$scratch/out")"
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
