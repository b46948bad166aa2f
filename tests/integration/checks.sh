# Shared helpers for the tests that run whole programs: exact comparison of
# captured output, failure with a readable report, and a held X display.
# Sourced, not run.

# A private scratch directory, removed on exit, and the processes a test
# starts in the background, ended on exit whether it passes or fails.
scratch=$(mktemp -d)
background=""
trap 'for p in $background; do kill "$p" 2>/dev/null; done; rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Xvfb starts over, refusing connections for a moment, whenever its last
# client leaves; one connection held for the whole test keeps it up.
hold_display() {
    for _ in $(seq 50); do
        xprop -root -spy >/dev/null 2>&1 &
        background+=" $!"
        sleep 0.1
        kill -0 "$!" 2>/dev/null && return 0
    done
    fail "the X display $DISPLAY does not answer"
}

# expect_text <file> <expected text> <what>: the file holds exactly the text.
expect_text() {
    printf '%s' "$2" >"$scratch/expected"
    if ! cmp -s "$scratch/expected" "$1"; then
        echo "FAIL: $3 differs (expected, then actual):" >&2
        diff -u --label expected --label actual "$scratch/expected" "$1" >&2
        exit 1
    fi
}

# expect_status <actual> <expected> <what>
expect_status() {
    [ "$1" -eq "$2" ] || fail "$3: exit status $1, expected $2${4:+ ($4)}"
}

# The answers to the start-up questions as the program prints them.
q_fullscreen=$'Do you want to play the demo Fullscreen? (y/n)\n'
q_resolution=$'Default resolution is 1920x1080. Accept (a) or change (c)\n'
q_width=$'Give width in pixels:\n'
q_height=$'Give height in pixels:\n'
console_closed=$'The console closed before the start-up questions were answered; the demo needs both answers to start.\n'
