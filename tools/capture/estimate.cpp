// Sample plan and prediction. The timed frames sit at the middles of equal
// parts of a scene's range, so a scene whose cost grows or falls along its
// length is sampled through it, not at its ends alone.
#include "estimate.h"

#include <algorithm>
#include <cmath>

std::vector<SceneSample> samplePlan(const Timeline& t, int timedFrames) {
    std::vector<SceneSample> plan;
    for (long j = t.firstFrame; j <= t.lastFrame;) {
        const int scene = frameTime(t, j).scene;
        long last = j;
        while (last < t.lastFrame && frameTime(t, last + 1).scene == scene) ++last;
        SceneSample s;
        s.scene = scene;
        s.frames.push_back(j);
        const long span = last - j + 1;
        for (int i = 0; i < timedFrames; ++i) {
            const long f = j + static_cast<long>(std::floor((i + 0.5) * static_cast<double>(span) / timedFrames));
            s.frames.push_back(std::min(f, last));
        }
        plan.push_back(s);
        j = last + 1;
    }
    return plan;
}

std::vector<double> expectedTimes(const Timeline& t, const std::vector<SceneCost>& costs) {
    std::vector<double> expected(1, 0.0);
    int previous = -1;
    for (long j = t.firstFrame; j <= t.lastFrame; ++j) {
        const int scene = frameTime(t, j).scene;
        double cost = 0;
        if (scene >= 0 && static_cast<size_t>(scene) < costs.size()) {
            const SceneCost& c = costs[static_cast<size_t>(scene)];
            cost = scene != previous ? c.setUpSeconds : c.frameSeconds;
        }
        previous = scene;
        expected.push_back(expected.back() + cost);
    }
    return expected;
}
