// Frames on their way to the encoder. The GL thread fills a free buffer with
// a finished frame and queues it; a writer thread of our own hands the queued
// frames to the encoder, in order, while the GL thread draws the next one. A
// fixed set of buffers bounds the memory and makes the GL thread wait when
// the encoder falls behind, so no frame is ever dropped or reordered.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameQueue {
public:
    // Called on the writer thread with one whole frame; false, with a
    // message, stops the queue: later frames are dropped and reported.
    using Write = std::function<bool(const uint8_t* bytes, size_t size, std::string& error)>;

    FrameQueue(size_t frameBytes, int buffers, Write write);
    // Stops without writing what is still queued.
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    size_t frameBytes() const { return frameBytes_; }

    // A free buffer of frameBytes(); waits while every buffer is queued.
    // Null once a write has failed (failed() then says why).
    uint8_t* acquire();
    // Queues the buffer that acquire() returned last.
    void submit();
    // Waits until every queued frame has been written. False, with the first
    // failed write's message, once one has failed.
    bool drain(std::string& error);
    // drain(), then ends the writer thread. The queue takes no more frames.
    bool close(std::string& error);
    // Ends the writer thread after the frame it is writing; drops the rest.
    void abort();

    bool failed(std::string& error);

private:
    void writeLoop();
    void stop();

    const size_t frameBytes_;
    const Write write_;
    std::vector<std::vector<uint8_t>> buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> free_;
    std::deque<int> queued_;
    int acquired_ = -1;
    bool writing_ = false;  // the writer holds a buffer outside both lists
    bool stopping_ = false;
    bool failed_ = false;
    std::string error_;
    std::thread writer_;
};
