// The real window for GL benchmarks: the live program's own set-up at a given
// size, with the run directory as working directory so the scenes find their
// shaders and media. Needs a display (scripts/with-display.sh gives one).
#pragma once
#include <unistd.h>

#include <cstdio>

#include "driver/window.h"

inline ScreenConfig benchScreen(int width, int height) {
    ScreenConfig s;
    s.width = width;
    s.height = height;
    return s;
}

inline GLFWwindow* benchWindow(const ScreenConfig& screen, const char* title) {
    static GLFWwindow* window = [&] {
        if (chdir(ORVALITH_RUN_DIR) != 0) std::perror(ORVALITH_RUN_DIR);
        return createWindow(screen, title);
    }();
    return window;
}
