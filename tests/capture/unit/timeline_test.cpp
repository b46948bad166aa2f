// The capture clock: scene boundaries on whole frames at the show's rates,
// the frame at a scene's exact end belonging to the next scene, the last
// scene's final frame, rates whose frames straddle a cut, and ranges.
#include <gtest/gtest.h>

#include "timeline.h"

namespace {

// The play table's durations as the factories store them (15.6 is inexact).
const std::vector<float> showDurations = {15.6f, 10.0f, 12.0f, 22.5f, 20.0f, 63.0f, 6.0f, 31.5f, 47.0f, 8.0f};

struct FrameCase {
    const char* name;
    int fps;
    long frame;
    int scene;
    double time;
};

class ShowFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(ShowFrames, LandOnTheirSceneAndTime) {
    const FrameCase& c = GetParam();
    const Timeline t = makeTimeline(showDurations, c.fps);
    const FrameTime at = frameTime(t, c.frame);
    EXPECT_EQ(at.scene, c.scene);
    EXPECT_EQ(at.time, static_cast<float>(c.time));
}

INSTANTIATE_TEST_SUITE_P(
    Capture, ShowFrames,
    testing::Values(
        FrameCase{"FirstFrame", 60, 0, 0, 0.0},
        FrameCase{"IntroLastFrame", 60, 935, 0, 935.0 / 60},
        // 15.6 s is frame 936: the music is at weights' start, not intro's end.
        FrameCase{"WeightsFirstFrame", 60, 936, 1, 0.0},
        FrameCase{"WeightsSecondFrame", 60, 937, 1, 1.0 / 60},
        FrameCase{"MovementFirstFrame", 60, 4806, 5, 0.0},
        FrameCase{"CuckooLastFrame", 60, 8945, 6, 359.0 / 60},
        FrameCase{"OutroFirstFrame", 60, 13656, 9, 0.0},
        FrameCase{"ShowEndIsDrawn", 60, 14136, 9, 8.0},
        FrameCase{"ThirtyFpsCut", 30, 468, 1, 0.0},
        FrameCase{"ThirtyFpsBeforeCut", 30, 467, 0, 467.0 / 30},
        // At 24 fps 15.6 s falls between frames 374 and 375.
        FrameCase{"StraddledCutBefore", 24, 374, 0, 374.0 / 24},
        FrameCase{"StraddledCutAfter", 24, 375, 1, 375.0 / 24 - 15.6}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(CaptureTimeline, WholeShowFrameCounts) {
    // 235.6 s: every frame up to and including the one at the very end.
    EXPECT_EQ(frameCount(makeTimeline(showDurations, 60)), 14137);
    EXPECT_EQ(frameCount(makeTimeline(showDurations, 30)), 7069);
    EXPECT_EQ(frameCount(makeTimeline(showDurations, 24)), 5655);
    EXPECT_DOUBLE_EQ(timelineLength(makeTimeline(showDurations, 60)), 235.6);
}

TEST(CaptureTimeline, EveryFrameStaysInsideItsScene) {
    for (int fps : {24, 25, 30, 60}) {
        const Timeline t = makeTimeline(showDurations, fps);
        int lastScene = 0;
        for (long j = 0; j < frameCount(t); ++j) {
            const FrameTime at = frameTime(t, j);
            ASSERT_GE(at.time, 0.0f) << fps << " fps, frame " << j;
            ASSERT_LE(at.time, showDurations[static_cast<size_t>(at.scene)]) << fps << " fps, frame " << j;
            // Only the last scene may show its own end.
            if (at.scene < 9) {
                ASSERT_LT(at.time, showDurations[static_cast<size_t>(at.scene)]);
            }
            ASSERT_GE(at.scene, lastScene);
            lastScene = at.scene;
        }
        EXPECT_EQ(lastScene, 9);
    }
}

TEST(CaptureTimeline, InexactFloatDurationsStillCutOnWholeFrames) {
    // 0.1f and 0.2f are a hair off; at 10 fps the cuts are frames 1 and 3.
    const Timeline t = makeTimeline({0.1f, 0.2f, 0.3f}, 10);
    ASSERT_EQ(frameCount(t), 7);
    const int scenes[7] = {0, 1, 1, 2, 2, 2, 2};
    const float times[7] = {0.0f, 0.0f, 0.1f, 0.0f, 0.1f, 0.2f, 0.3f};
    for (long j = 0; j < 7; ++j) {
        EXPECT_EQ(frameTime(t, j).scene, scenes[j]) << "frame " << j;
        EXPECT_EQ(frameTime(t, j).time, times[j]) << "frame " << j;
    }
}

TEST(CaptureTimeline, SceneTooShortForAFrameIsSkipped) {
    // The middle scene lives from 0.45 to 0.46 s, between frames 4 and 5.
    const Timeline t = makeTimeline({0.45f, 0.01f, 0.5f}, 10);
    EXPECT_EQ(frameTime(t, 4).scene, 0);
    EXPECT_EQ(frameTime(t, 5).scene, 2);
    EXPECT_NEAR(frameTime(t, 5).time, 0.04f, 1e-6);
}

struct RangeCase {
    const char* name;
    bool hasFrom;
    double from;
    bool hasTo;
    double to;
    long first, last;  // last < first: refused
};

class ShowRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(ShowRanges, SelectFramesOrRefuse) {
    const RangeCase& c = GetParam();
    Timeline t = makeTimeline(showDurations, 30);
    std::string error;
    const bool ok = restrictTimeline(t, c.hasFrom, c.from, c.hasTo, c.to, error);
    if (c.last < c.first) {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(t.firstFrame, c.first);
    EXPECT_EQ(t.lastFrame, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, ShowRanges,
    testing::Values(RangeCase{"Everything", false, 0, false, 0, 0, 7068},
                    RangeCase{"AcrossTheFirstCut", true, 15.5, true, 15.7, 465, 471},
                    RangeCase{"BetweenFramesRoundsInward", true, 1.01, true, 1.09, 31, 32},
                    RangeCase{"OnlyFrom", true, 235, false, 0, 7050, 7068},
                    RangeCase{"OnlyTo", false, 0, true, 0.1, 0, 3},
                    RangeCase{"SingleFrame", true, 2, true, 2, 60, 60},
                    RangeCase{"ToTheVeryEnd", true, 235.6, true, 235.6, 7068, 7068},
                    RangeCase{"NoFrameInside", true, 1.01, true, 1.02, 1, 0},
                    RangeCase{"FromPastTheEnd", true, 236, false, 0, 1, 0},
                    RangeCase{"ToPastTheEnd", false, 0, true, 300, 1, 0}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(CaptureTimeline, SceneStartsAreTheMusicTimes) {
    const Timeline t = makeTimeline(showDurations, 60);
    EXPECT_DOUBLE_EQ(sceneStart(t, 0), 0.0);
    EXPECT_DOUBLE_EQ(sceneStart(t, 1), 15.6);
    EXPECT_DOUBLE_EQ(sceneStart(t, 5), 80.1);
    EXPECT_DOUBLE_EQ(sceneStart(t, 9), 227.6);
}

}  // namespace
