// What the capture tool tests stand on: a run directory in which every scene
// finds stand-in shaders, meshes and a short soundtrack, a way to run the tool
// there, and readers for what it writes. The stand-in content lives here only;
// the tests themselves do not depend on what the pictures show.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A fresh, empty directory under /tmp.
std::string makeTemporaryDirectory(const char* tag);
void removeTree(const std::string& path);
std::set<std::string> directoryEntries(const std::string& path);

// A fresh run directory: shaders/ and the test scenes' top-level shaders from
// the fixture set, every mesh a flat square, no textures (the scenes report
// them missing and play on), and media/orvalith.wav of `musicSeconds`.
std::string makeFixtureRunDirectory(double musicSeconds = 17.0);

// A mono 16-bit WAV of a quiet tone.
void writeTestWav(const std::string& path, double seconds, int rate = 8000);

struct ToolResult {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // standard output and standard error together
};

// Runs orvalith-capture in `directory` with extra environment settings
// ("NAME=value"). `onStart`, when given, is called with the child's pid.
ToolResult runCapture(const std::vector<std::string>& args, const std::string& directory,
                      const std::vector<std::string>& environment = {}, void (*onStart)(int pid) = nullptr);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// False when the file is missing or no PNG.
bool loadPicture(const std::string& path, Picture& picture);
bool isOneFlatColour(const Picture& picture);

// Standard output of a shell command (for ffprobe).
std::string commandOutput(const std::string& command);
