// The capture clock: which scene, and which scene time, every rendered frame
// shows. Frame j sits at show time j/fps, so each scene begins exactly where
// the music has it and no loading time ever enters the picture.
#pragma once
#include <string>
#include <vector>

struct FrameTime {
    int scene = 0;   // index into the durations the timeline was built from
    float time = 0;  // scene seconds
};

struct Timeline {
    int fps = 60;
    std::vector<float> durations;
    // Scene k covers the frames from boundaries[k] (inclusive) to
    // boundaries[k + 1] (exclusive), in frames of show time; the last scene
    // also draws the frame on the final boundary.
    std::vector<double> boundaries;
    // The frames to render, inclusive.
    long firstFrame = 0;
    long lastFrame = -1;
};

// Every frame of the scenes played back to back.
Timeline makeTimeline(const std::vector<float>& durations, int fps);

// Keeps the frames whose time lies in [from, to] seconds of the timeline's
// own clock. False, with a message, when the range leaves the timeline or
// holds no frame.
bool restrictTimeline(Timeline& timeline, bool hasFrom, double from, bool hasTo, double to,
                      std::string& error);

long frameCount(const Timeline& timeline);
FrameTime frameTime(const Timeline& timeline, long frame);
// Length of the timeline in seconds (sum of the durations).
double timelineLength(const Timeline& timeline);
// Start of a scene on the timeline's clock, in seconds.
double sceneStart(const Timeline& timeline, int scene);

// A duration as the decimal it was written as: durations are stored in
// float, which is off the written value by up to half a float step.
double writtenSeconds(float duration);
