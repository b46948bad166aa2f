// The two platform services of the show: a hidden mouse cursor over the
// window, and the soundtrack played once in the background.
#pragma once
#include "common/gl.h"

void hideCursor(GLFWwindow* window);

// Starts playing a WAV file once, without blocking. A missing file or no audio
// device is silently ignored: the show runs on without sound.
void startMusic(const char* path);

// Stops playback and closes the audio device; safe to call when nothing plays.
void stopMusic();

// Keeps SDL and ALSA from filling standard error when there is no sound
// device, which is no error for the show. Called before SDL's audio starts;
// startMusic does it itself, other players of the soundtrack call it too.
void silenceAudioLibraries();
