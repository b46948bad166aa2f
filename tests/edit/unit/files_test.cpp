// The editor's files: the private run directory (its links lead where the
// scenes expect their files, and removing it never touches what they lead
// to) and the watcher that tells when a scene's file was saved, for every
// common way of saving, by inotify and by polling alike.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "rundir.h"
#include "watcher.h"

namespace {

// mkdtemp replaces the six X's in the string's own buffer, so pattern holds the real name
// afterwards. On failure the result is empty, which SetUp checks for.
std::string makeDirectory(const char* tag) {
    std::string pattern = std::string("/tmp/orvalith-edit-test-") + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// Truncating keeps the same inode, which makes this a save in place. The stream closes on return,
// so the text is written out before the caller goes on.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A missing file reads as an empty string, so callers compare with text that is not empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// lstat does not follow links: a link whose target is missing still exists here, so one left
// behind would be noticed.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Every test gets a fresh source tree of its own, so it may overwrite or delete files without
// disturbing the next.
class Files : public testing::Test {
protected:
    void SetUp() override {
        root_ = makeDirectory("files");
        ASSERT_FALSE(root_.empty());
        shaders_ = root_ + "/shaders";
        media_ = root_ + "/media";
        ASSERT_EQ(mkdir(shaders_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((shaders_ + "/testscenes").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(media_.c_str(), 0755), 0);
        writeFile(shaders_ + "/intro.frag", "intro");
        writeFile(shaders_ + "/post.vert", "post");
        writeFile(shaders_ + "/testscenes/scene1.vert", "scene1");
        writeFile(shaders_ + "/testscenes/notes.txt", "not a shader");
        writeFile(media_ + "/noise.png", "png");
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so root_ can be empty
        // here.
        if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
    }
    std::string root_, shaders_, media_;
};

TEST_F(Files, RunDirectoryHasTheBuildsLayoutAndGoesAwayAlone) {
    std::string run, error;
    ASSERT_TRUE(makeRunDirectory(shaders_, media_, run, error)) << error;
    EXPECT_EQ(readFile(run + "/shaders/intro.frag"), "intro");
    EXPECT_EQ(readFile(run + "/media/noise.png"), "png");
    // The sources keep this file in shaders/testscenes, but the run directory shows it at its top
    // level, as it does post.vert.
    EXPECT_EQ(readFile(run + "/scene1.vert"), "scene1");
    EXPECT_EQ(readFile(run + "/post.vert"), "post");
    EXPECT_FALSE(exists(run + "/notes.txt"));
    // Linked while missing: written later, it is found.
    EXPECT_FALSE(exists(shaders_ + "/antialias-post.frag"));
    writeFile(shaders_ + "/antialias-post.frag", "aa");
    EXPECT_EQ(readFile(run + "/antialias-post.frag"), "aa");

    // A removal that followed the links would delete the sources, so they are read again
    // afterwards.
    removeRunDirectory(run.c_str());
    EXPECT_FALSE(exists(run));
    EXPECT_EQ(readFile(shaders_ + "/intro.frag"), "intro");
    EXPECT_EQ(readFile(shaders_ + "/testscenes/scene1.vert"), "scene1");
    EXPECT_EQ(readFile(media_ + "/noise.png"), "png");
    removeRunDirectory(run.c_str());  // gone already: nothing happens
}

TEST_F(Files, RunDirectoryThatCannotBeMadeSaysWhy) {
    const char* old = std::getenv("TMPDIR");
    // A copy is needed because setenv may invalidate the pointer from getenv; after this, old only
    // tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", (root_ + "/no-such-directory").c_str(), 1);
    std::string run, error;
    // EXPECT, not ASSERT: a failure must not return before TMPDIR is put back.
    EXPECT_FALSE(makeRunDirectory(shaders_, media_, run, error));
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_NE(error.find("cannot make a run directory " + root_ + "/no-such-directory/orvalith-edit-"),
              std::string::npos)
        << error;
}

// Polls until something is reported or `seconds` have passed.
std::vector<std::string> changesWithin(FileWatcher& watcher, double seconds) {
    // Returns early on a change, so the limit is only an upper bound for a save; where nothing is
    // expected, the whole time is spent waiting. An empty result means nothing was reported.
    std::vector<std::string> changed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (watcher.poll(changed)) {
            // Let a save's other events arrive and be reported together.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            // The same vector is passed again. Callers expect exactly one path, so this second
            // look must neither drop the first report nor list the file twice.
            watcher.poll(changed);
            return changed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return changed;
}

struct Save {
    const char* name;
    void (*save)(const std::string& path);
};

// The ways differ in what happens to the inode: kept and rewritten, replaced by a rename, moved
// away to a backup name, or removed. A watch tied to the inode alone would lose the file after the
// second or third.
const Save saves[] = {
    {"InPlace", [](const std::string& p) { writeFile(p, "void main() { /* edited */ }"); }},
    {"WrittenBesideAndRenamed",
     [](const std::string& p) {
         writeFile(p + ".tmp", "void main() { /* renamed */ }");
         std::rename((p + ".tmp").c_str(), p.c_str());
     }},
    {"BackupAndNewFile",
     [](const std::string& p) {
         std::rename(p.c_str(), (p + "~").c_str());
         writeFile(p, "void main() { /* new file */ }");
     }},
    {"Deleted", [](const std::string& p) { std::remove(p.c_str()); }},
};

// The tuple holds whether to use inotify, then an index into saves.
class Watching : public Files, public testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(Watching, SeesASaveOfAWatchedFileOnly) {
    const bool inotify = std::get<0>(GetParam());
    const Save& save = saves[std::get<1>(GetParam())];
    std::string run, error;
    ASSERT_TRUE(makeRunDirectory(shaders_, media_, run, error)) << error;
    // The watched paths are relative to the run directory, so this has to come before watch().
    ASSERT_EQ(chdir(run.c_str()), 0);
    FileWatcher watcher(inotify);
    // Falling back to polling unasked would make the inotify cases prove nothing.
    EXPECT_EQ(watcher.usesInotify(), inotify);
    // Paths as the scenes open them, through the run directory's links.
    watcher.watch({"shaders/intro.frag", "media/noise.png", "scene1.vert"});
    std::vector<std::string> none;
    // What is already there when watching starts is not a change.
    EXPECT_FALSE(watcher.poll(none));

    // Polling compares modification times, which a save in the same clock
    // tick as the first look could leave unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Neither file is watched, though both lie in a watched file's directory and one name even
    // begins with a watched name.
    writeFile(shaders_ + "/outro.frag", "another scene's file");
    writeFile(shaders_ + "/intro.frag.swp", "an editor's own file");
    EXPECT_EQ(changesWithin(watcher, 0.4), std::vector<std::string>());

    // The save goes to the real file, but the report must carry the path given to watch().
    save.save(shaders_ + "/intro.frag");
    EXPECT_EQ(changesWithin(watcher, 3), std::vector<std::string>{"shaders/intro.frag"});
    save.save(shaders_ + "/testscenes/scene1.vert");
    EXPECT_EQ(changesWithin(watcher, 3), std::vector<std::string>{"scene1.vert"});
    save.save(media_ + "/noise.png");
    EXPECT_EQ(changesWithin(watcher, 3), std::vector<std::string>{"media/noise.png"});

    // A new set replaces the old one.
    watcher.watch({"shaders/post.vert"});
    writeFile(shaders_ + "/intro.frag", "no longer watched");
    EXPECT_EQ(changesWithin(watcher, 0.4), std::vector<std::string>());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    save.save(shaders_ + "/post.vert");
    EXPECT_EQ(changesWithin(watcher, 3), std::vector<std::string>{"shaders/post.vert"});

    // Leaves the run directory before it is removed, so the process does not go on in a deleted
    // directory.
    ASSERT_EQ(chdir("/"), 0);
    removeRunDirectory(run.c_str());
}

class Appearing : public Files, public testing::WithParamInterface<bool> {};

// The file is watched before it exists, so the watcher has to remember that it was missing to see
// it appear.
TEST_P(Appearing, AMissingFileThatIsWrittenIsAChange) {
    const bool inotify = GetParam();
    std::string run, error;
    ASSERT_TRUE(makeRunDirectory(shaders_, media_, run, error)) << error;
    ASSERT_EQ(chdir(run.c_str()), 0);
    FileWatcher watcher(inotify);
    watcher.watch({"shaders/weights.frag"});
    writeFile(shaders_ + "/weights.frag", "void main() {}");
    EXPECT_EQ(changesWithin(watcher, 3), std::vector<std::string>{"shaders/weights.frag"});
    ASSERT_EQ(chdir("/"), 0);
    removeRunDirectory(run.c_str());
}

INSTANTIATE_TEST_SUITE_P(Edit, Appearing, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Inotify" : "Polling");
});

// Two modes times four ways of saving give eight tests, with names like InotifyDeleted. The range
// must match the number of entries in saves: a fifth entry would not run until the 4 is raised.
INSTANTIATE_TEST_SUITE_P(Edit, Watching, testing::Combine(testing::Bool(), testing::Range(0, 4)),
                         [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Inotify" : "Polling") +
                                    saves[std::get<1>(info.param)].name;
                         });

}  // namespace
