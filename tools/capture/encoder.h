// The video encoder: Debian's ffmpeg as a child process (spawned directly, no
// shell), fed raw frames through a pipe on its standard input and muxing them
// with the soundtrack into an MP4 file. Frames go in as OpenGL reads them
// back, bottom row first in BGRA order: ffmpeg flips them for free (it only
// walks the rows backwards) and converts them to YUV in the same pass it
// would need for RGB, so we never touch a pixel.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct VideoSettings {
    int width = 0;
    int height = 0;
    int fps = 60;
    std::string music;       // "media/orvalith.wav"
    double musicStart = 0;   // seconds into the music of the first frame
    double length = 0;       // frames / fps: the audio ends with the video
    std::string output;      // written as MP4 whatever its name
    // x264's speed preset and quality target (-crf: lower is better). On the
    // show's frames `ultrafast` at 18 scores as `medium` at 18 does (SSIM
    // 0.978 and 0.977, PSNR 43.9 and 43.6 dB) for a seventh of the processor
    // time: 9 ms a frame at 960x540 instead of 62 (`veryfast` needs crf 17
    // and 23 ms for the same scores). On a two-core machine that time is
    // taken from the renderer; the price is a file two and a half times
    // larger (7 to 9 Mbit/s at 960x540 and 30 fps, 200 MB for the show).
    std::string preset = "ultrafast";
    int crf = 18;
};

std::vector<std::string> ffmpegArguments(const VideoSettings& settings);

// True when `program` names an executable file on PATH (or is a path to one).
bool findProgram(const std::string& program);

// A child process that reads our frames on its standard input.
struct FrameSink {
    pid_t pid = -1;
    int input = -1;
};

// argv[0] is looked up on PATH. False, with a message, when it cannot start.
bool startSink(const std::vector<std::string>& argv, FrameSink& sink, std::string& error);
bool writeToSink(FrameSink& sink, const uint8_t* bytes, size_t size, std::string& error);
// Closes the pipe and waits; false, with a message, unless the child exited 0.
bool finishSink(FrameSink& sink, std::string& error);
// Closes the pipe, stops the child and waits for it.
void abortSink(FrameSink& sink);
