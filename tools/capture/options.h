// Command line of orvalith-capture: what to render (the show, a range of it,
// one scene, one still or the contact sheet), at which size and rate, and
// where to. Parsing is GL-free; only checks that need a scene's duration wait
// until the scene has been built.
#pragma once
#include <string>
#include <vector>

#include "driver/show.h"

enum class CaptureMode { Help, Video, Frames, Still, Sheet };

struct CaptureOptions {
    CaptureMode mode = CaptureMode::Help;
    int width = 1280;
    int height = 720;
    int fps = 60;
    // The video file, the frames directory, the still or the sheet.
    std::string output;
    // Empty: the whole show (or the part between `from` and `to`).
    std::string sceneName;
    bool hasTime = false;
    double time = 0;
    // Show seconds, or scene seconds together with a scene.
    bool hasFrom = false;
    double from = 0;
    bool hasTo = false;
    double to = 0;
    // Time a sample of every scene first, to say how long the capture will
    // take and to weigh the time left by scene.
    bool estimate = false;
};

struct ParsedOptions {
    CaptureOptions options;
    // Empty when the command line is usable; else the line to print.
    std::string error;
};

ParsedOptions parseCaptureOptions(const std::vector<std::string>& args);

// The option values both tools read, shared with orvalith-edit. A count is a
// whole decimal number of at most nine digits, no sign or spaces; seconds are
// a finite decimal number (strtod's hexadecimal form refused). False leaves
// `value` as it was.
bool parseCount(const std::string& text, long& value);
bool parseSeconds(const std::string& text, double& value);
// "WIDTHxHEIGHT", each side from 1 to 8192 pixels. Returns the one-line
// message for a malformed or out-of-range size (width and height are then
// left as they were), or an empty text.
std::string readSize(const std::string& text, int& width, int& height);

// One word of a command line read as an option, as both tools read them:
// "--name value", "--name=value", or a flag without a value; "--help" and
// "-h" ask for help. `seen` collects the names read so far, so that an
// option given twice is an error. On an error, `error` says what was wrong
// in one line and the rest is empty.
struct OptionWord {
    std::string name, value;
    bool help = false;
    std::string error;
};
// Reads the option at args[i], and its value when it is the next word (i
// then moves onto the value).
OptionWord readOption(const std::vector<std::string>& args, size_t& i, const std::vector<std::string>& valueNames,
                      const std::vector<std::string>& flagNames, std::vector<std::string>& seen);

// Where a named scene is: in the play table (position 0..9) or among the test
// scenes (position -1). A test scene is captured as if it were the only entry
// of a play table, so it starts from the window's initial state with camera 1.
struct SceneChoice {
    const PlayEntry* entry = nullptr;
    int position = -1;
    int cameraNumber = 1;
};

// Null entry when no scene has that name.
SceneChoice findScene(const std::string& name);

// "intro, weights, ..., outro; test scenes: scene1, scene3".
std::string sceneNameList();

// The played scenes' lengths in seconds, in play order, as their factories
// set them: for text printed before any scene is built. A GL test holds the
// two together.
extern const double playedSceneSeconds[10];

// The way from directory `from` to `to` (both absolute): "../scripts/x.sh",
// "scripts/x.sh", "x.sh"; `to` itself when they share nothing but the root.
std::string relativePath(const std::string& from, const std::string& to);

// How to run this tool under Xvfb from the working directory, for messages:
// scripts/with-display.sh beside the sources it was built from, by the path
// that works from here, after a cd into its build directory when here is no
// run directory ("../scripts/with-display.sh ./orvalith-capture", "cd build
// && ../scripts/with-display.sh ./orvalith-capture").
std::string displayCommand();

// `displayCommand` as displayCommand() gives it.
std::string helpText(const std::string& displayCommand);
