// The sequencer on a real window: scenes built in play order and each played
// for its whole duration, a run without any data file, Escape during the
// third scene, and no GPU object outliving the show. The scenes are the real
// factories with their durations cut short.
#include "driver/show.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gl_env.h"
#include "scene_support.h"

namespace {

// Seconds. 0.25 is exact in binary, so comparing it with double time differences brings in no
// rounding.
constexpr float kShort = 0.25f;

// One factory call: the entry's place in the play table and the time at which building began.
struct Call {
    int position;
    double time;
};
// Global because the factories are plain function pointers and cannot carry a reference to the
// test. SetUp() empties it.
std::vector<Call> calls;

// Each N gives a separate function, so a plain pointer in the table still knows its position.
template <int N>
Scene shortened() {
    // Logged before the scene is built, so the gap to the next call covers building, playing and
    // tearing down this one.
    calls.push_back({N, glfwGetTime()});
    Scene scene = scenes[N].factory();
    scene.duration = kShort;
    return scene;
}

const PlayEntry kShortShow[10] = {
    {"intro", shortened<0>},          {"weights", shortened<1>},    {"escapement", shortened<2>},
    {"raymarchedCogs", shortened<3>}, {"trippyCogs", shortened<4>}, {"movementScene", shortened<5>},
    {"cuckoo", shortened<6>},         {"trees", shortened<7>},      {"clockface", shortened<8>},
    {"outro", shortened<9>},
};

// Counts matches that do not overlap. `word` must not be empty, or the search would never move
// forward.
size_t count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// Every GL object name in use in the context, as "kind name".
std::vector<std::string> liveObjects() {
    std::vector<std::string> live;
    // glIsBuffer, glIsTexture and their like report a name only once an object exists for it; a
    // name merely generated does not count.
    auto check = [&](const char* kind, GLboolean (*is)(GLuint), GLuint name) {
        if (is(name)) live.push_back(std::string(kind) + " " + std::to_string(name));
    };
    // Zero is skipped because it never names an object.
    for (GLuint name = 1; name < 4096; ++name) {
        check("buffer", glIsBuffer, name);
        check("texture", glIsTexture, name);
        check("program", glIsProgram, name);
        check("shader", glIsShader, name);
        check("framebuffer", glIsFramebuffer, name);
        check("renderbuffer", glIsRenderbuffer, name);
    }
    // The unsigned form of uniform location -1, which the texture loader uses as a texture name,
    // lies far outside the scanned range.
    check("texture", glIsTexture, 0xFFFFFFFFu);
    return live;
}

// Runs on its own thread while playShow() blocks the main one. The pause lets the factory return
// and the scene start before the key arrives.
void pressEscape() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string command = "xdotool search --pid " + std::to_string(getpid()) +
                                " --name '^Orvalith tests$' key --window %1 Escape";
    // The Escape test searches the captured stderr for this text.
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "xdotool failed\n");
}

class Show : public testing::Test {
  protected:
    void SetUp() override {
        resetGlState();
        calls.clear();
        // The flag belongs to the window and survives a test; the Escape test leaves it set, which
        // would end the next show early.
        glfwSetWindowShouldClose(testWindow(), GLFW_FALSE);
    }
    void TearDown() override { glfwSetWindowShouldClose(testWindow(), GLFW_FALSE); }

    ScreenConfig screen() const {
        ScreenConfig s;
        s.width = 160;
        s.height = 90;
        return s;
    }
};

TEST_F(Show, WithoutDataFilesEverySceneReportsAndPlaysItsWholeLength) {
    WorkingDirectory cwd(makeScratchDir());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const double start = glfwGetTime();
    playShow(testWindow(), screen(), kShortShow, 10);
    const double end = glfwGetTime();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_EQ(calls.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(calls[i].position, i) << "scenes are built in play order";
    for (int i = 1; i < 10; ++i) {
        // A scene's playing time is bounded from below by the gap between its build and the next
        // one.
        EXPECT_GE(calls[i].time - calls[i - 1].time, kShort) << "scene " << i - 1 << " was cut short";
    }
    // No build follows the last scene, so the end of the show closes its interval.
    EXPECT_GE(end - calls[9].time, kShort);
    // The limit is 10 * 0.25 + 20 = 22.5 s, leaving ample room for building scenes on a slow
    // machine.
    EXPECT_LT(end - start, 10 * kShort + 20.0) << "the show ends after its last scene";

    // Four shader texts per scene, every texture of every binder, every mesh.
    EXPECT_EQ(count(out, "Unable to open file."), 40u);
    EXPECT_EQ(count(out, "Failed to load texture\n"), 11u);
    // Only intro, movementScene and clockface load meshes, so their paths appear in play order.
    EXPECT_EQ(err,
              "cannot open media/pendulum.obj\ncannot open media/clock.obj\n"
              "cannot open ./media/movement.obj\n"
              "cannot open media/clock.obj\ncannot open media/pendulum.obj\n"
              "cannot open media/hourhand.obj\ncannot open media/minutehand.obj\n");
    // Running to the end must not look like a request to close the window.
    EXPECT_FALSE(glfwWindowShouldClose(testWindow()));
}

TEST_F(Show, NoGpuObjectOutlivesTheShow) {
    WorkingDirectory cwd(makeScratchDir());
    // Fatal, since objects left by earlier code would otherwise be blamed on the show.
    ASSERT_TRUE(liveObjects().empty()) << "the context starts empty";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    playShow(testWindow(), screen(), kShortShow, 10);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // The last post program is still the current one: deleted, it lives on
    // until it is no longer in use.
    glUseProgram(0);
    EXPECT_EQ(liveObjects(), std::vector<std::string>());
}

TEST_F(Show, EscapeDuringTheThirdSceneEndsTheShowAfterItsTeardown) {
    WorkingDirectory cwd(makeScratchDir());
    // The third scene would last 30 s; while it plays, the X server delivers
    // an Escape key press to our window.
    const PlayEntry table[5] = {kShortShow[0],
                                kShortShow[1],
                                {"escapement",
                                 [] {
                                     // The lambda captures nothing, which lets it convert to a
                                     // factory pointer; it logs its position as shortened<2>
                                     // would.
                                     calls.push_back({2, glfwGetTime()});
                                     // Detached so that the factory returns at once and the scene
                                     // can start playing.
                                     std::thread(pressEscape).detach();
                                     Scene scene = scenes[2].factory();
                                     scene.duration = 30.0f;
                                     return scene;
                                 }},
                                kShortShow[3],
                                kShortShow[4]};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const double start = glfwGetTime();
    playShow(testWindow(), screen(), table, 5);
    const double elapsed = glfwGetTime() - start;
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    // Checked first, so that a key press that was never sent is reported as the cause.
    EXPECT_EQ(err.find("xdotool failed"), std::string::npos) << err;
    ASSERT_EQ(calls.size(), 3u) << "no fourth scene is built";
    EXPECT_EQ(calls[2].position, 2);
    // Half of the scene's 30 s, so playing it out in full cannot pass.
    EXPECT_LT(elapsed, 15.0) << "Escape ended the third scene early";
    EXPECT_TRUE(glfwWindowShouldClose(testWindow()));
    glUseProgram(0);
    EXPECT_EQ(liveObjects(), std::vector<std::string>()) << "the third scene was torn down";
}

}  // namespace
