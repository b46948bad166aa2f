// The editor's timeline (see playhead.h). Durations are taken as the decimals
// they were written as, so scene starts are exact sums like the capture
// tool's and the music's.
#include "playhead.h"

#include <algorithm>
#include <cmath>

// The capture tool's written-duration rule, so both tools agree on cuts.
#include "timeline.h"

namespace {
// Seeks are sums of whole seconds and frames on doubles; their rounding is
// far below this, and no scene is this short.
constexpr double onCut = 1e-9;
}  // namespace

Playhead::Playhead(const std::vector<float>& durations) {
    double start = 0;
    for (float d : durations) {
        starts_.push_back(start);
        durations_.push_back(writtenSeconds(d));
        start += durations_.back();
    }
    if (starts_.empty()) {
        starts_.push_back(0);
        durations_.push_back(0);
    }
}

double Playhead::start(int scene) const { return starts_[static_cast<size_t>(scene)]; }
double Playhead::duration(int scene) const { return durations_[static_cast<size_t>(scene)]; }
double Playhead::length() const { return starts_.back() + durations_.back(); }

double Playhead::showTime(const Place& place) const { return start(place.scene) + place.time; }

Place Playhead::at(double showTime) const {
    const double t = std::clamp(showTime, 0.0, length());
    int k = 0;
    while (k + 1 < sceneCount() && t + onCut >= start(k + 1)) ++k;
    Place place;
    place.scene = k;
    place.time = std::clamp(t - start(k), 0.0, duration(k));
    if (place.time < onCut) place.time = 0;
    return place;
}

Place Playhead::moved(const Place& place, double seconds) const { return at(showTime(place) + seconds); }

Place Playhead::sceneStart(int scene) const {
    Place place;
    place.scene = std::clamp(scene, 0, sceneCount() - 1);
    return place;
}

Place Playhead::previousScene(const Place& place) const { return sceneStart(place.scene - 1); }

Place Playhead::nextScene(const Place& place) const {
    return place.scene + 1 < sceneCount() ? sceneStart(place.scene + 1) : place;
}

Place Playhead::looped(const Place& from, double showTime) const {
    const double d = duration(from.scene);
    double t = showTime - start(from.scene);
    if (d > 0 && t > d) t = std::fmod(t, d);
    Place place;
    place.scene = from.scene;
    place.time = std::clamp(t, 0.0, d);
    return place;
}
