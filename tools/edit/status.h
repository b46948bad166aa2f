// What the editor tells about itself: the window title, and the status line
// on standard error, one line of `key=value` words that a person can read and
// a test can take apart with sed:
//
//   status n=7 event=seek scene=raymarchedCogs scene_time=9.05000019
//     show_time=46.650000 state=paused loop=off shader=ok frame_ms=41.2
//
// (on one line). `n` counts the lines, so a test can wait for the line that
// follows its key; `event` says why the line was written (start, seek, step,
// pause, resume, scene, wrap, end, loop, reload, broken, still, tick).
// scene_time is the float the frame was drawn at, written so that it reads
// back as exactly that float; show_time is exact to the microsecond.
#pragma once
#include <string>

struct StatusView {
    std::string scene;
    float sceneTime = 0;
    double showTime = 0;
    bool paused = false;
    bool loop = false;
    bool broken = false;
    double frameMs = 0;
    double reloadMs = -1;  // negative: no reload in this line
};

std::string titleText(const StatusView& v);
std::string statusLine(long number, const std::string& events, const StatusView& v);
