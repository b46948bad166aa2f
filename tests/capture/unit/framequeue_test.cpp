// The frame queue between the GL thread and the encoder: every frame
// reaches the writer once, whole and in order, however the two threads'
// speeds compare; the producer waits, never drops, when the buffers are all
// in use; a failed write stops the queue with its message; an abort returns
// without writing what is still queued.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "framequeue.h"

namespace {

constexpr size_t frameBytes = 4096;

// A frame whose every byte tells its number.
void fill(uint8_t* buffer, int frame) { std::memset(buffer, frame & 0xff, frameBytes); }

struct Received {
    std::mutex mutex;
    std::vector<int> frames;  // the number each frame carried, -1 if torn

    FrameQueue::Write writer(std::chrono::milliseconds delay) {
        return [this, delay](const uint8_t* bytes, size_t size, std::string&) {
            std::this_thread::sleep_for(delay);
            int number = size == frameBytes ? bytes[0] : -1;
            for (size_t i = 0; i < size; ++i)
                if (bytes[i] != bytes[0]) number = -1;
            std::lock_guard<std::mutex> lock(mutex);
            frames.push_back(number);
            return true;
        };
    }
};

struct SpeedCase {
    const char* name;
    int buffers;
    int writerDelayMs;    // per frame
    int producerDelayMs;  // per frame
};

class FrameQueueSpeeds : public testing::TestWithParam<SpeedCase> {};

TEST_P(FrameQueueSpeeds, EveryFrameArrivesOnceInOrder) {
    const SpeedCase& c = GetParam();
    Received received;
    FrameQueue queue(frameBytes, c.buffers, received.writer(std::chrono::milliseconds(c.writerDelayMs)));
    const int frames = 40;
    for (int f = 0; f < frames; ++f) {
        uint8_t* buffer = queue.acquire();
        ASSERT_NE(buffer, nullptr);
        fill(buffer, f);
        queue.submit();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.producerDelayMs));
    }
    std::string error;
    ASSERT_TRUE(queue.close(error)) << error;
    std::vector<int> expected;
    for (int f = 0; f < frames; ++f) expected.push_back(f);
    EXPECT_EQ(received.frames, expected);
}

INSTANTIATE_TEST_SUITE_P(Capture, FrameQueueSpeeds,
                         testing::Values(SpeedCase{"SlowWriter", 3, 3, 0}, SpeedCase{"SlowProducer", 3, 0, 3},
                                         SpeedCase{"OneBuffer", 1, 1, 0}, SpeedCase{"NoWaiting", 3, 0, 0}),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST(FrameQueue, DrainWaitsForTheFramesInFlight) {
    Received received;
    FrameQueue queue(frameBytes, 3, received.writer(std::chrono::milliseconds(20)));
    for (int f = 0; f < 3; ++f) {
        fill(queue.acquire(), f);
        queue.submit();
    }
    std::string error;
    ASSERT_TRUE(queue.drain(error)) << error;
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        EXPECT_EQ(received.frames, (std::vector<int>{0, 1, 2}));
    }
    // The queue goes on taking frames after a drain.
    fill(queue.acquire(), 3);
    queue.submit();
    ASSERT_TRUE(queue.close(error)) << error;
    EXPECT_EQ(received.frames.size(), 4u);
}

TEST(FrameQueue, ProducerWaitsWhileEveryBufferIsInUse) {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> written{0};
    FrameQueue queue(frameBytes, 2, [&](const uint8_t*, size_t, std::string&) {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return open; });
        ++written;
        return true;
    });
    std::atomic<int> submitted{0};
    std::thread producer([&] {
        for (int f = 0; f < 5; ++f) {
            fill(queue.acquire(), f);
            queue.submit();
            ++submitted;
        }
    });
    // One frame held by the blocked writer, one queued: the third waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(submitted.load(), 2);
    EXPECT_EQ(written.load(), 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    released.notify_all();
    producer.join();
    std::string error;
    ASSERT_TRUE(queue.close(error)) << error;
    EXPECT_EQ(written.load(), 5);
}

TEST(FrameQueue, AFailedWriteStopsTheQueueWithItsMessage) {
    int calls = 0;
    FrameQueue queue(frameBytes, 2, [&](const uint8_t*, size_t, std::string& error) {
        if (++calls < 3) return true;
        error = "the encoder stopped reading frames";
        return false;
    });
    int accepted = 0;
    for (int f = 0; f < 100; ++f) {
        uint8_t* buffer = queue.acquire();
        if (!buffer) break;
        fill(buffer, f);
        queue.submit();
        ++accepted;
    }
    // The producer learns of the failure within a buffer or two of it.
    EXPECT_LT(accepted, 100);
    std::string error;
    EXPECT_TRUE(queue.failed(error));
    EXPECT_EQ(error, "the encoder stopped reading frames");
    error.clear();
    EXPECT_FALSE(queue.close(error));
    EXPECT_EQ(error, "the encoder stopped reading frames");
    EXPECT_EQ(calls, 3);
}

TEST(FrameQueue, AbortDropsWhatIsQueued) {
    Received received;
    FrameQueue queue(frameBytes, 4, received.writer(std::chrono::milliseconds(100)));
    for (int f = 0; f < 4; ++f) {
        fill(queue.acquire(), f);
        queue.submit();
    }
    queue.abort();
    EXPECT_LT(received.frames.size(), 4u);
    // Nothing more is taken.
    EXPECT_EQ(queue.acquire(), nullptr);
}

}  // namespace
