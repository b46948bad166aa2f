// Platform services: hidden cursor and background music.
//
// The soundtrack goes through SDL2's audio subsystem: the whole WAV is queued
// once on a device opened in the file's own format, so SDL converts to the
// hardware format as it plays and nothing on our side touches it again.
#include "driver/platform.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {
SDL_AudioDeviceID musicDevice = 0;
bool audioInitialised = false;

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void ignoreSdlMessage(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

// Without a sound card, ALSA (which SDL loads on its own) writes a screenful
// of errors to standard error. A show without sound is not an error, so its
// message handler is replaced while the library is loaded.
void silenceAudioLibraries() {
    SDL_LogSetOutputFunction(ignoreSdlMessage, nullptr);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(ignoreAlsaMessage);
    }
    // The handle stays open so that the handler outlives SDL's own use.
}

void hideCursor(GLFWwindow* window) {
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

void startMusic(const char* path) {
    if (musicDevice != 0) return;
    if (!audioInitialised) {
        // SDL would otherwise take over SIGINT and SIGTERM and turn them into
        // events that nobody reads, so the demo could no longer be stopped.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        silenceAudioLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        audioInitialised = true;
    }
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path, &format, &samples, &length)) return;
    format.callback = nullptr;
    musicDevice = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (musicDevice != 0 && SDL_QueueAudio(musicDevice, samples, length) == 0) {
        SDL_PauseAudioDevice(musicDevice, 0);
    }
    SDL_FreeWAV(samples);
}

void stopMusic() {
    if (musicDevice != 0) {
        SDL_CloseAudioDevice(musicDevice);
        musicDevice = 0;
    }
    if (audioInitialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_Quit();
        audioInitialised = false;
    }
}
