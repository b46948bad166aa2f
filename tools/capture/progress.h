// Progress of a capture on standard error: a live bar (frames done of total,
// frames per second, time left) when standard error is a terminal, else a
// whole line every few per cent, for logs and nohup. Time left follows the
// expected cost of the frames still to come when a measured sample gave one
// (scenes differ several times over in cost), else the average so far.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

struct Progress {
    long total = 0;
    long done = 0;
    bool live = false;
    std::FILE* stream = stderr;
    // Seconds the first k frames are expected to take, k = 0 .. total; empty
    // when nothing was measured.
    std::vector<double> expected;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    bool drawn = false;
    int linesPrinted = 0;  // steps of `lineStepPercent` per cent printed as lines
};

// Per cent of the frames between two progress lines off a terminal.
constexpr int lineStepPercent = 5;

Progress startProgress(long total, bool live, std::FILE* stream = stderr, std::vector<double> expected = {});
// Redraws the bar at most ten times a second, and always for the last frame;
// off a terminal, prints a line whenever another lineStepPercent per cent is done.
void advanceProgress(Progress& progress, long done);
// Clears the bar and prints `summary` and a line break.
void finishProgress(Progress& progress, const std::string& summary);
double elapsedSeconds(const Progress& progress);

// Seconds still to go once `done` of `total` frames took `elapsed` seconds.
// With `expected` (see Progress), the frames still to come are weighed by
// their expected cost, scaled by how the run has kept to that expectation
// so far; negative when there is nothing to go on yet.
double secondsLeft(const std::vector<double>& expected, long done, long total, double elapsed);

// One line of the bar, `width` characters of bar between brackets:
// "[#####.....]  120/1000 frames  23.5 fps  0:37 left".
std::string progressLine(long done, long total, double elapsed, double left, int width);
// One line for a log: "35% done: 2474/7069 frames in 10:02, 4.1 fps, about 18:40 left".
std::string progressRecord(long done, long total, double elapsed, double left);
// "0:07", "12:34", "1:02:03".
std::string clockText(double seconds);
// "about 25 min", "about 40 s", "about 1 h 5 min": an estimate, rounded as one.
std::string roughDuration(double seconds);
