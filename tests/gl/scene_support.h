// Helpers shared by the scene and show tests: a scratch run directory, and
// small OBJ files with a chosen number of objects and faces.
#pragma once
#include <string>
#include <vector>

// A fresh empty directory under /tmp.
std::string makeScratchDir();

// Writes `text` to dir/relativePath, creating folders on the way.
void writeFile(const std::string& dir, const std::string& relativePath, const std::string& text);

// An OBJ with one "o" line per entry of `facesPerObject`, each object holding
// that many clockwise triangles with positions, texture coordinates and
// normals.
std::string objText(const std::vector<int>& facesPerObject);

// Changes the working directory for the lifetime of the value.
struct WorkingDirectory {
    explicit WorkingDirectory(const std::string& dir);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    std::string previous;
};
