// The editor's timeline on the show's own durations: where a show time lies,
// the moves of the keys across cuts and the ends, and looping a scene.
#include <gtest/gtest.h>

#include "playhead.h"

namespace {

// Feeds show times, moves and page steps to a Playhead built from ten scene lengths in seconds,
// and compares the Place that comes back. Rows of PlaceCase drive at() and moved() through two
// parameterised suites, while the plain tests call the other methods directly. Each test builds
// its own Playhead, so none depends on another. The expected numbers follow from running sums of
// this table: scenes start at 0, 15.6, 25.6, 37.6, 60.1, 80.1, 143.1, 149.1, 180.6 and 227.6, and
// the show ends at 235.6.
const std::vector<float> showDurations = {15.6f, 10.0f, 12.0f, 22.5f, 20.0f, 63.0f, 6.0f, 31.5f, 47.0f, 8.0f};

struct PlaceCase {
    // Becomes the end of the test's name, so it must be unique within its suite and a valid
    // identifier part.
    const char* name;
    Place from;      // ignored by the "at" cases
    double seconds;  // show time for "at", a move otherwise
    Place expected;
};

// Times may differ by the rounding of double sums, but 1e-9 is still far below the 4e-7 by which
// the float 15.6f misses 15.6.
void expectPlace(const Place& actual, const Place& expected) {
    EXPECT_EQ(actual.scene, expected.scene);
    EXPECT_NEAR(actual.time, expected.time, 1e-9);
}

class ShowTimes : public testing::TestWithParam<PlaceCase> {};

TEST_P(ShowTimes, LieInTheirScene) {
    const Playhead playhead(showDurations);
    expectPlace(playhead.at(GetParam().seconds), GetParam().expected);
}

// A cut belongs to the scene it opens, and times outside the show are clamped to its ends. 100
// lies between 80.1 and 143.1, hence scene 5 at 19.9.
INSTANTIATE_TEST_SUITE_P(Edit, ShowTimes,
                         testing::Values(PlaceCase{"Start", {}, 0, {0, 0}},
                                         PlaceCase{"InsideIntro", {}, 15.5, {0, 15.5}},
                                         PlaceCase{"OnTheFirstCut", {}, 15.6, {1, 0}},
                                         // Sums of seconds and frames miss a cut by rounding only.
                                         PlaceCase{"JustBeforeACutByRounding", {}, 15.6 - 1e-12, {1, 0}},
                                         PlaceCase{"InTheMovement", {}, 100, {5, 100 - 80.1}},
                                         PlaceCase{"OnTheCuckoosCut", {}, 143.1, {6, 0}},
                                         PlaceCase{"BeforeTheStart", {}, -4, {0, 0}},
                                         PlaceCase{"TheVeryEndIsTheLastScene", {}, 235.6, {9, 8}},
                                         PlaceCase{"PastTheEnd", {}, 1000, {9, 8}}),
                         [](const testing::TestParamInfo<PlaceCase>& info) {
                             return std::string(info.param.name);
                         });

class Moves : public testing::TestWithParam<PlaceCase> {};

TEST_P(Moves, CrossCutsAndStopAtTheEnds) {
    const Playhead playhead(showDurations);
    expectPlace(playhead.moved(GetParam().from, GetParam().seconds), GetParam().expected);
}

// The rows can be checked through show time: {5, 62} is 142.1, ten seconds on is 152.1, and less
// the start 149.1 that is scene 7 at 3.
INSTANTIATE_TEST_SUITE_P(
    Edit, Moves,
    testing::Values(PlaceCase{"SecondForward", {1, 2}, 1, {1, 3}},
                    PlaceCase{"SecondIntoTheNextScene", {1, 9.5}, 1, {2, 0.5}},
                    PlaceCase{"SecondBackIntoThePreviousScene", {2, 0.5}, -1, {1, 9.5}},
                    PlaceCase{"TenSecondsOverAWholeScene", {1, 9.5}, 10, {2, 9.5}},
                    PlaceCase{"TenSecondsOverTwoCuts", {5, 62}, 10, {7, 3}},
                    PlaceCase{"FrameForwardOntoACut", {0, 15.6 - frameSeconds}, frameSeconds, {1, 0}},
                    PlaceCase{"FrameBackOverACut", {3, 0}, -frameSeconds, {2, 12 - frameSeconds}},
                    PlaceCase{"BackPastTheStart", {0, 3}, -10, {0, 0}},
                    PlaceCase{"OnPastTheEnd", {9, 7.5}, 10, {9, 8}}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(Playhead, ScenesStartWhereTheEarlierOnesEnd) {
    const Playhead playhead(showDurations);
    ASSERT_EQ(playhead.sceneCount(), 10);
    EXPECT_DOUBLE_EQ(playhead.start(3), 37.6);
    EXPECT_DOUBLE_EQ(playhead.start(9), 227.6);
    EXPECT_NEAR(playhead.length(), 235.6, 1e-9);
    // Written durations, not the float's 15.6000004.
    EXPECT_EQ(playhead.duration(0), 15.6);
    // A time equal to the scene's length names the cut itself: 80.1 + 63 = 143.1.
    EXPECT_NEAR(playhead.showTime({5, 63}), playhead.start(6), 1e-12);
}

TEST(Playhead, SceneStartsForPageKeys) {
    const Playhead playhead(showDurations);
    expectPlace(playhead.previousScene({3, 5}), {2, 0});
    expectPlace(playhead.previousScene({0, 5}), {0, 0});
    expectPlace(playhead.nextScene({3, 5}), {4, 0});
    // No scene after the last: the place stays as it is.
    expectPlace(playhead.nextScene({9, 3}), {9, 3});
    expectPlace(playhead.sceneStart(0), {0, 0});
}

TEST(Playhead, FramesAddUpToWholeSeconds) {
    const Playhead playhead(showDurations);
    Place place{3, 0};
    for (int i = 0; i < 60; ++i) place = playhead.moved(place, frameSeconds);
    EXPECT_EQ(place.scene, 3);
    EXPECT_NEAR(place.time, 1.0, 1e-12);
    // Sixty steps return to the start of scene 3, and one more crosses the cut.
    for (int i = 0; i < 61; ++i) place = playhead.moved(place, -frameSeconds);
    expectPlace(place, {2, 12 - frameSeconds});
}

TEST(Playhead, LoopingStartsTheSceneOver) {
    const Playhead playhead(showDurations);
    const double start = playhead.start(3);
    // Whole scene lengths are taken off the show time: 23.75 seconds after the start leaves 1.25,
    // 45.5 leaves 0.5, and 10 stays 10.
    expectPlace(playhead.looped({3, 22}, start + 22.5 + 1.25), {3, 1.25});
    expectPlace(playhead.looped({3, 22}, start + 2 * 22.5 + 0.5), {3, 0.5});
    expectPlace(playhead.looped({3, 22}, start + 10), {3, 10});
}

TEST(Playhead, ATestSceneIsATableOfItsOwn) {
    const Playhead playhead({142000.0f});
    ASSERT_EQ(playhead.sceneCount(), 1);
    expectPlace(playhead.at(5), {0, 5});
    expectPlace(playhead.nextScene({0, 5}), {0, 5});
    expectPlace(playhead.previousScene({0, 5}), {0, 0});
    EXPECT_EQ(playhead.length(), 142000.0);
}

}  // namespace
