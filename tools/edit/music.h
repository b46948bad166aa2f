// The soundtrack in step with the editor's timeline: played from any sample,
// stopped while the picture is paused, and started again from the exact
// sample of the show time after every seek and resume.
//
// The whole WAV is held in memory and handed to SDL2 by an audio callback
// that reads at a position. A seek only moves that position, under the
// device's lock, so the next buffer the device asks for starts at the new
// sample: the music lands within one audio buffer of the picture. The device
// is opened in the file's own format, as the live program does, so the
// samples reach the driver unchanged.
#pragma once
#include <cstdint>
#include <string>

class Music {
public:
    Music() = default;
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Loads the file and opens the device, paused. False, with the reason in
    // `note`, when there is no file or no device: the editor then runs
    // silently, and every other call does nothing.
    bool open(const std::string& path, std::string& note);
    bool active() const { return device_ != 0; }

    // Plays from the sample at `seconds` (past the end: silence).
    void playFrom(double seconds);
    void pause();
    void close();

    int rate() const { return rate_; }
    // The first sample frame played for `seconds`.
    static long long sampleAt(double seconds, int rate);

private:
    static void fill(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;
    uint8_t* samples_ = nullptr;
    uint32_t bytes_ = 0;
    int frameBytes_ = 1;
    int rate_ = 0;
    uint8_t silence_ = 0;
    uint64_t position_ = 0;  // bytes; only touched under the device's lock
};
