// The frame queue between the GL thread and the encoder. One mutex and one
// condition variable: every wait is on a change of the same small state
// (free buffers, queued buffers, a failure, the end).
#include "framequeue.h"

// Buffers circulate by index. acquire() takes one off the free list, submit() puts it at the tail
// of the queue, and the writer thread takes it from the head, passes its bytes to the write
// callback and frees it again. The thread starts last, once the buffers and the free list exist. A
// buffer count below 1 is raised to 1.
FrameQueue::FrameQueue(size_t frameBytes, int buffers, Write write)
    : frameBytes_(frameBytes), write_(std::move(write)) {
    if (buffers < 1) buffers = 1;
    buffers_.resize(static_cast<size_t>(buffers));
    for (int i = 0; i < buffers; ++i) {
        buffers_[static_cast<size_t>(i)].resize(frameBytes);
        free_.push_back(i);
    }
    writer_ = std::thread([this] { writeLoop(); });
}

FrameQueue::~FrameQueue() { abort(); }

uint8_t* FrameQueue::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A second acquire() without a submit() between gets the same buffer again, so none is lost
    // from circulation.
    if (acquired_ >= 0) return buffers_[static_cast<size_t>(acquired_)].data();
    changed_.wait(lock, [this] { return !free_.empty() || failed_ || stopping_; });
    if (failed_ || stopping_) return nullptr;
    acquired_ = free_.back();
    free_.pop_back();
    return buffers_[static_cast<size_t>(acquired_)].data();
}

void FrameQueue::submit() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (acquired_ < 0) return;
    if (failed_ || stopping_) free_.push_back(acquired_);
    else queued_.push_back(acquired_);
    acquired_ = -1;
    changed_.notify_all();
}

bool FrameQueue::drain(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The frame being written is in neither list, so an empty queue alone would report success
    // while the last write still runs.
    changed_.wait(lock, [this] { return (queued_.empty() && !writing_) || failed_; });
    if (failed_) error = error_;
    return !failed_;
}

bool FrameQueue::close(std::string& error) {
    const bool ok = drain(error);
    stop();
    return ok;
}

void FrameQueue::abort() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int b : queued_) free_.push_back(b);
        queued_.clear();
    }
    stop();
}

bool FrameQueue::failed(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) error = error_;
    return failed_;
}

void FrameQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // Joined outside the lock, which the writer needs in order to finish. A later stop(), such as
    // the destructor's after close(), finds nothing to join.
    if (writer_.joinable()) writer_.join();
}

void FrameQueue::writeLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queued_.empty() || stopping_; });
        // Stopping alone does not drop frames: the thread ends only on an empty queue, which is
        // why abort() empties it first.
        if (queued_.empty()) return;
        const int b = queued_.front();
        queued_.pop_front();
        writing_ = true;
        bool ok = true;
        std::string error;
        if (!failed_) {
            // Unlocked during the write, so the GL thread can fill and queue other buffers
            // meanwhile.
            lock.unlock();
            ok = write_(buffers_[static_cast<size_t>(b)].data(), frameBytes_, error);
            lock.lock();
        }
        writing_ = false;
        if (!ok && !failed_) {
            failed_ = true;
            error_ = error;
        }
        free_.push_back(b);
        changed_.notify_all();
    }
}
