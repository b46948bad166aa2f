// ScreenConfig: the two start-up answers. It sizes the window and every
// scene's off-screen images, so both the driver and the post chain read it.
#pragma once
#include <cstdint>

struct ScreenConfig {
    int32_t width = 1920;
    int32_t height = 1080;
    bool fullscreen = false;
};
