// The private run directory (see rundir.h).
#include "rundir.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Where the build copies shader files to the run directory's top: the test
// scenes' own files and the two post shaders they share with the show.
std::vector<std::string> topLevelLinks(const std::string& shaderDir) {
    std::vector<std::string> targets;
    const std::string testScenes = shaderDir + "/testscenes";
    if (DIR* d = opendir(testScenes.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (endsWith(name, ".vert") || endsWith(name, ".frag"))
                targets.push_back(testScenes + "/" + name);
        }
        closedir(d);
    }
    // Linked even while missing, like any other file a scene reads: it is
    // found as soon as it is written.
    targets.push_back(shaderDir + "/post.vert");
    targets.push_back(shaderDir + "/antialias-post.frag");
    return targets;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool makeRunDirectory(const std::string& shaderDir, const std::string& mediaDir, std::string& path,
                      std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalith-edit-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a run directory " + pattern + ": " + std::strerror(errno);
        return false;
    }
    path = pattern;
    std::vector<std::pair<std::string, std::string>> links = {{shaderDir, "shaders"}, {mediaDir, "media"}};
    for (const std::string& target : topLevelLinks(shaderDir)) links.push_back({target, baseName(target)});
    for (const auto& link : links) {
        const std::string name = path + "/" + link.second;
        // A name that comes twice keeps its first link.
        if (symlink(link.first.c_str(), name.c_str()) != 0 && errno != EEXIST) {
            error = "cannot link " + name + " to " + link.first + ": " + std::strerror(errno);
            removeRunDirectory(path.c_str());
            return false;
        }
    }
    return true;
}

void removeRunDirectory(const char* path) {
    if (!path || !*path) return;
    DIR* d = opendir(path);
    if (d) {
        char name[PATH_MAX];
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const size_t a = std::strlen(path), b = std::strlen(e->d_name);
            if (a + 1 + b + 1 > sizeof name) continue;
            std::memcpy(name, path, a);
            name[a] = '/';
            std::memcpy(name + a + 1, e->d_name, b + 1);
            // unlink removes a link itself, never what it points to.
            unlink(name);
        }
        closedir(d);
    }
    rmdir(path);
}
