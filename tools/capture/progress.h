// Progress of a capture on standard error: a live bar (frames done of total,
// frames per second, time left) when standard error is a terminal, else
// silence until one summary line at the end.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

struct Progress {
    long total = 0;
    long done = 0;
    bool live = false;
    std::FILE* stream = stderr;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    bool drawn = false;
};

Progress startProgress(long total, bool live, std::FILE* stream = stderr);
// Redraws the bar at most ten times a second, and always for the last frame.
void advanceProgress(Progress& progress, long done);
// Clears the bar and prints `summary` and a line break.
void finishProgress(Progress& progress, const std::string& summary);
double elapsedSeconds(const Progress& progress);

// One line of the bar, `width` characters of bar between brackets:
// "[#####.....]  120/1000 frames  23.5 fps  0:37 left".
std::string progressLine(long done, long total, double elapsedSeconds, int width);
// "0:07", "12:34", "1:02:03".
std::string clockText(double seconds);
