// Scratch directories and fixture meshes for the scene and show tests.
#include "scene_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

// Gives tests fixture files on disk and a current directory to find them in. A test makes a unique
// directory under /tmp, writes files into it and then holds a WorkingDirectory while code opens
// them by relative path. Failures to create, write or enter throw std::runtime_error.
std::string makeScratchDir() {
    char pattern[] = "/tmp/orvalith-scene-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot create a scratch directory");
    return pattern;
}

void writeFile(const std::string& dir, const std::string& relativePath, const std::string& text) {
    std::string path = dir;
    size_t start = 0;
    // Makes each parent in turn: "a/b/c.txt" creates a, then a/b. The mkdir result is ignored
    // because a parent may already exist; if one is really absent, opening the file fails and the
    // check below throws.
    for (size_t slash; (slash = relativePath.find('/', start)) != std::string::npos; start = slash + 1) {
        path += "/" + relativePath.substr(start, slash - start);
        mkdir(path.c_str(), 0755);
    }
    std::ofstream out(dir + "/" + relativePath, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + relativePath);
}

std::string objText(const std::vector<int>& facesPerObject) {
    std::string text = "# fixture\n";
    // Runs on across objects, since OBJ indices count from 1 through the whole file.
    int vertex = 0;
    for (size_t object = 0; object < facesPerObject.size(); ++object) {
        text += "o part" + std::to_string(object + 1) + "\n";
        for (int face = 0; face < facesPerObject[object]; ++face) {
            const float x = static_cast<float>(face);
            // Clockwise seen from +z.
            text += "v " + std::to_string(x) + " 0 0\n";
            text += "v " + std::to_string(x) + " 1 0\n";
            text += "v " + std::to_string(x + 1) + " 0 0\n";
            text += "vt 0 0\nvt 0 1\nvt 1 0\nvn 0 0 1\n";
            const int a = vertex + 1, b = vertex + 2, c = vertex + 3;
            // Each face adds three positions and texture coordinates but one normal: at vertex 3
            // this gives 4/4/2 5/5/2 6/6/2.
            text += "f " + std::to_string(a) + "/" + std::to_string(a) + "/" +
                    std::to_string(vertex / 3 + 1) + " " + std::to_string(b) + "/" + std::to_string(b) + "/" +
                    std::to_string(vertex / 3 + 1) + " " + std::to_string(c) + "/" + std::to_string(c) + "/" +
                    std::to_string(vertex / 3 + 1) + "\n";
            vertex += 3;
        }
    }
    return text;
}

WorkingDirectory::WorkingDirectory(const std::string& dir) {
    char buffer[4096];
    // If getcwd fails, previous stays empty and the destructor does not change directory.
    if (getcwd(buffer, sizeof buffer)) previous = buffer;
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

WorkingDirectory::~WorkingDirectory() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
        // Nothing sensible is left to do in a destructor.
    }
}
