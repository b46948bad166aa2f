// The capture's progress display. Without a measured sample, the rate and
// estimate come from the average over the whole run so far: frames of
// different scenes cost very different amounts, so a short window would jump
// about. With one, each frame still to come counts for what its scene cost
// in the sample, and the run's pace against the sample corrects the whole.
#include "progress.h"

#include <algorithm>
#include <cmath>

namespace {

// How much expected work the sample's own figures count for against the
// run's measured pace: a tenth of the whole, at most a minute. Early on the
// sample decides, after a few minutes the run itself.
double sampleWeight(double expectedTotal) { return std::min(60.0, expectedTotal / 10); }

std::string rateText(long done, double elapsed) {
    char text[32];
    if (done > 0 && elapsed > 0) std::snprintf(text, sizeof text, "%.1f fps", done / elapsed);
    else std::snprintf(text, sizeof text, "-- fps");
    return text;
}

}  // namespace

Progress startProgress(long total, bool live, std::FILE* stream, std::vector<double> expected) {
    Progress p;
    p.total = total;
    p.live = live;
    p.stream = stream;
    if (expected.size() == static_cast<size_t>(total) + 1) p.expected = std::move(expected);
    p.start = std::chrono::steady_clock::now();
    p.lastDrawn = p.start;
    return p;
}

double elapsedSeconds(const Progress& p) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
}

std::string clockText(double seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) return "--:--";
    const long s = std::lround(seconds);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string roughDuration(double seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) return "an unknown time";
    char text[48];
    if (seconds < 90) {
        std::snprintf(text, sizeof text, "about %ld s", std::max(10L, std::lround(seconds / 10) * 10));
    } else if (seconds < 3600 - 30) {
        std::snprintf(text, sizeof text, "about %ld min", std::lround(seconds / 60));
    } else {
        const long minutes = std::lround(seconds / 300) * 5;
        if (minutes % 60 == 0) std::snprintf(text, sizeof text, "about %ld h", minutes / 60);
        else std::snprintf(text, sizeof text, "about %ld h %ld min", minutes / 60, minutes % 60);
    }
    return text;
}

double secondsLeft(const std::vector<double>& expected, long done, long total, double elapsed) {
    if (total < 1) return 0;
    done = std::min(std::max(done, 0L), total);
    if (done == total) return 0;
    if (expected.size() != static_cast<size_t>(total) + 1) {
        if (done == 0 || !(elapsed > 0)) return -1;
        return (total - done) * elapsed / done;
    }
    const double toGo = expected[static_cast<size_t>(total)] - expected[static_cast<size_t>(done)];
    const double expectedSoFar = expected[static_cast<size_t>(done)];
    const double prior = sampleWeight(expected[static_cast<size_t>(total)]);
    if (!(expectedSoFar + prior > 0)) return -1;
    const double pace = (std::max(elapsed, 0.0) + prior) / (expectedSoFar + prior);
    return toGo * pace;
}

std::string progressLine(long done, long total, double elapsed, double left, int width) {
    if (total < 1) total = 1;
    if (done < 0) done = 0;
    if (done > total) done = total;
    const int filled = static_cast<int>(static_cast<double>(done) * width / total);
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '.') + "]";
    char text[128];
    std::snprintf(text, sizeof text, " %ld/%ld frames  %s  %s left", done, total, rateText(done, elapsed).c_str(),
                  clockText(left).c_str());
    return line + text;
}

std::string progressRecord(long done, long total, double elapsed, double left) {
    if (total < 1) total = 1;
    done = std::min(std::max(done, 0L), total);
    char text[160];
    std::snprintf(text, sizeof text, "%ld%% done: %ld/%ld frames in %s, %s, %s left",
                  static_cast<long>(done * 100 / total), done, total, clockText(elapsed).c_str(),
                  rateText(done, elapsed).c_str(), left >= 0 ? roughDuration(left).c_str() : "--:--");
    return text;
}

void advanceProgress(Progress& p, long done) {
    p.done = done;
    const double elapsed = elapsedSeconds(p);
    if (!p.live) {
        // Lines for the steps passed, the last one only: a run that jumps
        // several steps at once (a short capture) prints one line.
        const int steps = static_cast<int>(std::min(done, p.total) * 100 / std::max(p.total, 1L)) / lineStepPercent;
        if (steps <= p.linesPrinted || done >= p.total) return;
        p.linesPrinted = steps;
        std::fprintf(p.stream, "orvalith-capture: %s\n",
                     progressRecord(done, p.total, elapsed, secondsLeft(p.expected, done, p.total, elapsed)).c_str());
        std::fflush(p.stream);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (p.drawn && done < p.total && now - p.lastDrawn < std::chrono::milliseconds(100)) return;
    p.lastDrawn = now;
    p.drawn = true;
    std::fprintf(p.stream, "\r%s\033[K",
                 progressLine(done, p.total, elapsed, secondsLeft(p.expected, done, p.total, elapsed), 30).c_str());
    std::fflush(p.stream);
}

void finishProgress(Progress& p, const std::string& summary) {
    if (p.live && p.drawn) std::fputs("\r\033[K", p.stream);
    std::fprintf(p.stream, "%s\n", summary.c_str());
    std::fflush(p.stream);
}
