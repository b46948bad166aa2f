// The estimate's GL-free half: which frames the sample draws (every scene
// with frames in the range, timed frames spread over its part of it) and
// what the measured costs predict frame by frame.
#include <gtest/gtest.h>

#include "estimate.h"

namespace {

const std::vector<float> showDurations = {15.6f, 10.0f, 12.0f, 22.5f, 20.0f, 63.0f, 6.0f, 31.5f, 47.0f, 8.0f};

TEST(CaptureSample, CoversEveryScene) {
    const Timeline t = makeTimeline(showDurations, 30);
    const std::vector<SceneSample> plan = samplePlan(t, 3);
    ASSERT_EQ(plan.size(), 10u);
    for (size_t k = 0; k < plan.size(); ++k) {
        const SceneSample& s = plan[k];
        EXPECT_EQ(s.scene, static_cast<int>(k));
        ASSERT_EQ(s.frames.size(), 4u);
        // First the scene's first frame, then three inside it, in order.
        EXPECT_EQ(frameTime(t, s.frames[0]).scene, s.scene);
        EXPECT_EQ(frameTime(t, s.frames[0]).time, 0.0f);
        for (size_t i = 1; i < s.frames.size(); ++i) {
            EXPECT_GT(s.frames[i], s.frames[i - 1]);
            EXPECT_EQ(frameTime(t, s.frames[i]).scene, s.scene) << s.frames[i];
        }
    }
    // movementScene starts at 80.1 s, frame 2403, and has 1890 frames.
    EXPECT_EQ(plan[5].frames, (std::vector<long>{2403, 2403 + 315, 2403 + 945, 2403 + 1575}));
}

TEST(CaptureSample, KeepsToTheRange) {
    Timeline t = makeTimeline(showDurations, 30);
    std::string error;
    // 15.5 to 15.7 s: three frames of intro, then four of weights.
    ASSERT_TRUE(restrictTimeline(t, true, 15.5, true, 15.7, error)) << error;
    const std::vector<SceneSample> plan = samplePlan(t, 3);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].scene, 0);
    EXPECT_EQ(plan[0].frames, (std::vector<long>{465, 465, 466, 467}));
    EXPECT_EQ(plan[1].scene, 1);
    EXPECT_EQ(plan[1].frames, (std::vector<long>{468, 468, 470, 471}));

    ASSERT_TRUE(restrictTimeline(t, true, 100, true, 100, error)) << error;
    const std::vector<SceneSample> one = samplePlan(t, 3);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].frames, (std::vector<long>{3000, 3000, 3000, 3000}));
}

TEST(CaptureEstimate, PaysEachSetUpWithItsScenesFirstFrame) {
    // Two scenes of 1 s at 4 fps: frames 0-3 and 4-8 (the end is drawn).
    const Timeline t = makeTimeline({1.0f, 1.0f}, 4);
    const std::vector<double> expected = expectedTimes(t, {{10, 1}, {20, 2}});
    EXPECT_EQ(expected, (std::vector<double>{0, 10, 11, 12, 13, 33, 35, 37, 39, 41}));
}

TEST(CaptureEstimate, CountsOnlyTheRange) {
    Timeline t = makeTimeline({1.0f, 1.0f}, 4);
    std::string error;
    ASSERT_TRUE(restrictTimeline(t, true, 0.5, true, 1.25, error)) << error;
    // Frames 2, 3 of the first scene, 4, 5 of the second.
    EXPECT_EQ(expectedTimes(t, {{10, 1}, {20, 2}}), (std::vector<double>{0, 10, 11, 31, 33}));
    // Scenes without a measured cost count nothing.
    EXPECT_EQ(expectedTimes(t, {{10, 1}}), (std::vector<double>{0, 10, 11, 11, 11}));
}

}  // namespace
