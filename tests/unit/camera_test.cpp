// The show's camera paths: the reference frames of the intro, movement and
// clock-face cameras to the digits the show was tuned with, the cuts between
// the clock-face shots, the fixed projection, and the ease and clamp helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "camera/camera.h"

namespace {

// True when `value` prints as `printed` with as many decimals as `printed`
// has: the reference values are given to their printed digits.
::testing::AssertionResult printsAs(float value, const char* printed) {
    const char* dot = std::strchr(printed, '.');
    const int decimals = dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value) + 0.0);
    if (std::string(text) == printed || (std::string(text) == std::string("-") + printed && value > -1e-7f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " prints as " << text << ", not " << printed;
}

void projection(mat4 p) { mat4Perspective(p, 0.7f, 1.8f, 0.01f, 50.0f); }

bool sameBits(const mat4 a, const mat4 b) { return std::memcmp(a, b, sizeof(mat4)) == 0; }

// ------------------------------------------------------------ the helpers

struct ClampCase {
    float x, lo, hi, expected;
};

TEST(Clamp, KeepsRangeAndSendsNanToLow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ClampCase cases[] = {{0.5f, 0, 1, 0.5f}, {-2, 0, 1, 0},     {3, 0, 1, 1},
                               {0, 0, 1, 0},       {1, 0, 1, 1},      {nan, 0, 1, 0},
                               {nan, -3, 7, -3},   {-0.0f, 0, 1, 0}};
    for (const ClampCase& c : cases) EXPECT_EQ(clamp(c.x, c.lo, c.hi), c.expected) << c.x;
}

struct EaseCase {
    float x;
    const char* printed;
};

TEST(Smoothstep, EasesBetweenZeroAndOne) {
    const EaseCase cases[] = {{-1.0f, "0"},     {0.0f, "0"},          {0.25f, "0.15625"},
                              {0.5f, "0.5"},    {0.4499998f, "0.4252497"}, {1.0f, "1"},
                              {2.0f, "1"},      {std::numeric_limits<float>::quiet_NaN(), "0"}};
    for (const EaseCase& c : cases) EXPECT_TRUE(printsAs(smoothstep(c.x), c.printed)) << c.x;
    EXPECT_EQ(smoothstep(0.5f), 0.5f);
    EXPECT_EQ(smoothstep(1.0f), 1.0f);
}

// The square is rounded to float, the rest is done in double: the ease feeds
// the intro's translation, and an all-float ease moves it by an ulp here and
// there.
TEST(Smoothstep, SquaresInFloatAndFinishesInDouble) {
    int differsFromAllFloat = 0;
    for (int i = 0; i <= 3000; ++i) {
        const float c = static_cast<float>(i) / 3000.0f;
        const float square = c * c;
        const float expected = static_cast<float>(static_cast<double>(square) * (3.0 - 2.0 * c));
        ASSERT_EQ(smoothstep(c), expected) << c;
        differsFromAllFloat += expected != square * (3.0f - 2.0f * c);
    }
    ASSERT_GT(differsFromAllFloat, 0) << "the sweep must tell the two precisions apart";
}

// ----------------------------------------------------- scripted paths

enum class View { Identity, Translation, LookAt };

struct CameraCase {
    const char* name;
    int camera;
    float time;
    View view;
    // Translation: the translation printed as the show's references give it.
    const char* translation[3];
    // LookAt: where the eye is, the point looked at, the up direction, and
    // how closely the eye (recovered from the float matrix) must match.
    Float3 eye, loc, up;
    double eyeTolerance;
};

std::string caseName(const testing::TestParamInfo<CameraCase>& info) { return info.param.name; }

class SceneCamera : public testing::TestWithParam<CameraCase> {};

TEST_P(SceneCamera, MatchesTheReferenceFrame) {
    const CameraCase& c = GetParam();
    mat4 m;
    mat4Identity(m);
    sceneCamera(m, c.time, c.camera);
    switch (c.view) {
    case View::Identity: {
        mat4 id;
        mat4Identity(id);
        EXPECT_TRUE(sameBits(m, id));
        break;
    }
    case View::Translation: {
        for (int col = 0; col < 3; ++col)
            for (int r = 0; r < 4; ++r) EXPECT_EQ(m[col][r], col == r ? 1.0f : 0.0f) << col << "," << r;
        EXPECT_EQ(m[3][3], 1.0f);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(printsAs(m[3][k], c.translation[k])) << "component " << k;
        break;
    }
    case View::LookAt: {
        // Rows s, t, -f of the rotation; column 3 is -R·eye.
        Float3 row[3];
        for (int r = 0; r < 3; ++r) row[r] = Float3{m[0][r], m[1][r], m[2][r]};
        for (int k = 0; k < 3; ++k) {
            double e = 0;
            for (int r = 0; r < 3; ++r) e -= static_cast<double>(row[r][k]) * m[3][r];
            EXPECT_NEAR(e, c.eye[k], c.eyeTolerance) << "eye component " << k;
        }
        // -f points from the point looked at back to the eye.
        Float3 back;
        float3Sub(back, c.eye, c.loc);
        float3Normalize(back, back);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(row[2][k], back[k], 1e-4) << "view direction " << k;
        // s is perpendicular to up, and up leans towards t.
        EXPECT_NEAR(float3Dot(row[0], c.up), 0.0f, 1e-6f);
        EXPECT_GT(float3Dot(row[1], c.up), 0.0f);
        break;
    }
    }
}

const float kJustAfter30 = std::nextafter(30.0f, 31.0f);
const float kJustAfter39 = std::nextafter(39.0f, 40.0f);

CameraCase identity(const char* name, int camera, float time) {
    return CameraCase{name, camera, time, View::Identity, {}, {}, {}, {}, 0};
}
CameraCase translation(const char* name, int camera, float time, const char* x, const char* y,
                       const char* z) {
    return CameraCase{name, camera, time, View::Translation, {x, y, z}, {}, {}, {}, 0};
}
CameraCase lookAt(const char* name, int camera, float time, Float3 eye, Float3 loc, Float3 up,
                  double tolerance) {
    return CameraCase{name, camera, time, View::LookAt, {}, eye, loc, up, tolerance};
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SceneCamera,
    testing::Values(
        identity("IntroAtStart", 1, 0.0f), identity("IntroAt5", 1, 5.0f),
        identity("IntroAt10", 1, 10.0f),
        translation("IntroAt12_5", 1, 12.5f, "0", "-2.5", "-12.5"),
        translation("IntroAt15", 1, 15.0f, "0", "-5", "-25"),
        translation("IntroAt15_45", 1, 15.45f, "0", "-7.1262484", "-3.7375152"),
        translation("IntroAtEnd", 1, 15.6f, "0", "-7.1262484", "-3.7375152"),
        translation("IntroLongAfter", 1, 1000.0f, "0", "-7.1262484", "-3.7375152"),
        lookAt("MovementAt0", 6, 0.0f, {0, 2.5f, 7}, {0.5f, 7.5f, 0}, {0, 0, 1}, 1e-6),
        lookAt("MovementAt3", 6, 3.0f, {5.0488259f, 0.2015115f, 5.8179192f}, {0.5f, 0, 0}, {0, 0, 1},
               5e-6),
        lookAt("MovementAt10", 6, 10.0f, {-1.1434078f, -7.4083700f, 3.6341161f}, {0.5f, 0, 0},
               {0, 0, 1}, 5e-6),
        translation("ClockfaceAtStart", 9, 0.0f, "0.33", "0", "-1"),
        translation("ClockfaceAt10", 9, 10.0f, "0.33", "0", "-1"),
        translation("ClockfaceAt25", 9, 25.0f, "0.1212897", "0", "-6"),
        translation("ClockfaceAt30", 9, 30.0f, "0.0743831", "0", "-12.25"),
        lookAt("ClockfaceJustAfter30", 9, kJustAfter30, {5.1945590f, 0, 7}, {0, 0, -5}, {0, 1, 0},
               2e-6),
        lookAt("ClockfaceAt39", 9, 39.0f, {-4.7188f, -1.9950f, 3.8667f}, {0, 0, -5}, {0, 1, 0},
               5e-5),
        lookAt("ClockfaceJustAfter39", 9, kJustAfter39, {0.8658f, -6.9255f, 7}, {0, 0, -5},
               {0, 1, 0}, 5e-5),
        identity("Camera0", 0, 12.5f), identity("Camera2", 2, 12.5f), identity("Camera5", 5, 30.5f),
        identity("Camera7", 7, 1.0f), identity("Camera10", 10, 40.0f),
        identity("Camera11", 11, 12.5f), identity("CameraMinus1", -1, 12.5f),
        identity("CameraMax", INT_MAX, 12.5f)),
    caseName);

// At 15 s the intro switches formulas; the path must not jump there.
TEST(IntroCamera, IsContinuousAcrossFifteenSeconds) {
    for (float t : {14.99f, std::nextafter(15.0f, 0.0f), std::nextafter(15.0f, 16.0f), 15.01f}) {
        mat4 m;
        mat4Identity(m);
        sceneCamera(m, t, 1);
        EXPECT_NEAR(m[3][1], -5.0f, 0.01f) << t;
        EXPECT_NEAR(m[3][2], -25.0f, 0.02f) << t;
    }
    mat4 before, after;
    mat4Identity(before);
    mat4Identity(after);
    sceneCamera(before, 14.99f, 1);
    sceneCamera(after, 15.01f, 1);
    EXPECT_GT(before[3][2], -25.0f) << "still easing in";
    EXPECT_GT(after[3][2], -25.0f) << "already easing back";
}

// The clock face's slow pull-back: the world recedes with the square of the
// time since 15 s and drifts towards x = 0.
TEST(ClockfaceCamera, PullsBackMonotonically) {
    float previousX = 1, previousZ = 1;
    for (float t = 15.0f; t <= 30.0f; t += 0.5f) {
        mat4 m;
        mat4Identity(m);
        sceneCamera(m, t, 9);
        EXPECT_LT(m[3][0], previousX + (t == 15.0f ? 1.0f : 0.0f)) << t;
        EXPECT_LT(m[3][2], previousZ) << t;
        previousX = m[3][0];
        previousZ = m[3][2];
    }
}

// ------------------------------------------------------- the projection

struct EntryCase {
    int column, row;
    const char* printed;
};

TEST(ComputeMVP, WithoutAPathIsTheProjection) {
    const EntryCase entries[] = {{0, 0, "1.5219513"},  {1, 1, "2.7395122"}, {2, 2, "-1.0004001"},
                                 {2, 3, "-1"},         {3, 2, "-0.0200040"}, {3, 3, "0"}};
    mat4 p;
    projection(p);
    for (const EntryCase& e : entries)
        EXPECT_TRUE(printsAs(p[e.column][e.row], e.printed)) << e.column << "," << e.row;
    int nonZero = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) nonZero += p[c][r] != 0.0f;
    EXPECT_EQ(nonZero, 5) << "every other entry is zero";

    const struct {
        int camera;
        float time;
    } cases[] = {{0, 3}, {1, 5}, {1, 10}, {2, 20}, {4, 0}, {8, 7}, {10, 60}, {11, 1}, {-5, 2}};
    for (const auto& c : cases) {
        mat4 mvp;
        computeMVP(mvp, c.time, c.camera);
        EXPECT_TRUE(sameBits(mvp, p)) << "camera " << c.camera << " at " << c.time;
    }
}

TEST(ComputeMVP, IsProjectionTimesView) {
    const struct {
        int camera;
        float time;
    } cases[] = {{1, 12.5f}, {1, 20}, {6, 1.25f}, {9, 22}, {9, 33}, {9, 44}};
    for (const auto& c : cases) {
        mat4 view, p, expected, mvp;
        mat4Identity(view);
        sceneCamera(view, c.time, c.camera);
        projection(p);
        mat4Mul(expected, p, view);
        computeMVP(mvp, c.time, c.camera);
        EXPECT_TRUE(sameBits(mvp, expected)) << "camera " << c.camera << " at " << c.time;
    }
}

}  // namespace
