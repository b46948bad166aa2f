#!/usr/bin/env bash
# The program's window on a real X display (Xvfb in CI): its title and size,
# keys sent through the XTest extension (only Escape ends the program, with
# status 0), and sizes that the window system cannot make (status 1).
#
# The program runs from its run directory, as it reads its data files from
# there. What it prints after the start-up questions is not checked where a
# window opens: once the show plays, it reports missing data files.
#
# usage: window_test.sh <orvalith> <case>
set -u
here=$(dirname "$0")
. "$here/checks.sh"
program=$1
case_name=$2
command -v xdotool >/dev/null && command -v xwininfo >/dev/null && command -v xprop >/dev/null ||
    fail "needs xdotool (package xdotool), xwininfo and xprop (package x11-utils)"
[ -n "${DISPLAY:-}" ] || fail "needs an X display; run through scripts/with-display.sh"

start() {
    printf '%s' "$1" >"$scratch/answers"
    (cd "$(dirname "$program")" && exec "$program") <"$scratch/answers" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    background+=" $pid"
}

# Waits for the program's visible window titled exactly "Orvalith".
find_window() {
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name '^Orvalith$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared: $(cat "$scratch/err")"
        sleep 0.1
    done
    fail "no visible window titled Orvalith after 30 s"
}

# Waits up to <seconds> for the program to end; sets status.
wait_for_end() {
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end within $1 s"
    wait "$pid"
    status=$?
}

geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}'
}

# Keys go to the focused window through XTest, like a real keyboard.
press() {
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    xdotool "$@" || fail "xdotool $* failed"
}

check_title() {
    expect_text <(xprop -id "$window" WM_NAME) 'WM_NAME(STRING) = "Orvalith"'$'\n' "WM_NAME"
    expect_text <(xprop -id "$window" _NET_WM_NAME) '_NET_WM_NAME(UTF8_STRING) = "Orvalith"'$'\n' "_NET_WM_NAME"
}

check_still_running() {
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the program ended after: $*"
    [ "$(xdotool search --onlyvisible --pid "$pid" --name '^Orvalith$' | head -n 1)" = "$window" ] ||
        fail "the window went away after: $*"
}

end_with_escape() {
    press key Escape
    wait_for_end 30
    expect_status "$status" 0 "program after Escape" "$(cat "$scratch/err")"
    # The questions come first, whatever the show prints after them.
    head -c ${#1} "$scratch/out" >"$scratch/questions"
    expect_text "$scratch/questions" "$1" "the start-up questions"
}

# A size the window system cannot make: GLFW's kind of error line, status 1.
expect_refused() {
    local answers=$1 error=$2
    start "$answers"
    wait_for_end 20
    expect_status "$status" 1 "program" "$(cat "$scratch/err")"
    expect_text "$scratch/out" "$q_fullscreen$q_resolution$q_width$q_height" "standard output"
    expect_text "$scratch/err" "Error: $error"$'\n' "standard error"
}

hold_display
case $case_name in
windowed)
    start $'n\nc\n320\n200\n'
    find_window
    check_title
    [ "$(geometry "$window")" = "320x200+0+0" ] || fail "window geometry $(geometry "$window"), expected 320x200+0+0"
    press key a space Return q F1 Tab
    check_still_running "the keys a, space, Return, q, F1, Tab"
    # A release of Escape without its press is not a press.
    press keyup Escape
    check_still_running "a release of Escape"
    end_with_escape "$q_fullscreen$q_resolution$q_width$q_height"
    ;;
fullscreen)
    # Full screen covers the monitor whatever size was asked for: Xvfb has a
    # single video mode, its whole screen.
    start $'y\nc\n640\n480\n'
    find_window
    check_title
    root=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+0+0"}')
    [ "$(geometry "$window")" = "$root" ] || fail "window geometry $(geometry "$window"), screen $root"
    end_with_escape "$q_fullscreen$q_resolution$q_width$q_height"
    ;;
widest)
    # The widest window we make, a strip far wider than the screen.
    start $'n\nc\n16384\n16\n'
    find_window
    [ "$(geometry "$window")" = "16384x16+0+0" ] || fail "window geometry $(geometry "$window"), expected 16384x16+0+0"
    end_with_escape "$q_fullscreen$q_resolution$q_width$q_height"
    ;;
just_too_wide) expect_refused $'n\nc\n16385\n16\n' "Invalid window size 16385x16" ;;
zero_width) expect_refused $'n\nc\n0\n200\n' "Invalid window size 0x200" ;;
negative_height) expect_refused $'n\nc\n640\n-480\n' "Invalid window size 640x-480" ;;
beyond_x11_width) expect_refused $'n\nc\n70000\n200\n' "Invalid window size 70000x200" ;;
largest_numbers) expect_refused $'n\nc\n2147483647\n2147483647\n' "Invalid window size 2147483647x2147483647" ;;
largest_numbers_fullscreen)
    expect_refused $'y\nc\n2147483647\n-2147483648\n' "Invalid window size 2147483647x-2147483648" ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
