// The editor's soundtrack player (see music.h).
#include "music.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver/platform.h"

namespace {

// About 20 ms of sound per buffer, a power of two as SDL prefers: small
// enough that a seek is heard at once, large enough not to starve.
Uint16 bufferFrames(int rate) {
    Uint16 frames = 64;
    while (frames < 8192 && frames * 50 < rate) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

bool audioStarted = false;

}  // namespace

Music::~Music() { close(); }

long long Music::sampleAt(double seconds, int rate) {
    return seconds <= 0 ? 0 : std::llround(seconds * rate);
}

bool Music::open(const std::string& path, std::string& note) {
    close();
    if (!audioStarted) {
        // SDL would otherwise take SIGINT and SIGTERM for itself, and the
        // editor has its own way of ending on them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        silenceAudioLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            note = std::string("no sound: ") + SDL_GetError();
            return false;
        }
        audioStarted = true;
    }
    SDL_AudioSpec format;
    if (!SDL_LoadWAV(path.c_str(), &format, &samples_, &bytes_)) {
        note = "no sound: cannot read " + path + ": " + SDL_GetError();
        samples_ = nullptr;
        return false;
    }
    format.callback = &Music::fill;
    format.userdata = this;
    format.samples = bufferFrames(format.freq);
    frameBytes_ = format.channels * (SDL_AUDIO_BITSIZE(format.format) / 8);
    rate_ = format.freq;
    // No changes allowed: SDL converts to the hardware's format itself.
    SDL_AudioSpec opened{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &format, &opened, 0);
    if (device_ == 0) {
        note = std::string("no sound: no audio device: ") + SDL_GetError();
        SDL_FreeWAV(samples_);
        samples_ = nullptr;
        return false;
    }
    // SDL's own value for silence in this format (0x80 for unsigned bytes).
    silence_ = opened.silence;
    return true;
}

void Music::fill(void* self, uint8_t* stream, int length) {
    auto* music = static_cast<Music*>(self);
    const uint64_t left = music->position_ < music->bytes_ ? music->bytes_ - music->position_ : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(length)));
    if (n > 0) std::memcpy(stream, music->samples_ + music->position_, n);
    std::memset(stream + n, music->silence_, static_cast<size_t>(length) - n);
    music->position_ += static_cast<uint64_t>(length);
}

void Music::playFrom(double seconds) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    position_ = static_cast<uint64_t>(sampleAt(seconds, rate_)) * static_cast<uint64_t>(frameBytes_);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void Music::pause() {
    if (device_) SDL_PauseAudioDevice(device_, 1);
}

void Music::close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (samples_) {
        SDL_FreeWAV(samples_);
        samples_ = nullptr;
    }
    if (audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_Quit();
        audioStarted = false;
    }
}
