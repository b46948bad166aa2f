// Outputs appear whole or not at all: a reserved file or frame directory is
// invisible under its final name until committed, and discarding leaves the
// place exactly as it was.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "output.h"

namespace {

// Each test works in a temporary directory of its own and compares its listing before and after an
// output is committed or discarded. A reservation fills in a PendingFile or PendingDirectory, the
// write calls add data to it, and a commit or discard ends it, in that order. The error string is
// shared by the calls of a test and is printed when one fails. entries() and read() look at the
// disk directly, so results do not rest on what the output functions report.
class CaptureOutput : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array, and root is copied
        // from it only afterwards.
        char pattern[] = "/tmp/capture-output-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    // Runs even when an assertion ended the test early, so half-written outputs go too.
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    // Hidden names are included, so leftover temporary entries are counted whatever they are
    // called. A directory that cannot be opened gives an empty set, just like an empty one.
    std::set<std::string> entries(const std::string& dir) const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.insert(n);
            }
            closedir(d);
        }
        return names;
    }
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root;
};

TEST_F(CaptureOutput, FileAppearsOnlyWhenCommitted) {
    PendingFile file;
    std::string error;
    ASSERT_TRUE(reserveOutput(root + "/still.png", file, error)) << error;
    EXPECT_EQ(entries(root).count("still.png"), 0u);
    // The reservation already takes up one entry beside the target, under another name.
    EXPECT_EQ(entries(root).size(), 1u);
    ASSERT_TRUE(writeWhole(file, {'a', 'b', 'c'}, error)) << error;
    EXPECT_EQ(entries(root).count("still.png"), 0u);
    ASSERT_TRUE(commitOutput(file, error)) << error;
    EXPECT_EQ(entries(root), std::set<std::string>{"still.png"});
    EXPECT_EQ(read(root + "/still.png"), "abc");
}

TEST_F(CaptureOutput, CommitReplacesAnOldFile) {
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the reservation.
    std::ofstream(root + "/old.png") << "previous";
    PendingFile file;
    std::string error;
    ASSERT_TRUE(reserveOutput(root + "/old.png", file, error)) << error;
    ASSERT_TRUE(writeWhole(file, {'n', 'e', 'w'}, error));
    // Until the commit the old file is untouched.
    EXPECT_EQ(read(root + "/old.png"), "previous");
    ASSERT_TRUE(commitOutput(file, error));
    EXPECT_EQ(read(root + "/old.png"), "new");
}

TEST_F(CaptureOutput, DiscardLeavesNothing) {
    PendingFile file;
    std::string error;
    ASSERT_TRUE(reserveOutput(root + "/v.mp4", file, error));
    ASSERT_TRUE(writeWhole(file, std::vector<uint8_t>(1000, 7), error));
    discardOutput(file);
    // Discarding twice must do no harm, so callers may clean up without tracking whether it was
    // done.
    discardOutput(file);
    EXPECT_TRUE(entries(root).empty());
}

TEST_F(CaptureOutput, UnwritablePlacesAreRefused) {
    std::ofstream(root + "/plain") << "x";
    mkdir((root + "/folder").c_str(), 0755);
    // In turn: the parent is missing, the parent is a plain file, and the target itself is a
    // directory.
    const std::string places[] = {root + "/missing/still.png", root + "/plain/still.png", root + "/folder"};
    for (const std::string& place : places) {
        PendingFile file;
        std::string error;
        EXPECT_FALSE(reserveOutput(place, file, error)) << place;
        EXPECT_NE(error.find("cannot write " + place), std::string::npos) << error;
    }
    // A refused reservation must leave no temporary entry behind either.
    EXPECT_EQ(entries(root), (std::set<std::string>{"plain", "folder"}));
    EXPECT_TRUE(entries(root + "/folder").empty());
}

TEST_F(CaptureOutput, FramesDirectoryAppearsWhole) {
    PendingDirectory dir;
    std::string error;
    ASSERT_TRUE(reserveDirectory(root + "/frames", dir, error)) << error;
    for (long i = 0; i < 3; ++i) ASSERT_TRUE(writeIntoDirectory(dir, frameFileName(i), {'p'}, error)) << error;
    EXPECT_EQ(entries(root).count("frames"), 0u);
    ASSERT_TRUE(commitDirectory(dir, error)) << error;
    EXPECT_EQ(entries(root), std::set<std::string>{"frames"});
    EXPECT_EQ(entries(root + "/frames"),
              (std::set<std::string>{"frame-000000.png", "frame-000001.png", "frame-000002.png"}));
}

TEST_F(CaptureOutput, FramesGoIntoAnExistingEmptyDirectory) {
    mkdir((root + "/frames").c_str(), 0755);
    PendingDirectory dir;
    std::string error;
    // The trailing slash must not change the place, and an existing directory is accepted as long
    // as it is empty.
    ASSERT_TRUE(reserveDirectory(root + "/frames/", dir, error)) << error;
    ASSERT_TRUE(writeIntoDirectory(dir, frameFileName(0), {'p'}, error));
    ASSERT_TRUE(commitDirectory(dir, error)) << error;
    EXPECT_EQ(entries(root + "/frames"), std::set<std::string>{"frame-000000.png"});
}

TEST_F(CaptureOutput, FramesNeverMixWithOtherFiles) {
    mkdir((root + "/full").c_str(), 0755);
    std::ofstream(root + "/full/keep.txt") << "mine";
    std::ofstream(root + "/file") << "x";
    // A directory with content, a plain file and a missing parent are all refused, and the file
    // already there stays.
    for (const std::string& place : {root + "/full", root + "/file", root + "/missing/frames"}) {
        PendingDirectory dir;
        std::string error;
        EXPECT_FALSE(reserveDirectory(place, dir, error)) << place;
        EXPECT_NE(error.find(place), std::string::npos) << error;
    }
    EXPECT_EQ(entries(root), (std::set<std::string>{"full", "file"}));
    EXPECT_EQ(entries(root + "/full"), std::set<std::string>{"keep.txt"});
}

TEST_F(CaptureOutput, DiscardedFramesLeaveNothing) {
    PendingDirectory dir;
    std::string error;
    ASSERT_TRUE(reserveDirectory(root + "/frames", dir, error));
    for (long i = 0; i < 5; ++i) ASSERT_TRUE(writeIntoDirectory(dir, frameFileName(i), {'p'}, error));
    discardDirectory(dir);
    EXPECT_TRUE(entries(root).empty());
}

TEST_F(CaptureOutput, PendingOutputsAreRemovedOnTheWayOutCommittedOnesStay) {
    PendingFile kept, dropped;
    PendingDirectory frames;
    std::string error;
    ASSERT_TRUE(reserveOutput(root + "/kept.png", kept, error));
    ASSERT_TRUE(writeWhole(kept, {'k'}, error));
    ASSERT_TRUE(commitOutput(kept, error));
    ASSERT_TRUE(reserveOutput(root + "/v.mp4", dropped, error));
    ASSERT_TRUE(writeWhole(dropped, {'v'}, error));
    ASSERT_TRUE(reserveDirectory(root + "/frames", frames, error));
    for (long i = 0; i < 4; ++i) ASSERT_TRUE(writeIntoDirectory(frames, frameFileName(i), {'p'}, error));
    // The three entries are the committed kept.png and one pending entry each for the video and
    // the frames.
    EXPECT_EQ(entries(root).size(), 3u);
    // The call takes no arguments, so the output code has to keep its own record of what is
    // pending, and a commit must take its file off that record.
    removePendingOutputs();
    EXPECT_EQ(entries(root), std::set<std::string>{"kept.png"});
    EXPECT_EQ(read(root + "/kept.png"), "k");
    // Discarding afterwards finds nothing left to do.
    discardOutput(dropped);
    discardDirectory(frames);
    EXPECT_EQ(entries(root), std::set<std::string>{"kept.png"});
}

TEST(CaptureOutputNames, FrameFilesSortInOrder) {
    EXPECT_EQ(frameFileName(0), "frame-000000.png");
    EXPECT_EQ(frameFileName(14136), "frame-014136.png");
    // Padding to six digits makes text order follow frame order; without it, "10" would sort
    // before "9".
    EXPECT_LT(frameFileName(9), frameFileName(10));
}

}  // namespace
