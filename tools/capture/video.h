// The video path of a capture: ffmpeg started with the capture's settings,
// each drawn frame read back into a free buffer of the frame queue, and the
// queue's thread piping frames to ffmpeg while the GL thread draws the next.
// The bottleneck is then the renderer, not the copy, the pipe or the
// encoder's appetite for input.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "encoder.h"
#include "framequeue.h"

class VideoWriter {
public:
    VideoWriter() = default;
    // Stops the encoder unless finish() succeeded.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Starts `argv` (ffmpegArguments of the settings, or a stand-in) for
    // frames of width x height. False, with a message, when it cannot run.
    bool start(const std::vector<std::string>& argv, int width, int height, std::string& error);
    // Reads the frame just drawn into the window (on the GL thread) and
    // queues it. False, with a message, once the encoder has stopped taking
    // frames.
    bool addFrame(std::string& error);
    // Waits until the encoder has been handed every frame added so far.
    bool drain(std::string& error);
    // Every frame written, the pipe closed, the encoder done with status 0.
    bool finish(std::string& error);
    // Stops the encoder and the queue's thread; what is queued is dropped.
    // Safe at any time, also from an exit handler.
    void abort();

    pid_t encoderPid() const { return sink_.pid; }

private:
    int width_ = 0;
    int height_ = 0;
    FrameSink sink_;
    std::unique_ptr<FrameQueue> queue_;
};
