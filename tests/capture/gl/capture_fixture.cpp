// Capture test fixtures (see capture_fixture.h).
#include "capture_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// Builds a throwaway run directory by copying a handful of fixture files under the many names the
// scenes ask for, starts the capture tool in it as a child process, and turns the results into
// values a test can compare. Setup steps that cannot create a directory or copy a file abort the
// whole test process, while the readers report failure through an empty or false result. A test
// makes the directory first, passes it to the run, reads what was written there, and removes the
// tree last.
const std::string fixtures = CAPTURE_FIXTURES_DIR;

// Scene stems as the factories name their files.
const char* const playedStems[] = {"intro",         "weights", "escapement", "raymarchedCogs", "trippyCogs",
                                   "movementScene", "cuckoo",  "trees",      "clockface",      "outro"};
const char* const meshes[] = {"pendulum.obj", "clock.obj", "movement.obj", "hourhand.obj", "minutehand.obj",
                              "cube.obj"};

// The streams are tested after the copy, so a file that would not open and a write that failed
// both end here. An empty source aborts too, because inserting no characters sets the output
// stream's fail bit.
void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    if (!in || !out) {
        std::fprintf(stderr, "capture fixture: cannot copy %s to %s\n", from.c_str(), to.c_str());
        std::abort();
    }
}

void put16(std::ofstream& out, uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
// WAV numbers are little-endian, so the low half goes first: 8000, or 0x1F40, is written as 40 1F
// 00 00.
void put32(std::ofstream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string makeTemporaryDirectory(const char* tag) {
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which then
    // holds the real path.
    std::string pattern = std::string("/tmp/") + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

void removeTree(const std::string& path) {
    // The prefix must match at position 0; any other path is left alone without a message.
    if (path.rfind("/tmp/", 0) == 0) std::system(("rm -rf '" + path + "'").c_str());
}

std::set<std::string> directoryEntries(const std::string& path) {
    std::set<std::string> names;
    // A directory that cannot be opened gives the same empty set as an empty one.
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

void writeTestWav(const std::string& path, double seconds, int rate) {
    const auto samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // 36 is the count of header bytes after this field. One second at 8000 Hz has 8000 samples, so
    // 16000 data bytes and 16036 here.
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

std::string makeFixtureRunDirectory(double musicSeconds) {
    const std::string dir = makeTemporaryDirectory("capture-run");
    mkdir((dir + "/shaders").c_str(), 0755);
    mkdir((dir + "/media").c_str(), 0755);
    for (const char* stem : playedStems) {
        copyFile(fixtures + "/scene.vert", dir + "/shaders/" + stem + ".vert");
        copyFile(fixtures + "/scene.frag", dir + "/shaders/" + stem + ".frag");
    }
    copyFile(fixtures + "/post.vert", dir + "/shaders/post.vert");
    for (const char* post : {"antialias-post.frag", "intro.post.frag", "movementScene.post.frag"})
        copyFile(fixtures + "/post.frag", dir + "/shaders/" + post);
    // The test scenes look for their shaders at the top of the run directory.
    for (const char* stem : {"scene1", "scene3"}) {
        copyFile(fixtures + "/scene.vert", dir + "/" + stem + ".vert");
        copyFile(fixtures + "/scene.frag", dir + "/" + stem + ".frag");
    }
    copyFile(fixtures + "/post.vert", dir + "/post.vert");
    copyFile(fixtures + "/post.frag", dir + "/antialias-post.frag");
    for (const char* mesh : meshes) copyFile(fixtures + "/square.obj", dir + "/media/" + mesh);
    writeTestWav(dir + "/media/orvalith.wav", musicSeconds);
    return dir;
}

ToolResult runCapture(const std::vector<std::string>& args, const std::string& directory,
                      const std::vector<std::string>& environment, void (*onStart)(int pid)) {
    ToolResult result;
    char logName[] = "/tmp/capture-log-XXXXXX";
    const int log = mkstemp(logName);
    if (log < 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        // Exit status 120 means the directory could not be entered, 127 that the tool could not be
        // started. _exit keeps the forked copy from flushing the parent's buffers or running its
        // exit handlers.
        if (chdir(directory.c_str()) != 0) _exit(120);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        // putenv keeps the pointer itself; the strings last until execv copies the environment.
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv;
        std::string tool = CAPTURE_TOOL;
        argv.push_back(tool.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    if (onStart && pid > 0) onStart(pid);
    int status = 0;
    // A wait interrupted by a signal returns -1 and is repeated.
    while (pid > 0 && waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by SIGTERM, signal 15, is reported as 143.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    // Opening by name reads from the start; the log descriptor shares its offset with the child,
    // which has moved it by writing.
    std::ifstream in(logName, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    close(log);
    unlink(logName);
    return result;
}

bool loadPicture(const std::string& path, Picture& picture) {
    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels drops alpha and expands grey, so a 48 by 30 picture always fills 4320
    // bytes.
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!data) return false;
    picture.width = w;
    picture.height = h;
    picture.rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
}

bool isOneFlatColour(const Picture& picture) {
    // Compares each later pixel with the first; an empty or one-pixel picture counts as flat.
    for (size_t i = 3; i + 2 < picture.rgb.size(); i += 3)
        if (std::memcmp(&picture.rgb[i], &picture.rgb[0], 3) != 0) return false;
    return true;
}

std::string commandOutput(const std::string& command) {
    std::string text;
    // If popen fails the text stays empty, and the command's exit status is not passed on.
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        pclose(p);
    }
    return text;
}
