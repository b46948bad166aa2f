// Capture rendering. The window is never shown and never swapped: each frame
// is read straight from the back buffer, which holds the resolved
// multisampled picture exactly as the live window would present it.
#include "render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "driver/window.h"
#include "options.h"

GLFWwindow* openCaptureWindow(const ScreenConfig& screen) {
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit()) {
        std::fprintf(stderr,
                     "orvalith-capture: no window system; on a machine without a display run it under "
                     "Xvfb: %s ...\n",
                     displayCommand().c_str());
        std::exit(1);
    }
    // createWindow initialises GLFW again, which is then a no-op that keeps
    // this hint, and sets its own hints on top: the window is the live one in
    // all but visibility.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    return createWindow(screen, "Orvalith capture");
}

void closeCaptureWindow(GLFWwindow* window) {
    // No glfwTerminate: it unloads the GL driver, whose few allocations kept
    // for the process's life would then show up as leaks under the sanitizers.
    // The process ends soon after; the window system connection ends with it.
    glfwDestroyWindow(window);
}

bool checkCaptureSize(GLFWwindow* window, int width, int height, std::string& error) {
    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0, texture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width > viewport[0] || height > viewport[1] || width > renderbuffer || height > renderbuffer ||
        width > texture || height > texture) {
        error = "size " + size + " is more than this OpenGL driver renders (at most " +
                std::to_string(std::min({viewport[0], renderbuffer, texture})) + " pixels a side)";
        return false;
    }
    if (fw < width || fh < height) {
        error = "the window system made a " + std::to_string(fw) + "x" + std::to_string(fh) +
                " window instead of " + size;
        return false;
    }
    return true;
}

std::vector<float> replayFactories(const PlayEntry* table, int count) {
    std::vector<float> durations;
    for (int i = 0; i < count; ++i) durations.push_back(table[i].factory().duration);
    return durations;
}

std::vector<float> surveyDurations(const PlayEntry* table, int count) {
    // The compatibility context's attribute stack restores whatever a factory
    // changes (enables, depth and blend functions, bindings alike).
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    std::vector<float> durations = replayFactories(table, count);
    glPopAttrib();
    return durations;
}

void readFrameBgra(int width, int height, uint8_t* bgra) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
}

Image readFrame(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return imageFromBottomUpRgba(rgba.data(), width, height);
}
