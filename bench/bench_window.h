// The real window for GL benchmarks: the live program's own set-up at a given
// size, with the run directory as working directory so the scenes find their
// shaders and media. Needs a display (scripts/with-display.sh gives one).
//
// Started from a directory that is itself a run directory (it has shaders/
// and media/), the benchmark stays there: that is how a copy of the shaders
// under work is measured without touching the build's own.
#pragma once
#include <sys/stat.h>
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
        struct stat st;
        const bool here = stat("shaders", &st) == 0 && S_ISDIR(st.st_mode) && stat("media", &st) == 0 &&
                          S_ISDIR(st.st_mode);
        if (!here && chdir(ORVALITH_RUN_DIR) != 0) std::perror(ORVALITH_RUN_DIR);
        return createWindow(screen, title);
    }();
    return window;
}
