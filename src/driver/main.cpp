// Entry point of the demo: the dialog, the window, then the show.
#include <cstdio>
#include <cstdlib>

#include "driver/dialog.h"
#include "driver/platform.h"
#include "driver/window.h"

int main() {
    ScreenConfig screen;
    try {
        screen = askScreenConfig();
    } catch (const ConsoleClosed&) {
        std::fputs("The console closed before the start-up questions were answered; "
                   "the demo needs both answers to start.\n", stderr);
        return 1;
    }
    GLFWwindow* window = createWindow(screen, "Orvalith");
    hideCursor(window);
    startMusic("./media/orvalith.wav");
    while (!glfwWindowShouldClose(window)) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
    stopMusic();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
