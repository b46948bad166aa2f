// The progress display: the bar's text, its time formats, whole lines every
// few per cent when standard error is not a terminal, and a time left that
// weighs the frames still to come by what their scenes cost.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "progress.h"

namespace {

struct LineCase {
    long done, total;
    double elapsed, left;
    const char* expected;
};

TEST(CaptureProgress, BarText) {
    const LineCase cases[] = {
        {0, 100, 0.0, -1, "[..........] 0/100 frames  -- fps  --:-- left"},
        {50, 100, 10.0, 10, "[#####.....] 50/100 frames  5.0 fps  0:10 left"},
        {1, 3, 0.5, 1, "[###.......] 1/3 frames  2.0 fps  0:01 left"},
        {100, 100, 4.0, 0, "[##########] 100/100 frames  25.0 fps  0:00 left"},
        {7000, 14000, 3600.0, 3600, "[#####.....] 7000/14000 frames  1.9 fps  1:00:00 left"},
        // Out-of-range counts are pinned, never drawn past the brackets.
        {120, 100, 1.0, 0, "[##########] 100/100 frames  100.0 fps  0:00 left"},
        {5, 0, 1.0, 0, "[##########] 1/1 frames  1.0 fps  0:00 left"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(progressLine(c.done, c.total, c.elapsed, c.left, 10), c.expected) << c.done << "/" << c.total;
}

TEST(CaptureProgress, LogRecordText) {
    EXPECT_EQ(progressRecord(2475, 7069, 602, 1120), "35% done: 2475/7069 frames in 10:02, 4.1 fps, about 19 min left");
    EXPECT_EQ(progressRecord(0, 10, 0, -1), "0% done: 0/10 frames in 0:00, -- fps, --:-- left");
}

TEST(CaptureProgress, ClockText) {
    EXPECT_EQ(clockText(0), "0:00");
    EXPECT_EQ(clockText(59.4), "0:59");
    EXPECT_EQ(clockText(59.6), "1:00");
    EXPECT_EQ(clockText(754), "12:34");
    EXPECT_EQ(clockText(3723), "1:02:03");
    EXPECT_EQ(clockText(-1), "--:--");
    EXPECT_EQ(clockText(std::numeric_limits<double>::infinity()), "--:--");
}

TEST(CaptureProgress, RoughDurations) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{3, "about 10 s"},         {44, "about 40 s"},       {89, "about 90 s"},
                 {90, "about 2 min"},       {1500, "about 25 min"},   {3569, "about 59 min"},
                 {3600, "about 1 h"},       {3900, "about 1 h 5 min"}, {7170, "about 2 h"},
                 {-1, "an unknown time"}};
    for (const auto& c : cases) EXPECT_EQ(roughDuration(c.seconds), c.text) << c.seconds;
}

// Without a sample: the average rate so far.
TEST(CaptureTimeLeft, WithoutASampleFollowsTheAverage) {
    EXPECT_DOUBLE_EQ(secondsLeft({}, 25, 100, 10), 30);
    EXPECT_LT(secondsLeft({}, 0, 100, 0), 0);
    EXPECT_EQ(secondsLeft({}, 100, 100, 40), 0);
}

// Two scenes of ten frames: the first costs 1 s a frame, the second 5 s.
std::vector<double> twoScenes() {
    std::vector<double> expected = {0};
    for (int f = 0; f < 20; ++f) expected.push_back(expected.back() + (f < 10 ? 1 : 5));
    return expected;
}

TEST(CaptureTimeLeft, WeighsTheFramesToComeByTheirScene) {
    const std::vector<double> expected = twoScenes();
    // On the sample's pace, exactly what the sample says is left: after the
    // cheap scene, ten dear frames, where the average would say 10 s.
    EXPECT_DOUBLE_EQ(secondsLeft(expected, 10, 20, 10), 50);
    EXPECT_DOUBLE_EQ(secondsLeft(expected, 15, 20, 35), 25);
    EXPECT_DOUBLE_EQ(secondsLeft(expected, 0, 20, 0), 60);
}

TEST(CaptureTimeLeft, FollowsTheRunsOwnPace) {
    const std::vector<double> expected = twoScenes();
    // Everything takes twice as long as sampled: the estimate moves towards
    // twice the sample's figure as the run goes on.
    const double early = secondsLeft(expected, 2, 20, 4);
    const double late = secondsLeft(expected, 15, 20, 70);
    EXPECT_GT(early, 58);
    EXPECT_LT(early, 80);
    EXPECT_GT(late, 1.8 * 25);
    EXPECT_LE(late, 2 * 25);
    // And faster than sampled, towards less.
    EXPECT_LT(secondsLeft(expected, 15, 20, 17.5), 25);
}

std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        result.push_back(text.substr(begin, end - begin));
    if (begin < text.size()) result.push_back(text.substr(begin));
    return result;
}

struct LogCase {
    const char* name;
    long total;
    std::vector<std::string> percents;  // the lines' leading figures
};

class ProgressOffATerminal : public testing::TestWithParam<LogCase> {};

TEST_P(ProgressOffATerminal, PrintsWholeLinesEveryFewPerCent) {
    const LogCase& c = GetParam();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Progress p = startProgress(c.total, false, f);
    for (long i = 1; i <= c.total; ++i) advanceProgress(p, i);
    finishProgress(p, "wrote it");
    const std::string text = contents(f);
    std::fclose(f);
    // Nothing drawn in place: no carriage return, no terminal control.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\033'), std::string::npos);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> all = lines(text);
    ASSERT_EQ(all.size(), c.percents.size() + 1) << text;
    for (size_t i = 0; i < c.percents.size(); ++i)
        EXPECT_EQ(all[i].rfind("orvalith-capture: " + c.percents[i] + "% done: ", 0), 0u) << all[i];
    EXPECT_EQ(all.back(), "wrote it");
}

INSTANTIATE_TEST_SUITE_P(
    Capture, ProgressOffATerminal,
    testing::Values(LogCase{"ManyFrames", 1000, {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55",
                                                 "60", "65", "70", "75", "80", "85", "90", "95"}},
                    // Steps wider than five per cent: one line each.
                    LogCase{"ThreeFrames", 3, {"33", "66"}},
                    LogCase{"OneFrame", 1, {}}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST(CaptureProgress, LiveBarRedrawsInPlaceAndIsClearedAtTheEnd) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Progress p = startProgress(2, true, f);
    advanceProgress(p, 1);
    advanceProgress(p, 2);  // the last frame is always drawn
    finishProgress(p, "done");
    const std::string text = contents(f);
    EXPECT_EQ(text.rfind("\r", 0), 0u);
    EXPECT_NE(text.find("1/2 frames"), std::string::npos);
    EXPECT_NE(text.find("2/2 frames"), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_NE(text.find("\r\033[Kdone\n"), std::string::npos);
    std::fclose(f);
}

}  // namespace
