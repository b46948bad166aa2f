// File watching for the editor (see watcher.h).
#include "watcher.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace {

// Saves end in a closed write or a rename onto the name; a file that goes
// away (deleted, or renamed off to make room) is a change too, as the scene
// can no longer read it. Plain writes (IN_MODIFY) are not: reading on the
// first of many writes would catch a file half written.
constexpr uint32_t changeEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

// How often the fallback looks at the files.
constexpr double pollSeconds = 0.1;

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool realPath(const std::string& path, std::string& real) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return false;
    real = buffer;
    return true;
}

}  // namespace

FileWatcher::FileWatcher(bool inotify) {
    if (inotify) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FileWatcher::~FileWatcher() {
    if (fd_ >= 0) close(fd_);
}

FileWatcher::Stamp FileWatcher::stampOf(const std::string& path) {
    Stamp s;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.size = static_cast<long long>(st.st_size);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    return s;
}

void FileWatcher::addDirectoryWatch(const std::string& directory) {
    for (const auto& d : directories_)
        if (d.second == directory) return;
    const int wd = inotify_add_watch(fd_, directory.c_str(), changeEvents);
    if (wd >= 0) directories_[wd] = directory;
}

void FileWatcher::watch(const std::vector<std::string>& paths) {
    byRealName_.clear();
    stamps_.clear();
    if (fd_ >= 0) {
        for (const auto& d : directories_) inotify_rm_watch(fd_, d.first);
        directories_.clear();
        // Events of the old set still queued are of no interest any more.
        std::vector<std::string> stale;
        poll(stale);
    }
    for (const std::string& path : paths) {
        stamps_[path] = stampOf(path);
        if (fd_ < 0) continue;
        // The name in its directory as a person sees it (the links of the
        // run directory resolved), and, when that is a link itself, the
        // file it leads to: a save may replace either.
        std::string directory;
        if (realPath(directoryOf(path), directory)) {
            addDirectoryWatch(directory);
            byRealName_[directory + "/" + baseName(path)] = path;
        }
        std::string real;
        if (realPath(path, real)) {
            addDirectoryWatch(directoryOf(real));
            byRealName_[real] = path;
        }
    }
    lastPoll_ = monotonicSeconds();
}

bool FileWatcher::poll(std::vector<std::string>& changed) {
    std::set<std::string> found;
    if (fd_ >= 0) {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;  // EAGAIN: nothing more queued
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const auto dir = directories_.find(event->wd);
                if (dir == directories_.end() || event->len == 0) continue;
                const auto file = byRealName_.find(dir->second + "/" + event->name);
                if (file != byRealName_.end()) found.insert(file->second);
            }
        }
    } else {
        const double now = monotonicSeconds();
        if (now - lastPoll_ >= pollSeconds) {
            lastPoll_ = now;
            for (auto& entry : stamps_) {
                const Stamp s = stampOf(entry.first);
                if (s != entry.second) {
                    entry.second = s;
                    found.insert(entry.first);
                }
            }
        }
    }
    changed.insert(changed.end(), found.begin(), found.end());
    return !found.empty();
}
