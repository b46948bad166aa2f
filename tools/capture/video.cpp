// The video writer. Three buffers are enough: one being read back, one
// being piped, one waiting; more would only hold frames the encoder is not
// ready for.
#include "video.h"

#include <signal.h>

#include "render.h"

namespace {
constexpr int queueBuffers = 3;
}

VideoWriter::~VideoWriter() { abort(); }

bool VideoWriter::start(const std::vector<std::string>& argv, int width, int height, std::string& error) {
    if (!startSink(argv, sink_, error)) return false;
    width_ = width;
    height_ = height;
    // The queue's thread writes to the pipe by its descriptor, fixed here:
    // the descriptor is closed only after that thread has ended.
    const int input = sink_.input;
    queue_ = std::make_unique<FrameQueue>(static_cast<size_t>(width) * height * 4, queueBuffers,
                                          [input](const uint8_t* bytes, size_t size, std::string& message) {
                                              FrameSink pipe;
                                              pipe.input = input;
                                              return writeToSink(pipe, bytes, size, message);
                                          });
    return true;
}

bool VideoWriter::addFrame(std::string& error) {
    if (!queue_) {
        error = "the encoder is not running";
        return false;
    }
    uint8_t* buffer = queue_->acquire();
    if (!buffer) {
        queue_->failed(error);
        return false;
    }
    readFrameBgra(width_, height_, buffer);
    queue_->submit();
    return true;
}

bool VideoWriter::drain(std::string& error) { return queue_ && queue_->drain(error); }

bool VideoWriter::finish(std::string& error) {
    if (!queue_) return finishSink(sink_, error);
    const bool written = queue_->close(error);
    queue_.reset();
    if (!written) {
        abortSink(sink_);
        return false;
    }
    return finishSink(sink_, error);
}

void VideoWriter::abort() {
    // The encoder goes first, so that a write the queue's thread is blocked
    // in fails at once instead of waiting for a reader that never comes.
    if (sink_.pid > 0) kill(sink_.pid, SIGTERM);
    queue_.reset();
    abortSink(sink_);
}
