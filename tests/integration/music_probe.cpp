// Drives the soundtrack calls (startMusic, stopMusic) from outside the show.
//
//   music_probe play <wav> <seconds>
//       starts the file, waits, stops; prints nothing of its own, so whatever
//       reaches the console comes from the music calls.
//   music_probe record <format> <dir>
//       writes a fixture WAV of that format into <dir>, plays it through
//       SDL's file-writing audio driver and checks that what was played is
//       silence, then the fixture's samples byte for byte, then silence.
//       Formats: s16-stereo-44100, u8-mono-22050, f32-stereo-48000.
//
// Exit status 0 on success; on a failed check, one line on standard error
// and status 1.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/platform.h"

namespace {

struct Format {
    const char* name;
    uint16_t tag;  // 1: integer PCM, 3: IEEE float
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    double seconds;
};

// Random samples: every byte of the file matters, so any conversion on the
// way (format, rate, channel order, byte order) shows up as a difference.
const Format kFormats[] = {
    {"s16-stereo-44100", 1, 2, 44100, 16, 1.0},
    {"u8-mono-22050", 1, 1, 22050, 8, 0.5},
    {"f32-stereo-48000", 3, 2, 48000, 32, 0.5},
};

void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint8_t silenceByte(const Format& f) { return f.tag == 1 && f.bits == 8 ? 0x80 : 0x00; }

std::vector<uint8_t> fixtureSamples(const Format& f) {
    const size_t frames = static_cast<size_t>(f.rate * f.seconds);
    const size_t sampleBytes = f.bits / 8;
    std::vector<uint8_t> data;
    data.reserve(frames * f.channels * sampleBytes);
    uint32_t state = 12345;
    for (size_t i = 0; i < frames * f.channels; ++i) {
        state = state * 1664525u + 1013904223u;
        if (f.tag == 3) {
            const float value = static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            putLE(data, bits, 4);
        } else {
            putLE(data, state >> 16, static_cast<int>(sampleBytes));
        }
    }
    // Start and end on sound, so the silence around the samples in the
    // recording cannot be mistaken for part of them.
    const uint8_t silence = silenceByte(f);
    for (size_t i = 0; i < data.size(); ++i) {
        if (i < sampleBytes * f.channels || i >= data.size() - sampleBytes * f.channels) {
            if (data[i] == silence) data[i] = static_cast<uint8_t>(silence + 1);
        }
    }
    return data;
}

std::vector<uint8_t> wavFile(const Format& f, const std::vector<uint8_t>& data) {
    const uint32_t blockAlign = f.channels * f.bits / 8u;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putLE(out, static_cast<uint32_t>(36 + data.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLE(out, 16, 4);
    putLE(out, f.tag, 2);
    putLE(out, f.channels, 2);
    putLE(out, f.rate, 4);
    putLE(out, f.rate * blockAlign, 4);
    putLE(out, blockAlign, 2);
    putLE(out, f.bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLE(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

size_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "music_probe: %s\n", message.c_str());
    return 1;
}

// The recording must be: whole frames of silence (the device runs before
// its first queued samples arrive), the samples unchanged, then silence.
int compareRecording(const Format& f, const std::vector<uint8_t>& data, const std::vector<uint8_t>& played) {
    const uint8_t silence = silenceByte(f);
    const size_t frameBytes = f.channels * f.bits / 8u;
    size_t lead = 0;
    while (lead < played.size() && played[lead] == silence) ++lead;
    if (lead == played.size()) return fail("only silence was played");
    if (lead % frameBytes != 0) {
        return fail("the samples start " + std::to_string(lead % frameBytes) + " bytes into a frame");
    }
    if (played.size() - lead < data.size()) {
        return fail("only " + std::to_string(played.size() - lead) + " of " + std::to_string(data.size()) +
                    " sample bytes were played");
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (played[lead + i] != data[i]) {
            return fail("played byte " + std::to_string(i) + " of the samples is " +
                        std::to_string(played[lead + i]) + ", the file has " + std::to_string(data[i]));
        }
    }
    for (size_t i = lead + data.size(); i < played.size(); ++i) {
        if (played[i] != silence) {
            return fail("sound after the end of the samples, at byte " + std::to_string(i - lead - data.size()));
        }
    }
    return 0;
}

int record(const char* formatName, const std::string& dir) {
    const Format* format = nullptr;
    for (const Format& f : kFormats) {
        if (std::strcmp(f.name, formatName) == 0) format = &f;
    }
    if (!format) return fail(std::string("unknown format ") + formatName);
    const Format& f = *format;

    const std::string wavPath = dir + "/fixture.wav";
    const std::string rawPath = dir + "/played.raw";
    const std::vector<uint8_t> data = fixtureSamples(f);
    if (!writeFile(wavPath, wavFile(f, data))) return fail("cannot write " + wavPath);
    std::remove(rawPath.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", rawPath.c_str(), 1);

    startMusic(wavPath.c_str());
    // The disk driver writes in real time, so a call that returned only
    // after playing would leave the whole recording behind.
    if (fileSize(rawPath) >= data.size()) {
        stopMusic();
        return fail("startMusic returned only after the music had played");
    }
    // Wait for the samples and two device buffers (4096 frames each) more,
    // which covers the silence written before the samples and after them.
    const size_t wanted = data.size() + 2 * 4096 * (f.channels * f.bits / 8u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fileSize(rawPath) < wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stopMusic();
    return compareRecording(f, data, readFile(rawPath));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "play") == 0) {
        startMusic(argv[2]);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[3])));
        stopMusic();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "record") == 0) return record(argv[2], argv[3]);
    std::fprintf(stderr, "usage: music_probe play <wav> <seconds> | record <format> <dir>\n");
    return 2;
}
