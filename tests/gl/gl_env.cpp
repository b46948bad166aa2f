// Shared GL context for the GL tests (see gl_env.h).
#include "gl_env.h"

#include <cstdio>
#include <cstdlib>

#include "driver/window.h"

// Opens one small window on first use and returns the same pointer from then on, so callers share
// a single OpenGL context and whatever state was left in it. Without a display the run is aborted,
// as no context can be made. resetGlState brings that shared state back to a fixed starting point,
// creating the window first if needed, and readPixels copies RGBA bytes from whichever framebuffer
// is bound for reading.
GLFWwindow* testWindow() {
    static GLFWwindow* window = nullptr;
    if (window) return window;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "GL tests need an X display. Run them through ./test.sh, which starts "
                     "its own Xvfb when there is none.\n");
        std::abort();
    }
    ScreenConfig screen;
    screen.width = 160;
    screen.height = 90;
    screen.fullscreen = false;
    window = createWindow(screen, "Orvalith tests");
    return window;
}

void resetGlState() {
    testWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Counting down leaves unit 0 active, which later texture calls then use.
    for (int unit = 7; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i) glDisableVertexAttribArray(i);
    glEnable(GL_CULL_FACE);
    // Front faces are culled and counter-clockwise is front, so only clockwise triangles are
    // drawn.
    glCullFace(GL_FRONT);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    int width = 0, height = 0;
    glfwGetFramebufferSize(testWindow(), &width, &height);
    glViewport(0, 0, width, height);
    // Drains pending errors so that a later glGetError reports the test's own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
