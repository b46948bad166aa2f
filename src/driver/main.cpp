// Entry point of the demo: the start-up dialog, the window, the cursor and the
// music, then the ten scenes of the show.
#include <cstdio>

#include "driver/dialog.h"
#include "driver/platform.h"
#include "driver/show.h"
#include "driver/window.h"

int main() {
    ScreenConfig screen;
    try {
        screen = askScreenConfig();
    } catch (const ConsoleClosed&) {
        std::fputs(
            "The console closed before the start-up questions were answered; "
            "the demo needs both answers to start.\n",
            stderr);
        return 1;
    }
    GLFWwindow* window = createWindow(screen, "Orvalith");
    hideCursor(window);
    startMusic("./media/orvalith.wav");

    playShow(window, screen, scenes, 10);

    stopMusic();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
