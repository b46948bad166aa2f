// Command line of orvalith-edit: which scene and time to open, the window,
// where the shader files are read and watched, and how playing starts.
// Parsing is GL-free; the time is checked against the scenes' lengths once
// the scenes are known.
#pragma once
#include <string>
#include <vector>

struct EditOptions {
    bool help = false;
    // Empty: the whole show, and `time` is show time; else scene time.
    std::string sceneName;
    bool hasTime = false;
    double time = 0;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Empty: the default (the repository's shaders/, else the run directory's).
    std::string shaders;
    bool loop = false;
    bool mute = false;
    bool paused = false;
    // Where P writes the frame on screen; empty: a name made of scene and time.
    std::string still;
};

struct ParsedEditOptions {
    EditOptions options;
    // Empty when the command line is usable; else the line to print.
    std::string error;
};

ParsedEditOptions parseEditOptions(const std::vector<std::string>& args);

// `defaultShaders` is the directory used without --shaders.
std::string editHelpText(const std::string& defaultShaders);
