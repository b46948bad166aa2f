// Title and status line texts (see status.h).
#include "status.h"

#include <algorithm>
#include <cstdio>

std::string titleText(const StatusView& v) {
    char text[256];
    // Text past 255 characters is cut off, so a very long scene name costs the loop and
    // broken-shader notes at the end first.
    std::snprintf(text, sizeof text, "Orvalith edit | %s %.2f s | show %.2f s | %s | %.1f ms%s%s",
                  v.scene.c_str(), static_cast<double>(v.sceneTime), v.showTime,
                  v.paused ? "paused" : "playing", v.frameMs, v.loop ? " | loop" : "",
                  v.broken ? " | SHADER BROKEN (see the terminal)" : "");
    return text;
}

std::string statusLine(long number, const std::string& events, const StatusView& v) {
    char text[512];
    int n = std::snprintf(text, sizeof text,
                          "status n=%ld event=%s scene=%s scene_time=%.9g show_time=%.6f state=%s loop=%s "
                          "shader=%s frame_ms=%.1f",
                          number, events.c_str(), v.scene.c_str(), static_cast<double>(v.sceneTime),
                          v.showTime, v.paused ? "paused" : "playing", v.loop ? "on" : "off",
                          v.broken ? "broken" : "ok", v.frameMs);
    // snprintf returns the length the full text needed, not what fitted, so n is capped: 600 keeps
    // the first 511 characters, and a negative n (an error) gives an empty line.
    std::string line(text, n > 0 ? static_cast<size_t>(std::min<int>(n, sizeof text - 1)) : 0);
    if (v.reloadMs >= 0) {
        // The buffer can be reused because line already holds its own copy of the first part.
        std::snprintf(text, sizeof text, " reload_ms=%.1f", v.reloadMs);
        line += text;
    }
    return line;
}
