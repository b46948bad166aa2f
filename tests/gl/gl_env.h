// One real OpenGL context for the whole GL test program: the demo's own window
// set-up (so culling, depth and blending start as the show has them), at a
// small size, on the display that the test command provides (Xvfb in CI).
#pragma once
#include <cstdint>
#include <vector>

#include "common/gl.h"

// The shared window, created on first use. Aborts the test program with a
// clear message when there is no display: GL tests never skip silently.
GLFWwindow* testWindow();

// Puts the context back into the state the window set-up leaves, with nothing
// bound, so tests do not depend on each other's order.
void resetGlState();

// RGBA8 pixels of the rectangle from the framebuffer bound for reading,
// bottom row first (as glReadPixels returns them).
std::vector<uint8_t> readPixels(int x, int y, int width, int height);
