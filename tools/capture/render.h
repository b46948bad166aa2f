// The GPU side of a capture: an invisible window with the live program's
// context and initial state, scenes built in the GL state the show would have
// reached, and frames read back from the window's framebuffer.
#pragma once
#include <string>
#include <vector>

#include "driver/show.h"
#include "image.h"

// An invisible window of the capture size through the live program's own
// createWindow (same hints, same initial GL state). Ends the process with
// status 1, after a hint about Xvfb, when the window system is unavailable.
GLFWwindow* openCaptureWindow(const ScreenConfig& screen);
void closeCaptureWindow(GLFWwindow* window);

// False, with a message, when the driver cannot render `width` x `height`
// into the window and the post chain's targets.
bool checkCaptureSize(GLFWwindow* window, int width, int height, std::string& error);

// Calls the factories of table[0] .. table[count - 1] in order and throws the
// scenes away. Factories set GL state that later scenes inherit (the depth
// test); this leaves exactly the state the show has when it reaches entry
// `count`. Returns their durations.
std::vector<float> replayFactories(const PlayEntry* table, int count);

// The durations of table[0] .. table[count - 1], with every bit of GL state
// the factories touch put back afterwards.
std::vector<float> surveyDurations(const PlayEntry* table, int count);

// The picture the last drawSceneFrame left in the window's back buffer.
Image readFrame(int width, int height);

// The same picture as the driver keeps it, into `bgra` (width * height * 4
// bytes): rows bottom first, bytes blue, green, red, alpha. The software
// renderer copies this layout straight out; RGBA costs it a swizzle of
// every pixel, three times the time.
void readFrameBgra(int width, int height, uint8_t* bgra);
