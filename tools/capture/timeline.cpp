// Frame-to-scene mapping on the show's global clock. Boundaries are kept in
// frames and snapped to whole frames where the float durations only miss them
// by rounding, so that at 60 fps (or 30) every scene starts on a frame of its
// own and frame i of a scene is at exactly i/fps.
#include "timeline.h"

#include <cmath>
#include <cstdio>

namespace {

// Float durations of a few hundred seconds are off by less than 1e-5 s; the
// show's durations are written with at most a few decimals.
constexpr double snapFrames = 1e-6;

double snapped(double frames) {
    const double r = std::round(frames);
    return std::fabs(frames - r) < snapFrames ? r : frames;
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

}  // namespace

double writtenSeconds(float duration) {
    return std::round(static_cast<double>(duration) * 1e6) / 1e6;
}

Timeline makeTimeline(const std::vector<float>& durations, int fps) {
    Timeline t;
    t.fps = fps;
    t.durations = durations;
    double start = 0;
    t.boundaries.push_back(0);
    for (float d : durations) {
        start += writtenSeconds(d);
        t.boundaries.push_back(snapped(start * fps));
    }
    t.firstFrame = 0;
    t.lastFrame = static_cast<long>(std::floor(t.boundaries.back()));
    return t;
}

double timelineLength(const Timeline& t) { return t.boundaries.back() / t.fps; }

double sceneStart(const Timeline& t, int scene) { return t.boundaries[static_cast<size_t>(scene)] / t.fps; }

bool restrictTimeline(Timeline& t, bool hasFrom, double from, bool hasTo, double to, std::string& error) {
    const double length = timelineLength(t);
    const long end = static_cast<long>(std::floor(t.boundaries.back()));
    if (hasFrom && from > length) {
        error = "--from " + seconds(from) + " is past the end (" + seconds(length) + " s)";
        return false;
    }
    if (hasTo && to > length) {
        error = "--to " + seconds(to) + " is past the end (" + seconds(length) + " s)";
        return false;
    }
    t.firstFrame = hasFrom ? static_cast<long>(std::ceil(snapped(from * t.fps))) : 0;
    t.lastFrame = hasTo ? static_cast<long>(std::floor(snapped(to * t.fps))) : end;
    if (t.lastFrame > end) t.lastFrame = end;
    if (t.firstFrame > t.lastFrame) {
        error = "no frame lies between --from " + seconds(from) + " and --to " + seconds(to) + " at " +
                std::to_string(t.fps) + " fps";
        return false;
    }
    return true;
}

long frameCount(const Timeline& t) { return t.lastFrame - t.firstFrame + 1; }

FrameTime frameTime(const Timeline& t, long frame) {
    const int scenes = static_cast<int>(t.durations.size());
    const double f = static_cast<double>(frame);
    int k = 0;
    while (k + 1 < scenes && f >= t.boundaries[static_cast<size_t>(k) + 1]) ++k;
    FrameTime ft;
    ft.scene = k;
    const double time = (f - t.boundaries[static_cast<size_t>(k)]) / t.fps;
    ft.time = static_cast<float>(time);
    // The last scene's final frame is its duration itself; never beyond.
    if (ft.time > t.durations[static_cast<size_t>(k)]) ft.time = t.durations[static_cast<size_t>(k)];
    return ft;
}
