// ffmpeg driver. The audio is cut with -t to the exact length of the video:
// the music runs on past the show's last frame, so -shortest would depend on
// ffmpeg's buffering instead of on the frame count.
#include "encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds the ffmpeg command line, looks programs up on PATH, and runs the encoder as a child
// process fed through a pipe. startSink stores the child's pid and the pipe's write end in a
// FrameSink, writeToSink pushes frame bytes into it, and either finishSink or abortSink ends the
// run. Both of these close the pipe, reap the child and reset the fields to -1, so a repeated call
// does nothing. Failures come back as false with a message in error.
extern char** environ;

namespace {

// Fixed notation with six decimals, never an exponent: 1.5 gives "1.500000".
std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

bool isExecutableFile(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because directories usually carry execute permission too.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Order carries meaning here: ffmpeg applies options to the next input or output named after them.
// Thus -ss seeks in the music only, and the last -t limits the output.
std::vector<std::string> ffmpegArguments(const VideoSettings& s) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    return {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y",
            // Picture: raw frames on standard input, one every 1/fps, rows
            // bottom first as OpenGL reads them.
            "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size, "-framerate", std::to_string(s.fps), "-i",
            "pipe:0",
            // Sound: the music from the first frame's show time on.
            "-ss", decimal(s.musicStart), "-i", s.music,
            "-map", "0:v:0", "-map", "1:a:0", "-vf", "vflip",
            "-c:v", "libx264", "-preset", s.preset, "-crf", std::to_string(s.crf), "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "192k",
            "-t", decimal(s.length), "-movflags", "+faststart", "-f", "mp4", s.output};
}

bool findProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return isExecutableFile(program);
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // The bound is inclusive so that an empty last entry still counts. For "/a:" begin reaches 3,
    // the size, and the empty entry is searched as the current directory.
    while (begin <= rest.size()) {
        size_t end = rest.find(':', begin);
        if (end == std::string::npos) end = rest.size();
        const std::string dir = end > begin ? rest.substr(begin, end - begin) : ".";
        if (isExecutableFile(dir + "/" + program)) return true;
        begin = end + 1;
    }
    return false;
}

bool startSink(const std::vector<std::string>& argv, FrameSink& sink, std::string& error) {
    int fds[2];
    // Close-on-exec keeps the write end out of the child; if the child held a copy, it would never
    // see end of file on its own input.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto 0 clears close-on-exec there; both pipe ends themselves close.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);

    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the spawn call; the const_cast only
    // satisfies its signature.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its read end so that the child's exit leaves no reader and later writes
    // fail instead of blocking on a full pipe.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        // posix_spawnp returns the error number itself, so rc is used here and not errno.
        error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    sink.pid = pid;
    sink.input = fds[1];
    return true;
}

bool writeToSink(FrameSink& sink, const uint8_t* bytes, size_t size, std::string& error) {
    size_t done = 0;
    while (done < size) {
        // A pipe may accept only part of a frame, so the loop resumes after the bytes already
        // taken.
        const ssize_t n = write(sink.input, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // EPIPE is seen here only if SIGPIPE does not end the process first, as its default
            // action would.
            error = errno == EPIPE ? "the encoder stopped reading frames" : std::string("cannot feed the encoder: ") +
                                                                                  std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait, which is then retried; -1 marks a real failure, as
        // finishSink's status >= 0 tests expect.
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

bool finishSink(FrameSink& sink, std::string& error) {
    // Closing comes before waiting: end of file tells the encoder to complete its output, and
    // waiting first could block forever.
    if (sink.input >= 0) close(sink.input);
    sink.input = -1;
    if (sink.pid < 0) return true;
    const int status = waitFor(sink.pid);
    sink.pid = -1;
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (status >= 0 && WIFEXITED(status))
        error = "the encoder failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    else if (status >= 0 && WIFSIGNALED(status))
        error = "the encoder was stopped by signal " + std::to_string(WTERMSIG(status));
    else
        error = "lost track of the encoder";
    return false;
}

void abortSink(FrameSink& sink) {
    if (sink.input >= 0) close(sink.input);
    sink.input = -1;
    // This guard also protects the kill below, since a pid of -1 would signal every process the
    // user may signal.
    if (sink.pid < 0) return;
    kill(sink.pid, SIGTERM);
    waitFor(sink.pid);
    sink.pid = -1;
}
