// What a viewer sees at the cuts of a live run: the show played as the live
// program plays it (the same stepped sequencer, swap and event polling), with
// every presented frame's time logged. Per scene it prints the interval that
// spans the cut (the previous scene's teardown, this one's set-up and its
// first frame, when a software driver builds its machine code), the longest
// interval in the scene's first second, and the scene's median interval.
//
//   cd build && ../scripts/with-display.sh ./bench/cut_bench [--size WxH] [--short S]
//   MESA_SHADER_CACHE_DISABLE=true ... for a first run on a machine.
//
// --short S plays at most S seconds of each scene: the cuts and first seconds
// are the same, the medians come from the first S seconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_window.h"
#include "driver/show.h"

namespace {

float shortLength = 0;  // 0: whole scenes

template <int N>
Scene maybeShortened() {
    Scene scene = scenes[N].factory();
    if (shortLength > 0 && scene.duration > shortLength) scene.duration = shortLength;
    return scene;
}

const PlayEntry kShow[10] = {
    {"intro", maybeShortened<0>},          {"weights", maybeShortened<1>},
    {"escapement", maybeShortened<2>},     {"raymarchedCogs", maybeShortened<3>},
    {"trippyCogs", maybeShortened<4>},     {"movementScene", maybeShortened<5>},
    {"cuckoo", maybeShortened<6>},         {"trees", maybeShortened<7>},
    {"clockface", maybeShortened<8>},      {"outro", maybeShortened<9>},
};

struct SceneLog {
    double stepStart = 0;  // when the step that set the scene up began
    double clockStart = 0; // end of its set-up
    std::vector<double> presents;  // end of each swap
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int usage() {
    std::fputs("usage: cut_bench [--size WxH] [--short SECONDS]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 640, height = 360;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return usage();
        } else if (!std::strcmp(argv[i], "--short") && i + 1 < argc) {
            shortLength = std::strtof(argv[++i], nullptr);
            if (!(shortLength > 0)) return usage();
        } else {
            return usage();
        }
    }
    const ScreenConfig screen = benchScreen(width, height);
    GLFWwindow* window = benchWindow(screen, "Orvalith cut benchmark");

    std::vector<SceneLog> logs;
    ShowPlayer player = startShow(screen, kShow, 10);
    double previousPresent = glfwGetTime();
    for (;;) {
        const int32_t before = player.counter;
        if (!stepShow(player, window)) break;
        if (player.counter != before) {
            logs.push_back({});
            logs.back().stepStart = previousPresent;
            logs.back().clockStart = player.start;
        }
        glfwSwapBuffers(window);
        glfwPollEvents();
        previousPresent = glfwGetTime();
        logs.back().presents.push_back(previousPresent);
    }
    glfwDestroyWindow(window);

    std::printf("%dx%d, %s shader cache%s\n", width, height,
                std::getenv("MESA_SHADER_CACHE_DISABLE") ? "no" : "Mesa's",
                shortLength > 0 ? (", scenes cut to " + std::to_string(shortLength) + " s").c_str() : "");
    std::printf("%-15s %9s %9s %9s %12s %9s %7s\n", "scene", "set-up", "1st draw", "cut", "1st-second", "median",
                "frames");
    double worstCut = 0, worstFirstSecond = 0, worstRatio = 0;
    for (size_t k = 0; k < logs.size(); ++k) {
        const SceneLog& log = logs[k];
        if (log.presents.empty()) continue;
        const double cut = log.presents[0] - log.stepStart;
        double longest = cut;
        std::vector<double> intervals;
        for (size_t i = 1; i < log.presents.size(); ++i) {
            const double interval = log.presents[i] - log.presents[i - 1];
            intervals.push_back(interval);
            if (log.presents[i] - log.clockStart <= 1.0) longest = std::max(longest, interval);
        }
        const double med = median(intervals);
        worstCut = std::max(worstCut, cut);
        worstFirstSecond = std::max(worstFirstSecond, longest);
        if (med > 0) worstRatio = std::max(worstRatio, longest / med);
        std::printf("%-15s %7.0f ms %6.0f ms %6.0f ms %9.0f ms %6.1f ms %7zu\n", scenes[k].name,
                    (log.clockStart - log.stepStart) * 1000, (log.presents[0] - log.clockStart) * 1000,
                    cut * 1000, longest * 1000, med * 1000, log.presents.size());
    }
    std::printf("longest interval at a cut: %.0f ms; in a first second: %.0f ms (%.1f x that scene's median)\n",
                worstCut * 1000, worstFirstSecond * 1000, worstRatio);
    return 0;
}
