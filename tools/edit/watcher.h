// Tells when one of a set of files changes on disk: the files the current
// scene read. Watching is by inotify on the files' directories, so every way
// of saving is seen (written in place, or written beside and renamed over the
// old file, as many editors do); where inotify cannot be had, by a cheap
// poll of the files' modification times, sizes and inodes.
//
// Paths are given as the program opened them (relative to the working
// directory, through its links) and reported back the same way.
#pragma once
#include <map>
#include <string>
#include <vector>

class FileWatcher {
public:
    // `inotify` false: poll even where inotify works (for tests).
    explicit FileWatcher(bool inotify = true);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // False when inotify is not available and the watcher polls instead.
    bool usesInotify() const { return fd_ >= 0; }

    // Replaces the set of watched files. Missing files are watched as well:
    // their appearance is a change.
    void watch(const std::vector<std::string>& paths);

    // Never blocks. Adds the watched files that changed since the last call
    // to `changed` (each once) and says whether there were any.
    bool poll(std::vector<std::string>& changed);

private:
    struct Stamp {
        bool exists = false;
        long long mtimeNs = 0;
        long long size = 0;
        unsigned long long inode = 0;
        bool operator!=(const Stamp& o) const {
            return exists != o.exists || mtimeNs != o.mtimeNs || size != o.size || inode != o.inode;
        }
    };
    static Stamp stampOf(const std::string& path);
    void addDirectoryWatch(const std::string& directory);

    int fd_ = -1;
    std::map<int, std::string> directories_;         // watch descriptor -> real directory
    std::map<std::string, std::string> byRealName_;  // directory/name on disk -> path as given
    std::map<std::string, Stamp> stamps_;            // path as given -> last stamp (polling)
    double lastPoll_ = 0;
};
