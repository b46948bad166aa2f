#!/usr/bin/env bash
# The soundtrack calls through music_probe: played samples equal the file's
# (SDL's file-writing audio driver records them), and a missing or broken
# file or a machine without a sound device leaves the console silent and the
# program running on to its normal end.
#
# usage: music_test.sh <music_probe> <case>
set -u
here=$(dirname "$0")
. "$here/checks.sh"
probe=$1
case_name=$2

# Runs the probe; it must end with status 0 and print nothing at all.
quiet() {
    timeout 60 "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
    expect_status "$status" 0 "$*" "$(cat "$scratch/err")"
    expect_text "$scratch/out" "" "standard output"
    expect_text "$scratch/err" "" "standard error"
}

# Nothing may have been played into the disk driver's file.
nothing_played() {
    [ ! -s "$scratch/played.raw" ] || fail "$(stat -c %s "$scratch/played.raw") bytes were played"
}

# Half a second of a plain tone, for the cases that never get to play it.
tone() {
    sox -n -r 44100 -b 16 -c 2 -e signed "$scratch/tone.wav" synth 0.5 sine 440 ||
        fail "sox (package sox) could not make a tone"
}

mkdir -p "$scratch/record"
case $case_name in
record_s16_stereo_44100) quiet "$probe" record s16-stereo-44100 "$scratch/record" ;;
record_u8_mono_22050) quiet "$probe" record u8-mono-22050 "$scratch/record" ;;
record_f32_stereo_48000) quiet "$probe" record f32-stereo-48000 "$scratch/record" ;;
missing_file)
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/played.raw" \
        quiet "$probe" play "$scratch/no-such-file.wav" 0.3
    nothing_played
    ;;
not_a_wav)
    printf 'RIFF\x10\x00\x00\x00WAVEnot a wave file\n' >"$scratch/broken.wav"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/played.raw" \
        quiet "$probe" play "$scratch/broken.wav" 0.3
    nothing_played
    ;;
directory_instead_of_file)
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/played.raw" quiet "$probe" play "$scratch" 0.3
    nothing_played
    ;;
no_sound_card)
    # ALSA finds no card on a machine without sound hardware (CI's).
    tone
    SDL_AUDIODRIVER=alsa quiet "$probe" play "$scratch/tone.wav" 0.3
    ;;
no_audio_driver)
    # A driver SDL does not know: its audio cannot start at all.
    tone
    SDL_AUDIODRIVER=none-such quiet "$probe" play "$scratch/tone.wav" 0.3
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
