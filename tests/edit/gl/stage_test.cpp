// The editor's stage in process, on an invisible window with the capture
// tests' stand-in run directory: every scene, reached from any other in any
// order, is set up in the GL state the show gives it (the state a fresh
// window reaches by the earlier factories, as the capture tool builds it),
// and the files it watches are the scene's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>
#include <sstream>

#include "capture_fixture.h"
#include "render.h"
#include "stage.h"

namespace {

GLFWwindow* window(const ScreenConfig& screen) {
    static GLFWwindow* w = openCaptureWindow(screen);
    return w;
}

ScreenConfig smallScreen() {
    ScreenConfig screen;
    screen.width = 48;
    screen.height = 30;
    return screen;
}

StageScene played(int position) {
    StageScene s;
    s.entry = &scenes[position];
    s.position = position;
    s.cameraNumber = position + 1;
    return s;
}

// The state a scene's set-up sees, as far as the factories touch it.
struct FactoryState {
    bool depthTest;
    bool operator==(const FactoryState& o) const { return depthTest == o.depthTest; }
};

FactoryState currentState() { return {glIsEnabled(GL_DEPTH_TEST) == GL_TRUE}; }

GLint attribStackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    return depth;
}

class StageInRunDirectory : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window(smallScreen()), nullptr);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous_ = here;
        run_ = makeFixtureRunDirectory(1.0);
        ASSERT_EQ(chdir(run_.c_str()), 0);
        // The loaders report missing textures on the console.
        out_ = std::cout.rdbuf(quiet_.rdbuf());
    }
    void TearDown() override {
        std::cout.rdbuf(out_);
        ASSERT_EQ(chdir(previous_.c_str()), 0);
        removeTree(run_);
    }
    std::string previous_, run_;
    std::ostringstream quiet_;
    std::streambuf* out_ = nullptr;
};

TEST_F(StageInRunDirectory, EverySceneIsSetUpInTheStateTheShowGivesIt) {
    const FactoryState initial = currentState();
    // What the capture tool does for a still of scene p: the factories of
    // scenes 0..p on the window's initial state.
    FactoryState reference[10];
    for (int p = 0; p < 10; ++p) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        replayFactories(scenes, p + 1);
        reference[p] = currentState();
        glPopAttrib();
    }
    // The show does change the state on the way, or this test could not fail.
    ASSERT_FALSE(reference[3] == reference[6]);

    Stage stage;
    stage.begin(smallScreen());
    // Forward, back over the scenes that change the state, jumps both ways.
    for (int p : {3, 0, 6, 5, 4, 9, 1, 8, 2, 7, 7, 5}) {
        const StageReport report = stage.enter(played(p));
        EXPECT_TRUE(report.problems.empty()) << scenes[p].name;
        EXPECT_TRUE(currentState() == reference[p]) << "entering " << scenes[p].name;
        EXPECT_LE(attribStackDepth(), 11) << "entering " << scenes[p].name;
        const StageReport again = stage.reload();
        EXPECT_TRUE(again.problems.empty()) << scenes[p].name;
        EXPECT_TRUE(currentState() == reference[p]) << "reloading " << scenes[p].name;
    }
    // A test scene plays as a table of its own: on the window's state.
    StageScene test;
    test.entry = &testScenes[0];
    stage.enter(test);
    EXPECT_TRUE(currentState() == initial);
    stage.enter(played(6));
    EXPECT_TRUE(currentState() == reference[6]);
    stage.end();
    EXPECT_TRUE(currentState() == initial);
    EXPECT_EQ(attribStackDepth(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StageInRunDirectory, WatchesTheScenesOwnFilesOnly) {
    Stage stage;
    stage.begin(smallScreen());
    stage.enter(played(0));
    EXPECT_EQ(stage.files(),
              (std::vector<std::string>{"shaders/intro.vert", "shaders/intro.frag", "shaders/post.vert",
                                        "shaders/intro.post.frag", "media/pendulum.obj", "media/clock.obj",
                                        "media/title.png"}));
    // The factories replayed on the way to a scene read files too: not its.
    stage.enter(played(1));
    EXPECT_EQ(stage.files(), (std::vector<std::string>{"shaders/weights.vert", "shaders/weights.frag",
                                                       "shaders/post.vert", "shaders/antialias-post.frag",
                                                       "media/metal.png", "media/noise.png"}));
    stage.end();
}

}  // namespace
