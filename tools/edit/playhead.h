// The editor's timeline: the scenes of the table played back to back with no
// loading gaps, as the capture tool has them, and the moves a person makes
// on it (seconds back and forth, frames, scene starts). GL-free.
//
// A place on it is a scene and a time in that scene. Show time is the sum of
// the earlier scenes' written durations plus the scene time, so it is also
// where the music is.
#pragma once
#include <vector>

struct Place {
    int scene = 0;
    double time = 0;  // seconds into the scene
};

class Playhead {
public:
    // Durations as the factories give them (float); a table of one scene for
    // a test scene played on its own.
    explicit Playhead(const std::vector<float>& durations);

    int sceneCount() const { return static_cast<int>(starts_.size()); }
    double start(int scene) const;
    double duration(int scene) const;  // the written duration, e.g. 15.6
    double length() const;             // end of the last scene

    double showTime(const Place& place) const;
    // The place at a show time, clamped to the timeline. A time on a cut (to
    // within a nanosecond) is the next scene's start; the very end belongs to
    // the last scene.
    Place at(double showTime) const;
    // `seconds` later (earlier when negative), into other scenes as far as
    // the move leads, clamped to the ends.
    Place moved(const Place& place, double seconds) const;
    Place sceneStart(int scene) const;
    // The previous and next scene's starts; at the first (last) scene, its
    // own start (the place itself).
    Place previousScene(const Place& place) const;
    Place nextScene(const Place& place) const;

    // The place a running clock reaches at `showTime` when it left `from`,
    // with looping of from's scene: a time beyond that scene's end starts it
    // over, as many times as it fits.
    Place looped(const Place& from, double showTime) const;

private:
    std::vector<double> starts_;
    std::vector<double> durations_;
};

// One frame of the show's 60 frames per second.
constexpr double frameSeconds = 1.0 / 60.0;
