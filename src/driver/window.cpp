// Window and rendering context: created once after the dialog, kept until the
// show ends. Owns the initial GL state that every scene starts from.
#include "driver/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// The largest width or height we hand to the window system. The dialog takes
// any 32-bit number, but GLFW aborts on a negative size, X11 silently cuts
// sizes above 65535 to 16 bits, and libxcb and Mesa's software renderer abort
// or crash once the window's RGBA image passes 4 GiB (32767 x 32767 does).
// Up to 16384 on a side the image stays within 1 GiB, and 16384 is also the
// largest texture many drivers offer for the scenes' off-screen images.
constexpr int kMaxWindowSide = 16384;
}  // namespace

void errorCallback(int /*code*/, const char* description) {
    std::fprintf(stderr, "Error: %s\n", description);
}

void keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

GLFWwindow* createWindow(const ScreenConfig& screen, const std::string& title) {
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit()) std::exit(1);

    // Hints only after glfwInit, which resets them. No profile hint: a
    // compatibility context is what the show relies on (no vertex array
    // object, texture names bound without being generated).
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);

    // Sizes the window system cannot make fail like any other creation
    // failure, with the message GLFW itself gives for a zero size.
    if (screen.width <= 0 || screen.height <= 0 || screen.width > kMaxWindowSide ||
        screen.height > kMaxWindowSide) {
        const std::string message = "Invalid window size " + std::to_string(screen.width) + "x" +
                                    std::to_string(screen.height);
        errorCallback(GLFW_INVALID_VALUE, message.c_str());
        glfwTerminate();
        std::exit(1);
    }
    GLFWmonitor* monitor = screen.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    GLFWwindow* window = glfwCreateWindow(screen.width, screen.height, title.c_str(), monitor, nullptr);
    if (!window) {
        glfwTerminate();
        std::exit(1);
    }
    glfwSetKeyCallback(window, keyCallback);
    glfwMakeContextCurrent(window);

#ifndef __EMSCRIPTEN__
    // libepoxy resolves entry points on first use; what remains to check is
    // that the driver really gave us the version everything below needs. (A
    // browser gives WebGL 2 or no context at all; its page says which.)
    const int version = epoxy_gl_version();
    if (version < 20) {
        std::fprintf(stderr,
                     "Error: OpenGL 2.0 or later is needed, but the driver offers only %d.%d\n",
                     version / 10, version % 10);
        glfwDestroyWindow(window);
        glfwTerminate();
        std::exit(1);
    }
#endif

    glfwSwapInterval(1);

    glEnable(GL_CULL_FACE);
    // Front faces are culled: both screen rectangles are wound clockwise.
    glCullFace(GL_FRONT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return window;
}
