// The encoder process: the ffmpeg command line (raw frames in, the music cut
// to the video's length, H.264 and AAC in MP4 out) and the child-process pipe,
// checked with ordinary shell commands standing in for ffmpeg.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "encoder.h"

namespace {

// The value that follows `flag`, or "" when the flag is absent.
std::string after(const std::vector<std::string>& args, const std::string& flag, size_t occurrence = 0) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag && occurrence-- == 0) return args[i + 1];
    return "";
}

TEST(CaptureEncoder, FfmpegCommandLine) {
    VideoSettings s;
    s.width = 960;
    s.height = 540;
    s.fps = 30;
    s.music = "media/orvalith.wav";
    s.musicStart = 15.5;
    s.length = 7.0 / 30;
    s.output = "/out/.show.mp4.partial-1";
    const std::vector<std::string> args = ffmpegArguments(s);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "ffmpeg");
    EXPECT_EQ(args.back(), s.output);
    // Two inputs: our raw frames on the pipe, then the music.
    EXPECT_EQ(after(args, "-i", 0), "pipe:0");
    EXPECT_EQ(after(args, "-i", 1), "media/orvalith.wav");
    EXPECT_EQ(after(args, "-f", 0), "rawvideo");
    // Frames as OpenGL reads them back: BGRA, bottom row first, flipped by ffmpeg.
    EXPECT_EQ(after(args, "-pix_fmt", 0), "bgra");
    EXPECT_EQ(after(args, "-vf"), "vflip");
    EXPECT_EQ(after(args, "-s"), "960x540");
    EXPECT_EQ(after(args, "-framerate"), "30");
    EXPECT_EQ(after(args, "-ss"), "15.500000");
    // The audio ends with the video, not with the music.
    EXPECT_EQ(after(args, "-t"), "0.233333");
    EXPECT_EQ(std::find(args.begin(), args.end(), "-shortest"), args.end());
    EXPECT_EQ(after(args, "-c:v"), "libx264");
    EXPECT_EQ(after(args, "-preset"), s.preset);
    EXPECT_EQ(after(args, "-crf"), std::to_string(s.crf));
    EXPECT_EQ(after(args, "-pix_fmt", 1), "yuv420p");
    EXPECT_EQ(after(args, "-c:a"), "aac");
    EXPECT_EQ(after(args, "-f", 1), "mp4");
    // Options that read a file come before it: the seek belongs to the music.
    const auto ss = std::find(args.begin(), args.end(), "-ss");
    const auto music = std::find(args.begin(), args.end(), "media/orvalith.wav");
    EXPECT_EQ(ss + 2, music - 1);
}

TEST(CaptureEncoder, FindsProgramsOnThePath) {
    EXPECT_TRUE(findProgram("sh"));
    EXPECT_TRUE(findProgram("/bin/sh"));
    EXPECT_FALSE(findProgram("orvalith-no-such-program"));
    EXPECT_FALSE(findProgram("/bin"));
    EXPECT_FALSE(findProgram("/nonexistent/ffmpeg"));
}

class CaptureSink : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/capture-sink-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
    std::string root;
};

TEST_F(CaptureSink, EveryByteReachesTheChild) {
    const std::string out = root + "/received";
    FrameSink sink;
    std::string error;
    ASSERT_TRUE(startSink({"sh", "-c", "cat > '" + out + "'"}, sink, error)) << error;
    // More than a pipe buffer, so writes must wait for the reader.
    std::vector<uint8_t> frame(300000);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(writeToSink(sink, frame.data(), frame.size(), error)) << error;
    ASSERT_TRUE(finishSink(sink, error)) << error;
    std::ifstream in(out, std::ios::binary);
    const std::string received((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(received.size(), 3 * frame.size());
    EXPECT_EQ(0, received.compare(2 * frame.size(), frame.size(),
                                  std::string(frame.begin(), frame.end())));
}

TEST_F(CaptureSink, ChildFailureIsReported) {
    FrameSink sink;
    std::string error;
    ASSERT_TRUE(startSink({"sh", "-c", "cat > /dev/null; exit 3"}, sink, error)) << error;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(writeToSink(sink, bytes, 4, error));
    EXPECT_FALSE(finishSink(sink, error));
    EXPECT_NE(error.find("exit status 3"), std::string::npos) << error;
}

TEST_F(CaptureSink, ChildThatStopsReadingFailsTheWrite) {
    FrameSink sink;
    std::string error;
    ASSERT_TRUE(startSink({"sh", "-c", "exit 0"}, sink, error)) << error;
    // Without a reader the pipe breaks; the process must not die of SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::vector<uint8_t> frame(1 << 20);
    bool failed = false;
    for (int k = 0; k < 8 && !failed; ++k) failed = !writeToSink(sink, frame.data(), frame.size(), error);
    EXPECT_TRUE(failed);
    EXPECT_NE(error.find("stopped reading"), std::string::npos) << error;
    abortSink(sink);
    EXPECT_EQ(sink.pid, -1);
    EXPECT_EQ(sink.input, -1);
}

TEST_F(CaptureSink, MissingProgramDoesNotStart) {
    FrameSink sink;
    std::string error;
    EXPECT_FALSE(startSink({"orvalith-no-such-program", "-y"}, sink, error));
    EXPECT_NE(error.find("cannot run orvalith-no-such-program"), std::string::npos) << error;
    EXPECT_EQ(sink.pid, -1);
}

TEST_F(CaptureSink, AbortStopsAChildThatWouldRunForever) {
    FrameSink sink;
    std::string error;
    ASSERT_TRUE(startSink({"sleep", "600"}, sink, error)) << error;
    abortSink(sink);
    EXPECT_EQ(sink.pid, -1);
}

}  // namespace
