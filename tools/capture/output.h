// Output files that appear whole or not at all: everything is written under a
// temporary name beside its final place and renamed into it once complete, so
// a failed or interrupted capture leaves nothing half-written behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A file being written: `temporary` exists (empty) from reserveOutput on.
struct PendingFile {
    std::string path;
    std::string temporary;
};

// Creates the temporary file, which proves the place is writable. False, with
// a message, when it cannot be created.
bool reserveOutput(const std::string& path, PendingFile& file, std::string& error);
bool writeWhole(const PendingFile& file, const std::vector<uint8_t>& bytes, std::string& error);
// Renames the temporary file onto the final name.
bool commitOutput(PendingFile& file, std::string& error);
// Removes the temporary file; harmless when there is none.
void discardOutput(PendingFile& file);

// A directory of numbered frames, filled under a temporary name.
struct PendingDirectory {
    std::string path;
    std::string temporary;
};

// Refuses a target that exists and is not an empty directory.
bool reserveDirectory(const std::string& path, PendingDirectory& dir, std::string& error);
bool writeIntoDirectory(PendingDirectory& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                        std::string& error);
bool commitDirectory(PendingDirectory& dir, std::string& error);
void discardDirectory(PendingDirectory& dir);

// Removes every temporary file and directory not yet committed or discarded:
// for ends that skip the normal clean-up (exit() inside a library, as Xlib
// does when the display goes away).
void removePendingOutputs();

// "frame-000042.png".
std::string frameFileName(long frame);
