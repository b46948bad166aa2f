#!/usr/bin/env bash
# Plays the whole show at 160x90 from the run directory: it must end by itself
# with status 0 after the scenes' 235.6 s plus set-up, having printed nothing
# but the dialog (no missing file, no link log, no error).
set -u
program=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
start=$(date +%s.%N)
printf 'n\nc\n160\n90\n' | timeout 400 "$program" >"$out" 2>"$err"
status=$?
end=$(date +%s.%N)
elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
echo "status $status after $elapsed s"
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
expected=$'Do you want to play the demo Fullscreen? (y/n)\nDefault resolution is 1920x1080. Accept (a) or change (c)\nGive width in pixels:\nGive height in pixels:'
[ "$(cat "$out")" = "$expected" ] || fail "unexpected output"
[ ! -s "$err" ] || fail "unexpected diagnostics"
awk -v t="$elapsed" 'BEGIN { exit !(t >= 235.6) }' || fail "the show ended early"
awk -v t="$elapsed" 'BEGIN { exit !(t < 300) }' || fail "set-up took far too long"
echo "PASS"
