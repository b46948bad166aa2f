// The editor's status line is read back by scripts: its scene time must give
// back the very float the frame was drawn at, so that the capture tool can be
// asked for the same frame, and its words must stay where sed finds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "status.h"

namespace {

std::string field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "<missing>";
    const size_t start = at + key.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

TEST(StatusLine, SceneTimeReadsBackAsTheDrawnFloat) {
    // Times reached by frames and seconds, and floats next to them.
    for (float t : {0.0f, 9.05f, 1.0f / 60.0f, 62.999996f, 22.5f, std::nextafter(9.05f, 10.0f), 141999.98f}) {
        StatusView v;
        v.scene = "raymarchedCogs";
        v.sceneTime = t;
        const std::string text = field(statusLine(1, "step", v), "scene_time");
        EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), t) << text;
    }
}

TEST(StatusLine, WordsForScripts) {
    StatusView v;
    v.scene = "trees";
    v.sceneTime = 3.0f;
    v.showTime = 152.1;
    v.paused = true;
    v.loop = true;
    v.broken = true;
    v.frameMs = 12.34;
    v.reloadMs = 250.0;
    const std::string line = statusLine(42, "reload,still", v);
    EXPECT_EQ(line.rfind("status n=42 ", 0), 0u) << line;
    EXPECT_EQ(field(line, "event"), "reload,still");
    EXPECT_EQ(field(line, "scene"), "trees");
    EXPECT_EQ(field(line, "show_time"), "152.100000");
    EXPECT_EQ(field(line, "state"), "paused");
    EXPECT_EQ(field(line, "loop"), "on");
    EXPECT_EQ(field(line, "shader"), "broken");
    EXPECT_EQ(field(line, "frame_ms"), "12.3");
    EXPECT_EQ(field(line, "reload_ms"), "250.0");
    v.reloadMs = -1;
    EXPECT_EQ(field(statusLine(43, "tick", v), "reload_ms"), "<missing>");
    EXPECT_EQ(titleText(v),
              "Orvalith edit | trees 3.00 s | show 152.10 s | paused | 12.3 ms | loop | SHADER BROKEN "
              "(see the terminal)");
}

}  // namespace
