// The capture's GL side in process: its window is the live window made
// invisible, frames read back the right way up, and a scene built on its own
// starts from the GL state the show would have reached by then.
#include <gtest/gtest.h>

#include <unistd.h>

#include "capture_fixture.h"
#include "options.h"
#include "render.h"
#include "timeline.h"

namespace {

constexpr int width = 48;
constexpr int height = 30;

GLFWwindow* captureWindow() {
    static GLFWwindow* window = nullptr;
    if (!window) {
        ScreenConfig screen;
        screen.width = width;
        screen.height = height;
        window = openCaptureWindow(screen);
    }
    return window;
}

void setInitialDepthState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

// The factories read their files relative to the working directory.
class CaptureInRunDirectory : public testing::Test {
protected:
    void SetUp() override {
        captureWindow();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        run = makeFixtureRunDirectory(1.0);
        ASSERT_EQ(chdir(run.c_str()), 0);
        setInitialDepthState();
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous.c_str()), 0);
        removeTree(run);
        setInitialDepthState();
    }
    std::string previous, run;
};

TEST(CaptureWindow, IsTheLiveWindowUnseen) {
    GLFWwindow* window = captureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_VISIBLE), GLFW_FALSE);
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    EXPECT_EQ(fw, width);
    EXPECT_EQ(fh, height);
    std::string error;
    EXPECT_TRUE(checkCaptureSize(window, width, height, error)) << error;
    EXPECT_FALSE(checkCaptureSize(window, width + 1, height, error));
    EXPECT_NE(error.find("instead of"), std::string::npos) << error;
    EXPECT_FALSE(checkCaptureSize(window, 1 << 20, height, error));
    EXPECT_NE(error.find("more than this OpenGL driver renders"), std::string::npos) << error;

    // The live window's initial state, as the show's scenes expect it.
    GLint value = 0;
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_SAMPLES, &value);
    EXPECT_EQ(value, 4);
}

TEST(CaptureWindow, FramesReadBackTopRowFirst) {
    captureWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The upper third red: OpenGL counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height - 10, width, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const Image frame = readFrame(width, height);
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);
    ASSERT_EQ(frame.rgb.size(), static_cast<size_t>(width * height * 3));
    for (int y : {0, 9, 10, height - 1}) {
        const uint8_t* p = &frame.rgb[static_cast<size_t>(y * width) * 3];
        const bool red = y < 10;
        EXPECT_EQ(p[0], red ? 255 : 0) << "row " << y;
        EXPECT_EQ(p[2], red ? 0 : 255) << "row " << y;
    }
}

TEST(CaptureWindow, BgraReadBackIsTheSamePictureBottomRowFirst) {
    captureWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Four quadrants of different colours, no two channels alike.
    glEnable(GL_SCISSOR_TEST);
    const struct {
        int x, y;
        float r, g, b;
    } quadrants[] = {{0, 0, 1, 0.5f, 0}, {1, 0, 0, 0.25f, 1}, {0, 1, 0.75f, 1, 0.5f}, {1, 1, 0, 0, 0.125f}};
    for (const auto& q : quadrants) {
        glScissor(q.x * width / 2, q.y * height / 2, width / 2, height / 2);
        glClearColor(q.r, q.g, q.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    const Image top = readFrame(width, height);
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
    readFrameBgra(width, height, bgra.data());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* rgb = &top.rgb[(static_cast<size_t>(y) * width + x) * 3];
            const uint8_t* raw = &bgra[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            ASSERT_EQ(raw[2], rgb[0]) << x << "," << y;
            ASSERT_EQ(raw[1], rgb[1]) << x << "," << y;
            ASSERT_EQ(raw[0], rgb[2]) << x << "," << y;
        }
    }
}

// The depth test as the show has it when it sets up each scene: the window
// leaves it on, intro's factory turns it off, movementScene's back on.
const bool depthTestAtSetUp[10] = {true, false, false, false, false, false, true, true, true, true};

TEST_F(CaptureInRunDirectory, ReplayedFactoriesLeaveTheShowsStateForEveryScene) {
    for (int position = 0; position < 10; ++position) {
        setInitialDepthState();
        replayFactories(scenes, position);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthTestAtSetUp[position]) << scenes[position].name;
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LESS) << scenes[position].name;
    }
}

TEST_F(CaptureInRunDirectory, SurveyOfDurationsChangesNoState) {
    for (bool depthOn : {true, false}) {
        setInitialDepthState();
        if (!depthOn) glDisable(GL_DEPTH_TEST);
        while (glGetError() != GL_NO_ERROR) {
        }
        const std::vector<float> durations = surveyDurations(scenes, 10);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthOn);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The same values, in play order, as the factories give one by one.
        ASSERT_EQ(durations.size(), 10u);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(durations[static_cast<size_t>(i)], scenes[i].factory().duration);
    }
}

TEST_F(CaptureInRunDirectory, SceneLengthsForTheHelpAreTheFactories) {
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(writtenSeconds(scenes[i].factory().duration), playedSceneSeconds[i]) << scenes[i].name;
}

}  // namespace
