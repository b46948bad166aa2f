// The capture's progress display. The rate and estimate come from the
// average over the whole run so far: frames of different scenes cost very
// different amounts, so a short window would jump about.
#include "progress.h"

#include <cmath>

Progress startProgress(long total, bool live, std::FILE* stream) {
    Progress p;
    p.total = total;
    p.live = live;
    p.stream = stream;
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

std::string progressLine(long done, long total, double elapsed, int width) {
    if (total < 1) total = 1;
    if (done < 0) done = 0;
    if (done > total) done = total;
    const int filled = static_cast<int>(static_cast<double>(done) * width / total);
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '.') + "]";
    char text[128];
    if (done > 0 && elapsed > 0) {
        const double rate = done / elapsed;
        const double left = (total - done) / rate;
        std::snprintf(text, sizeof text, " %ld/%ld frames  %.1f fps  %s left", done, total, rate,
                      clockText(left).c_str());
    } else {
        std::snprintf(text, sizeof text, " %ld/%ld frames  -- fps  --:-- left", done, total);
    }
    return line + text;
}

void advanceProgress(Progress& p, long done) {
    p.done = done;
    if (!p.live) return;
    const auto now = std::chrono::steady_clock::now();
    if (p.drawn && done < p.total && now - p.lastDrawn < std::chrono::milliseconds(100)) return;
    p.lastDrawn = now;
    p.drawn = true;
    std::fprintf(p.stream, "\r%s\033[K", progressLine(done, p.total, elapsedSeconds(p), 30).c_str());
    std::fflush(p.stream);
}

void finishProgress(Progress& p, const std::string& summary) {
    if (p.live && p.drawn) std::fputs("\r\033[K", p.stream);
    std::fprintf(p.stream, "%s\n", summary.c_str());
    std::fflush(p.stream);
}
