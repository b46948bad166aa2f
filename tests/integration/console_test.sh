#!/usr/bin/env bash
# The program on a console without any display: the start-up questions, then
# either the window system's refusal ("Error: " and GLFW's description, status
# 1) or, when the answers run out, the console message (status 1) without any
# attempt at a window.
#
# usage: console_test.sh <orvalith> <case>
set -u
here=$(dirname "$0")
. "$here/checks.sh"
program=$1
case_name=$2

# Each case: the answers typed, the expected standard output, and what
# standard error must be: "window" for GLFW's one error line, "closed" for
# the console message.
case $case_name in
no_display_windowed)
    answers=$'n\na\n'
    stdout="$q_fullscreen$q_resolution"
    stderr=window ;;
no_display_fullscreen)
    answers=$'y\na\n'
    stdout="$q_fullscreen$q_resolution"
    stderr=window ;;
no_display_changed_size)
    answers=$'n\nc\n320\n200\n'
    stdout="$q_fullscreen$q_resolution$q_width$q_height"
    stderr=window ;;
no_display_after_overlong_number)
    answers=$'n\nc\n99999999999999999999999\n320\n200\n'
    stdout="$q_fullscreen$q_resolution${q_width}Invalid number"$'\n'"$q_height"
    stderr=window ;;
end_of_input_at_fullscreen)
    answers=''
    stdout="$q_fullscreen"
    stderr=closed ;;
end_of_input_after_wrong_letters)
    answers='xz'
    stdout="${q_fullscreen}Write either y or n"$'\n'"Write either y or n"$'\n'
    stderr=closed ;;
end_of_input_at_resolution)
    answers=$'n\n'
    stdout="$q_fullscreen$q_resolution"
    stderr=closed ;;
end_of_input_inside_a_word)
    # y answers the first question, then b and e are refused by the second.
    answers='maybe'
    stdout="${q_fullscreen}Write either y or n"$'\n'"Write either y or n"$'\n'"$q_resolution"
    stdout+="Write either c or a"$'\n'"Write either c or a"$'\n'
    stderr=closed ;;
end_of_input_at_width)
    answers=$'n\nc\n'
    stdout="$q_fullscreen$q_resolution$q_width"
    stderr=closed ;;
end_of_input_at_width_after_invalid)
    answers=$'n\nc\nwide\n'
    stdout="$q_fullscreen$q_resolution${q_width}Invalid number"$'\n'
    stderr=closed ;;
end_of_input_at_height)
    answers=$'n\nc\n800\n'
    stdout="$q_fullscreen$q_resolution$q_width$q_height"
    stderr=closed ;;
end_of_input_at_height_without_line_break)
    answers=$'n\nc\n800\n  '
    stdout="$q_fullscreen$q_resolution$q_width${q_height}Invalid number"$'\n'
    stderr=closed ;;
*) fail "unknown case $case_name" ;;
esac

printf '%s' "$answers" >"$scratch/answers"
cd "$(dirname "$program")" || fail "no run directory"
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" <"$scratch/answers" "$@"
}
run >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" -ne 124 ] || fail "the program did not end (still waiting after 20 s)"
expect_status "$status" 1 "program"
expect_text "$scratch/out" "$stdout" "standard output"
case $stderr in
window)
    # One line: "Error: " and a description whose wording is GLFW's own.
    [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -Eq '^Error: .+$' "$scratch/err" ||
        fail "standard error is not one \"Error: \" line from GLFW: $(cat "$scratch/err")"
    expected_err=$(cat "$scratch/err")$'\n' ;;
closed)
    expect_text "$scratch/err" "$console_closed" "standard error"
    expected_err=$console_closed ;;
esac

# Both streams into one: the error comes after the last question, whole.
run >"$scratch/both" 2>&1
expect_text "$scratch/both" "$stdout$expected_err" "interleaved output"
echo "ok: $case_name"
