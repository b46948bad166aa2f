// Temporary-then-rename outputs. The temporary name is hidden, carries the
// process id, and lives in the target's own directory so that the final
// rename never crosses a file system.
#include "output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Builds a sibling name: with pid 4711, "out/show.mp4" becomes "out/.show.mp4.partial-4711". The
// same path gives the same name throughout one process, so two reservations of one target collide.
std::string temporaryName(const std::string& path) {
    // Trailing slashes go first: "frames/" would otherwise give an empty base name and put the
    // temporary inside the target directory instead of beside it.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    return dir + "." + base + ".partial-" + std::to_string(getpid());
}

// Reads errno, so it has to run straight after the failing call, before another call can change
// it.
std::string reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// write() may accept only part of the data, so the loop goes on from `done`. An interrupted call
// is retried; an empty buffer succeeds without writing.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// `flags` decides whether the file may be created: writeWhole passes only O_TRUNC and so needs the
// file made by reserveOutput, while writeIntoDirectory adds O_CREAT for each new frame.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, int flags, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        error = reason("cannot write", path);
        return false;
    }
    const bool ok = writeAll(fd, bytes);
    const int saved = errno;
    if (close(fd) != 0 || !ok) {
        if (ok) errno = saved;
        error = reason("cannot write", path);
        return false;
    }
    return true;
}

// Temporaries not yet committed or discarded, for removePendingOutputs.
// Never freed: it must outlive every other static.
std::vector<std::string>& pendingTemporaries() {
    static auto* list = new std::vector<std::string>();
    return *list;
}

// Handles both kinds of temporary: if opendir fails, the path is taken for a plain file. Only one
// level is emptied, which is enough because frames are written directly into the directory.
void removeTemporary(const std::string& path) {
    // The directory is ours alone (its name carries our pid): empty it whole.
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((path + "/" + e->d_name).c_str());
        }
        closedir(d);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void track(const std::string& temporary) { pendingTemporaries().push_back(temporary); }

// A name that is not in the list is ignored.
void untrack(const std::string& temporary) {
    auto& list = pendingTemporaries();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == temporary) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// A directory that cannot be opened counts as not empty, so reserveDirectory refuses it.
bool isEmptyDirectory(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(d);
    return empty;
}

}  // namespace

bool reserveOutput(const std::string& path, PendingFile& file, std::string& error) {
    struct stat st;
    // A file cannot be renamed onto a directory, so this is refused now rather than at commit. An
    // existing regular file passes and stays untouched until commitOutput replaces it.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": it is a directory";
        return false;
    }
    file.path = path;
    file.temporary = temporaryName(path);
    // O_EXCL makes an existing file of that name an error instead of reusing it.
    const int fd = open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = reason("cannot write", path);
        // With the name cleared, a later discardOutput cannot delete a file that this call did not
        // create.
        file.temporary.clear();
        return false;
    }
    close(fd);
    track(file.temporary);
    return true;
}

bool writeWhole(const PendingFile& file, const std::vector<uint8_t>& bytes, std::string& error) {
    return writeFile(file.temporary, bytes, O_TRUNC, error);
}

bool commitOutput(PendingFile& file, std::string& error) {
    // On failure the temporary stays on disk and in the pending list, so the caller can still
    // discard it.
    if (std::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
        error = reason("cannot write", file.path);
        return false;
    }
    untrack(file.temporary);
    file.temporary.clear();
    return true;
}

void discardOutput(PendingFile& file) {
    if (!file.temporary.empty()) {
        unlink(file.temporary.c_str());
        untrack(file.temporary);
    }
    file.temporary.clear();
}

bool reserveDirectory(const std::string& path, PendingDirectory& dir, std::string& error) {
    struct stat st;
    // A missing target passes, and so does an empty directory, which commitDirectory can rename
    // over.
    if (stat(path.c_str(), &st) == 0 && !(S_ISDIR(st.st_mode) && isEmptyDirectory(path))) {
        error = "cannot write frames into " + path + ": it exists and is not an empty directory";
        return false;
    }
    dir.path = path;
    dir.temporary = temporaryName(path);
    if (mkdir(dir.temporary.c_str(), 0755) != 0) {
        error = reason("cannot write frames into", path);
        dir.temporary.clear();
        return false;
    }
    track(dir.temporary);
    return true;
}

bool writeIntoDirectory(PendingDirectory& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                        std::string& error) {
    return writeFile(dir.temporary + "/" + name, bytes, O_CREAT | O_TRUNC, error);
}

bool commitDirectory(PendingDirectory& dir, std::string& error) {
    // rename() replaces an empty directory, and only an empty one.
    if (std::rename(dir.temporary.c_str(), dir.path.c_str()) != 0) {
        error = reason("cannot write frames into", dir.path);
        return false;
    }
    // The temporary name no longer exists after the rename, so it leaves the list that
    // removePendingOutputs works through.
    untrack(dir.temporary);
    dir.temporary.clear();
    return true;
}

void discardDirectory(PendingDirectory& dir) {
    if (dir.temporary.empty()) return;
    removeTemporary(dir.temporary);
    untrack(dir.temporary);
    dir.temporary.clear();
}

// Six digits keep names in frame order up to 999999; larger numbers simply grow wider and still
// fit the buffer.
std::string frameFileName(long frame) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return name;
}

void removePendingOutputs() {
    // removeTemporary leaves the list alone, which keeps this iteration valid; clearing comes
    // afterwards, so a second call does nothing.
    for (const std::string& path : pendingTemporaries()) removeTemporary(path);
    pendingTemporaries().clear();
}
