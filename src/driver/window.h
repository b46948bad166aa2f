// The one window of the run, its OpenGL context and initial GL state, and the
// two GLFW callbacks (errors to standard error, Escape closes the show).
#pragma once
#include <string>

#include "common/screenconfig.h"
#include "common/gl.h"

// Returns the window with its context current, or ends the process with
// status 1 when the window system cannot be set up.
GLFWwindow* createWindow(const ScreenConfig& screen, const std::string& title);

void errorCallback(int code, const char* description);
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
