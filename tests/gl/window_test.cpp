// The window set-up against a real context: the GL state a fresh window
// starts in, which windings survive front-face culling, the hidden cursor,
// the Escape rule of the key callback and the error callback's line.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "driver/platform.h"
#include "driver/window.h"
#include "gl_env.h"

namespace {

// A window of its own, so that what is checked is what createWindow left and
// not what earlier tests did to the shared context. The shared context is
// current again afterwards, and everything drawn here dies with the window.
template <class Base>
class FreshWindowOf : public Base {
protected:
    void SetUp() override {
        testWindow();
        ScreenConfig screen;
        screen.width = 96;
        screen.height = 64;
        screen.fullscreen = false;
        window = createWindow(screen, "Orvalith fresh window");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        glfwDestroyWindow(window);
        glfwMakeContextCurrent(testWindow());
    }
    GLFWwindow* window = nullptr;
};

using FreshWindow = FreshWindowOf<testing::Test>;

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

TEST_F(FreshWindow, StartsWithCullingDepthAndBlendingAsTheScenesExpect) {
    EXPECT_EQ(glfwGetCurrentContext(), window);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FreshWindow, IsACompatibilityContextOfAtLeastVersionTwo) {
    EXPECT_GE(epoxy_gl_version(), 20);
    // The show draws from the default vertex array state and binds texture
    // names it never generated; a core profile would refuse both.
    if (epoxy_gl_version() >= 32) {
        EXPECT_EQ(integer(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 4242);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FreshWindow, HasTheConfiguredSize) {
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    EXPECT_FALSE(glfwGetWindowMonitor(window));
}

TEST_F(FreshWindow, HasFourSamplesPerPixel) {
    // Mesa's software renderer, which CI runs on, offers exactly the four
    // samples that the window asks for.
    EXPECT_EQ(integer(GL_SAMPLES), 4);
}

TEST_F(FreshWindow, CursorIsHiddenButNotCaptured) {
    // Disabled would also hide it, but grab the pointer from the desktop.
    hideCursor(window);
    EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
}

// Triangles given in clip coordinates, drawn with the fixed pipeline of the
// compatibility context; `mirrorY` flips them on the way to the screen, which
// reverses the winding they reach it with.
struct WindingCase {
    const char* name;
    const float* vertices;  // three x, y pairs
    bool mirrorY;
    bool drawn;
};

// Test names carry the case name rather than the bytes of the record.
void PrintTo(const WindingCase& c, std::ostream* os) { *os << c.name; }

class Winding : public FreshWindowOf<testing::TestWithParam<WindingCase>> {};

// Clockwise in its own coordinates (x right, y up), covering the lower left.
constexpr float kClockwise[6] = {-0.9f, -0.9f, -0.9f, 0.9f, 0.9f, -0.9f};
// The same corners, counter-clockwise.
constexpr float kCounterClockwise[6] = {-0.9f, -0.9f, 0.9f, -0.9f, -0.9f, 0.9f};

TEST_P(Winding, OnlyTrianglesReachingTheScreenClockwiseAreDrawn) {
    const WindingCase& c = GetParam();
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (c.mirrorY) glScalef(1, -1, 1);
    glColor4f(1, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) glVertex3f(c.vertices[2 * i], c.vertices[2 * i + 1], 0.0f);
    glEnd();
    glLoadIdentity();
    glFinish();

    int width = 0, height = 0;
    glfwGetFramebufferSize(this->window, &width, &height);
    // A point well inside the triangle: x and y at -0.5 in clip space, or +0.5
    // in y when the triangle is mirrored.
    const int x = width / 4;
    const int y = c.mirrorY ? height * 3 / 4 : height / 4;
    const std::vector<uint8_t> pixel = readPixels(x, y, 1, 1);
    EXPECT_EQ(pixel[0], c.drawn ? 255 : 0);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    // The opposite corner stays clear either way, so a drawn triangle is not
    // just a cleared screen in the wrong colour.
    const std::vector<uint8_t> outside = readPixels(width * 7 / 8, c.mirrorY ? height / 8 : height * 7 / 8, 1, 1);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    FrontFacesCulled, Winding,
    testing::Values(WindingCase{"Clockwise", kClockwise, false, true},
                    WindingCase{"CounterClockwise", kCounterClockwise, false, false},
                    WindingCase{"CounterClockwiseMirrored", kCounterClockwise, true, true},
                    WindingCase{"ClockwiseMirrored", kClockwise, true, false}),
    [](const testing::TestParamInfo<WindingCase>& info) { return info.param.name; });

struct KeyCase {
    const char* name;
    int key;
    int action;
    bool closes;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EscapeKey : public testing::TestWithParam<KeyCase> {};

TEST_P(EscapeKey, OnlyPressingEscapeAsksTheWindowToClose) {
    const KeyCase& c = GetParam();
    GLFWwindow* window = testWindow();
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    keyCallback(window, c.key, 0, c.action, 0);
    EXPECT_EQ(glfwWindowShouldClose(window) == GLFW_TRUE, c.closes);
    glfwSetWindowShouldClose(window, GLFW_FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EscapeKey,
    testing::Values(KeyCase{"EscapePress", GLFW_KEY_ESCAPE, GLFW_PRESS, true},
                    KeyCase{"EscapeRelease", GLFW_KEY_ESCAPE, GLFW_RELEASE, false},
                    KeyCase{"EscapeRepeat", GLFW_KEY_ESCAPE, GLFW_REPEAT, false},
                    KeyCase{"QPress", GLFW_KEY_Q, GLFW_PRESS, false},
                    KeyCase{"SpacePress", GLFW_KEY_SPACE, GLFW_PRESS, false},
                    KeyCase{"EnterPress", GLFW_KEY_ENTER, GLFW_PRESS, false},
                    KeyCase{"UnknownKeyPress", GLFW_KEY_UNKNOWN, GLFW_PRESS, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(EscapeKeyState, ReleaseAfterPressLeavesTheWindowClosing) {
    GLFWwindow* window = testWindow();
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_REPEAT, 0);
    keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(glfwWindowShouldClose(window));
    glfwSetWindowShouldClose(window, GLFW_FALSE);
}

TEST(ErrorCallback, WritesOneLineWithTheDescriptionButNotTheCode) {
    testing::internal::CaptureStderr();
    errorCallback(65543, "The requested format is not available");
    errorCallback(0, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: The requested format is not available\nError: \n");
}

}  // namespace
