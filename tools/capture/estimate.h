// How long a capture will take, from a short sample measured before it
// starts: for every scene with frames to render, its set-up together with
// its first frame (when the driver builds the scene's machine code), then a
// few frames spread over its part of the range. GL-free: which frames to
// sample and what the measurements predict; main.cpp draws them.
#pragma once
#include <vector>

#include "timeline.h"

// Frames drawn after the first to time a scene's frames.
constexpr int sampledFramesPerScene = 3;

struct SceneSample {
    int scene = 0;             // index into the timeline's scenes
    std::vector<long> frames;  // the scene's first frame in range, then the timed ones
};

// One entry per scene with a frame in the timeline's range, in play order.
std::vector<SceneSample> samplePlan(const Timeline& timeline, int timedFrames = sampledFramesPerScene);

struct SceneCost {
    double setUpSeconds = 0;  // set-up and the first frame
    double frameSeconds = 0;  // each further frame
};

// Seconds the first k frames of the range are expected to take, k = 0 ..
// frameCount: each scene's set-up is paid with its first frame. `costs` is
// indexed like the timeline's scenes; scenes without a cost count nothing.
std::vector<double> expectedTimes(const Timeline& timeline, const std::vector<SceneCost>& costs);
