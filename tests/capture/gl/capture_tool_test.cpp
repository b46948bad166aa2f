// orvalith-capture run end to end in a stand-in run directory: stills of every
// scene, repeatable renders, short videos that ffprobe accepts, the encoder
// fed every frame in order, frames that sit on the show's clock, an estimate
// that changes no frame, the Xvfb helper named from where the tool runs, and
// refusals and failures that leave no files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "capture_fixture.h"
#include "output.h"

namespace {

// Runs the capture tool as a process through `runCapture` and judges it from outside: by exit
// status, printed text and the files left in a fixture run directory. That directory is made once
// per suite and shared by the suite's tests, so `SetUp` notes what it holds, `newEntries` finds
// what a test added and `TearDown` removes just that. The parameterised classes derive from this
// fixture and add a table of cases. Where the encoder's side matters, a shell script named ffmpeg
// is put first on PATH.
class CaptureTool : public testing::Test {
public:
    // Static, so the interrupt test's callback can read the path without capturing anything.
    static const std::string& runDirectory() { return run; }

protected:
    // Derived suites inherit this pair, so each suite gets a fresh directory of its own and
    // removes it at the end.
    static void SetUpTestSuite() { run = makeFixtureRunDirectory(); }
    static void TearDownTestSuite() { removeTree(run); }
    // Taken before each test, so the fixture's own files never count as output.
    void SetUp() override { before = directoryEntries(run); }
    // Files a test made in the run directory, removed again.
    std::set<std::string> newEntries() {
        std::set<std::string> added;
        // Only names are compared: a file changed in place or deleted does not show up here.
        for (const std::string& e : directoryEntries(run))
            if (!before.count(e)) added.insert(e);
        return added;
    }
    // Runs even when a failed ASSERT has ended the test early, so leftovers do not reach the next
    // test's snapshot.
    void TearDown() override {
        for (const std::string& e : newEntries()) removeTree(run + "/" + e);
    }

    // One variable for this class and all derived suites; it holds the directory of the suite now
    // running, which works because googletest runs suites one after another.
    static std::string run;
    std::set<std::string> before;
};

std::string CaptureTool::run;

// Uses WithParamInterface, not TestWithParam, because CaptureTool already brings in testing::Test
// and a second copy of that base would be ambiguous.
class CaptureStill : public CaptureTool, public testing::WithParamInterface<const char*> {};

TEST_P(CaptureStill, IsWrittenAtTheRequestedSizeAndShowsSomething) {
    const std::string name = GetParam();
    // The output path is relative, so the picture lands in the run directory that the tool is
    // started in.
    const ToolResult r = runCapture({"--size", "96x54", "--scene", name, "--time", "1", "--png", name + ".png"}, run);
    ASSERT_EQ(r.status, 0) << r.output;
    Picture picture;
    ASSERT_TRUE(loadPicture(run + "/" + name + ".png", picture));
    EXPECT_EQ(picture.width, 96);
    EXPECT_EQ(picture.height, 54);
    // A scene that failed to draw would still give a picture of the right size; a single flat
    // colour gives it away.
    EXPECT_FALSE(isOneFlatColour(picture));
    // The whole set is compared, so a temporary file left beside the picture fails the test too.
    EXPECT_EQ(newEntries(), std::set<std::string>{name + ".png"});
}

// Every case asks for time 1, so a scene added here must last at least 1 s. Without a name
// generator the cases appear as 0 to 11 in test names.
INSTANTIATE_TEST_SUITE_P(EveryScene, CaptureStill,
                         testing::Values("intro", "weights", "escapement", "raymarchedCogs", "trippyCogs",
                                         "movementScene", "cuckoo", "trees", "clockface", "outro", "scene1",
                                         "scene3"));

// The two stills come from separate runs of the tool, so anything that varies from run to run
// shows up as a difference.
TEST_F(CaptureTool, SameStillTwiceIsIdentical) {
    for (const char* out : {"a.png", "b.png"}) {
        const ToolResult r = runCapture({"--size", "80x46", "--scene", "clockface", "--time", "20.25", "--png", out},
                                        run);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    Picture a, b;
    ASSERT_TRUE(loadPicture(run + "/a.png", a));
    ASSERT_TRUE(loadPicture(run + "/b.png", b));
    // Decoded pixels are compared, not the bytes of the PNG files.
    EXPECT_EQ(a.rgb, b.rgb);
}

struct VideoCase {
    const char* name;
    // Appended to the size and output options that the test itself supplies.
    std::vector<std::string> args;
    // Expected frame count. The frame at the end time is included, so 0.5 s at 10 fps gives 6
    // frames, not 5.
    int frames;
};

class CaptureVideo : public CaptureTool, public testing::WithParamInterface<VideoCase> {};

TEST_P(CaptureVideo, IsAnMp4WithEveryFrameAndTheMusic) {
    const VideoCase& c = GetParam();
    std::vector<std::string> args = {"--size", "64x36", "--video", "v.mp4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = runCapture(args, run);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(newEntries(), std::set<std::string>{"v.mp4"});
    const std::string file = run + "/v.mp4";
    // With -count_frames ffprobe decodes the stream and counts what it really finds, so a wrong
    // count in the file's header cannot satisfy the test.
    EXPECT_EQ(commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=nb_read_frames,width,height -of csv=p=0 '" + file + "'"),
              "64,36," + std::to_string(c.frames) + "\n");
    // The streams are listed in file order, so this also fixes the video as the first stream and
    // the music as the second.
    EXPECT_EQ(commandOutput("ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 '" + file + "'"),
              "h264,video\naac,audio\n");
    // ffprobe reports a comma-separated family of names for this container. `rfind` from position
    // 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(commandOutput("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + file +
                            "'")
                  .rfind("mov,mp4", 0),
              0u);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureVideo,
    testing::Values(
        // Across the first cut: 15.5 .. 15.7 s at 30 fps is frames 465 .. 471.
        VideoCase{"AcrossACut", {"--fps", "30", "--from", "15.5", "--to", "15.7"}, 7},
        // One scene on its own, in scene seconds: 0, 1/30, 2/30, 3/30.
        VideoCase{"OneScene", {"--fps", "30", "--scene", "weights", "--to", "0.1"}, 4},
        VideoCase{"TestScene", {"--fps", "10", "--scene", "scene1", "--to", "0.5"}, 6}),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// Compares frames of a sequence with stills asked for by scene and scene time, which ties frame
// numbers on the show's clock to times within a scene.
TEST_F(CaptureTool, FramesSitOnTheShowClock) {
    const ToolResult r = runCapture({"--size", "64x36", "--fps", "30", "--from", "15.5", "--to", "15.7", "--frames",
                                     "frames"},
                                    run);
    ASSERT_EQ(r.status, 0) << r.output;
    std::set<std::string> expected;
    // The fixed zeros pad to six digits only while `i` is a single digit, which holds for these
    // seven frames.
    for (int i = 0; i < 7; ++i) expected.insert("frame-00000" + std::to_string(i) + ".png");
    ASSERT_EQ(directoryEntries(run + "/frames"), expected);

    // Frame 0 is intro at 15.5 s; frame 3, at 15.6 s of show time, is the
    // first frame of weights, not the end of intro.
    const struct {
        const char* frame;
        const char* scene;
        const char* time;
    } matches[] = {{"frame-000000.png", "intro", "15.5"}, {"frame-000003.png", "weights", "0"}};
    for (const auto& m : matches) {
        // still.png is written anew in each round and loaded before the next round replaces it.
        ASSERT_EQ(runCapture({"--size", "64x36", "--scene", m.scene, "--time", m.time, "--png", "still.png"}, run)
                      .status,
                  0);
        Picture frame, still;
        ASSERT_TRUE(loadPicture(run + "/frames/" + m.frame, frame));
        ASSERT_TRUE(loadPicture(run + "/still.png", still));
        EXPECT_EQ(frame.rgb, still.rgb) << m.frame << " against " << m.scene << " at " << m.time;
    }
    Picture lastOfIntro, firstOfWeights;
    ASSERT_TRUE(loadPicture(run + "/frames/frame-000002.png", lastOfIntro));
    ASSERT_TRUE(loadPicture(run + "/frames/frame-000003.png", firstOfWeights));
    // Frame 2 is at 467 / 30 = 15.567 s, still in intro; frame 3 is at 468 / 30 = 15.6 s, where
    // weights begins. If both looked alike, the match of frame 3 with weights would not show on
    // which side of the cut it lies.
    EXPECT_NE(lastOfIntro.rgb, firstOfWeights.rgb);
}

// A stand-in for ffmpeg that keeps its arguments and every byte it is fed.
struct RecordingEncoder {
    // Owned by this object: made in the constructor, removed with the recordings in the
    // destructor.
    std::string bin;
    RecordingEncoder() {
        bin = makeTemporaryDirectory("capture-bin");
        std::ofstream script(bin + "/ffmpeg");
        // `$0` is the script's own path, so both recordings land beside it whatever directory the
        // tool runs in. printf repeats its format for each argument, giving one argument per line;
        // cat then reads the frames until the pipe closes.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.raw\"\n";
        script.close();
        // Without the execute bit a PATH search would pass over the script.
        chmod((bin + "/ffmpeg").c_str(), 0755);
    }
    // The recordings go too, so `arguments` and `bytes` must be read while the object lives.
    ~RecordingEncoder() { removeTree(bin); }
    // The script's directory comes first and so wins over an installed ffmpeg; the system
    // directories stay because the script needs cat.
    std::string path() const { return "PATH=" + bin + ":/usr/bin:/bin"; }
    std::vector<std::string> arguments() const {
        std::vector<std::string> args;
        std::ifstream in(bin + "/ffmpeg.args");
        // Undoes the script's one-per-line format, so an argument that held a newline would come
        // back as two.
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }
    std::string bytes() const {
        std::ifstream in(bin + "/ffmpeg.raw", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

// Returns the value after the first occurrence of the flag, or "" when the flag is absent or is
// the last argument. The first one matters for -pix_fmt: ffmpeg options apply to the file that
// follows them, so the raw input's format stands before the output's.
std::string valueAfter(const std::vector<std::string>& args, const std::string& flag) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return "";
}

// Frame `k` of a raw stream as ffmpeg reads it (its pixel format, its
// filters), in RGB rows top first.
std::vector<uint8_t> decodeRawFrame(const std::string& raw, const std::vector<std::string>& args, int width,
                                    int height, size_t k) {
    const std::string format = valueAfter(args, "-pix_fmt");
    // With vflip in the filters the stream holds the bottom row first, and the rows have to be
    // read in reverse.
    const bool flipped = valueAfter(args, "-vf").find("vflip") != std::string::npos;
    // Anything but rgb24 is taken as four bytes per pixel; the caller first checks that the format
    // is one of the three handled here.
    const size_t channels = format == "rgb24" ? 3 : 4;
    const size_t size = static_cast<size_t>(width) * height * channels;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        // For a flipped picture 36 rows high, output row 0 comes from stored row 35.
        const int row = flipped ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            // Skips `k` whole frames, then whole rows, then pixels. At 64x36 with four channels a
            // frame is 9216 bytes, so frame 2 starts at byte 18432. There is no bounds check here:
            // the caller must have checked the length of `raw`.
            const auto* p = reinterpret_cast<const uint8_t*>(raw.data()) + k * size +
                            (static_cast<size_t>(row) * width + x) * channels;
            // bgra has red and blue swapped. The other two formats already start with red, green,
            // blue, and a fourth byte is dropped in either case.
            if (format == "bgra") rgb.insert(rgb.end(), {p[2], p[1], p[0]});
            else rgb.insert(rgb.end(), {p[0], p[1], p[2]});
        }
    }
    return rgb;
}

// The video path reads frames back and hands them to the encoder on a
// thread of its own: the encoder must still get exactly the frames a PNG
// capture writes, each once, in order.
TEST_F(CaptureTool, EncoderGetsEveryFrameInOrder) {
    // Both runs use this range: seven frames with a cut between scenes among them, so the order is
    // also tested where the scene changes.
    const std::vector<std::string> range = {"--size", "64x36", "--fps", "30", "--from", "15.5", "--to", "15.7"};
    RecordingEncoder encoder;
    std::vector<std::string> args = range;
    args.insert(args.end(), {"--video", "v.mp4"});
    // The altered PATH applies to this run only; the PNG run below needs no encoder.
    const ToolResult video = runCapture(args, run, {encoder.path()});
    ASSERT_EQ(video.status, 0) << video.output;
    args = range;
    args.insert(args.end(), {"--frames", "frames"});
    const ToolResult frames = runCapture(args, run);
    ASSERT_EQ(frames.status, 0) << frames.output;

    const std::vector<std::string> given = encoder.arguments();
    ASSERT_EQ(valueAfter(given, "-s"), "64x36");
    const std::string format = valueAfter(given, "-pix_fmt");
    // `decodeRawFrame` understands just these three formats, so another one has to stop the test
    // here.
    ASSERT_TRUE(format == "bgra" || format == "rgba" || format == "rgb24") << format;
    const std::string raw = encoder.bytes();
    const size_t frameSize = 64 * 36 * (format == "rgb24" ? 3 : 4);
    // Must come before decoding, which would otherwise read past the end of a short stream. It
    // also catches a dropped or repeated frame: seven frames are 64512 bytes with four channels,
    // 48384 with three.
    ASSERT_EQ(raw.size(), 7 * frameSize);
    for (size_t k = 0; k < 7; ++k) {
        Picture png;
        ASSERT_TRUE(loadPicture(run + "/frames/" + frameFileName(static_cast<long>(k)), png));
        // Frame `k` of the stream is held against PNG `k`, so frames out of order fail at the
        // first index where the pictures differ.
        EXPECT_EQ(decodeRawFrame(raw, given, 64, 36, k), png.rgb) << "frame " << k;
    }
}

struct EstimateCase {
    const char* name;
    std::vector<std::string> args;
    // Expected number of files in each of the two frame directories.
    size_t frames;
};

class CaptureEstimate : public CaptureTool, public testing::WithParamInterface<EstimateCase> {};

// The sample sets up and draws scenes before the capture; the capture must
// not be able to tell.
TEST_P(CaptureEstimate, SaysHowLongAndChangesNoFrame) {
    const EstimateCase& c = GetParam();
    // Both runs start from the same arguments and differ only in --estimate and the output
    // directory.
    std::vector<std::string> plain = c.args, estimated = c.args;
    plain.insert(plain.end(), {"--frames", "plain"});
    estimated.insert(estimated.end(), {"--estimate", "--frames", "estimated"});
    const ToolResult a = runCapture(plain, run);
    ASSERT_EQ(a.status, 0) << a.output;
    const ToolResult b = runCapture(estimated, run);
    ASSERT_EQ(b.status, 0) << b.output;

    // Fixes the count first; two empty directories would otherwise agree and the loop below would
    // compare nothing.
    ASSERT_EQ(directoryEntries(run + "/plain").size(), c.frames);
    ASSERT_EQ(directoryEntries(run + "/estimated"), directoryEntries(run + "/plain"));
    for (const std::string& name : directoryEntries(run + "/plain")) {
        Picture x, y;
        ASSERT_TRUE(loadPicture(run + "/plain/" + name, x));
        ASSERT_TRUE(loadPicture(run + "/estimated/" + name, y));
        EXPECT_EQ(x.rgb, y.rgb) << name;
    }
    // The estimate before the first progress line, and every line whole.
    const size_t estimate = b.output.find(" will take about ");
    ASSERT_NE(estimate, std::string::npos) << b.output;
    // `find` gives npos, the largest size_t, when no progress line was printed, so the comparison
    // holds in that case as well.
    EXPECT_LT(estimate, b.output.find("% done: ")) << b.output;
    // A carriage return would mean a progress line redrawn in place, which captured output should
    // not contain.
    EXPECT_EQ(b.output.find('\r'), std::string::npos) << b.output;
}

// The range in escapement, 2 to 2.2 s at 30 fps, is frames 60 to 66, hence 7; scene3 up to 0.5 s
// at 10 fps is frames 0 to 5, hence 6.
INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureEstimate,
    testing::Values(EstimateCase{"AcrossACut", {"--size", "64x36", "--fps", "30", "--from", "15.5", "--to", "15.7"}, 7},
                    EstimateCase{"OneScene", {"--size", "64x36", "--fps", "30", "--scene", "escapement", "--from",
                                              "2", "--to", "2.2"},
                                 7},
                    EstimateCase{"TestScene", {"--size", "64x36", "--fps", "10", "--scene", "scene3", "--to", "0.5"},
                                 6}),
    [](const testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

// Resolves symbolic links and ".." so that two spellings of one file compare equal. Returns ""
// when the path does not exist.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

struct HelperCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    // Expected exit status: asking for help succeeds, a capture without a display fails.
    int status;
};

class CaptureDisplayHelper : public CaptureTool, public testing::WithParamInterface<HelperCase> {};

// Resolves a path as a shell working in `dir` would: absolute paths stand as they are, others
// start from `dir`.
std::string resolved(const std::string& dir, const std::string& path) {
    return realPath(path[0] == '/' ? path : dir + "/" + path);
}

// Wherever it is run from, the tool gives a command for Xvfb that works
// from there: in a run directory the helper by its path from there,
// elsewhere a cd into the build's run directory first.
TEST_P(CaptureDisplayHelper, IsNamedAsReachedFromTheWorkingDirectory) {
    const HelperCase& c = GetParam();
    const std::string script = realPath(std::string(ORVALITH_SOURCE_DIR) + "/scripts/with-display.sh");
    const std::string build = realPath(ORVALITH_RUN_DIR);
    // An unresolvable path also gives "", so an empty `script` would match any wrong name in the
    // last check.
    ASSERT_FALSE(script.empty());
    const struct {
        std::string dir;
        // Whether the command is expected to change directory before it names the helper.
        bool cd;
    } places[] = {{ORVALITH_RUN_DIR, false}, {ORVALITH_SOURCE_DIR, true}, {run, false}};
    for (const auto& place : places) {
        const ToolResult r = runCapture(c.args, place.dir, c.environment);
        EXPECT_EQ(r.status, c.status) << r.output;
        const size_t end = r.output.find(" ./orvalith-capture ...");
        ASSERT_NE(end, std::string::npos) << r.output;
        // The helper is the word just before the tool's name. When nothing precedes that word,
        // `find_last_of` gives npos and adding 1 wraps to 0, the start of the output.
        const size_t begin = r.output.find_last_of(" \n", end - 1) + 1;
        const std::string named = r.output.substr(begin, end - begin);
        const size_t cd = r.output.rfind("cd ", begin);
        // The cd counts only if it belongs to the same command: " && " must stand right before the
        // helper, and no line break may lie between the cd and the helper.
        const bool cdFirst = cd != std::string::npos && r.output.compare(begin - 4, 4, " && ") == 0 &&
                             r.output.find('\n', cd) > begin;
        EXPECT_EQ(cdFirst, place.cd) << r.output;
        std::string from = place.dir;
        if (cdFirst) {
            // Takes the text between "cd " and " && ". In "cd /b && x", `cd` is 0 and `begin` is
            // 9, so 2 characters from position 3 give "/b".
            from = resolved(place.dir, r.output.substr(cd + 3, begin - 4 - (cd + 3)));
            EXPECT_EQ(from, build);
        }
        // Follows the printed command as a user would: from the directory it leads to, the named
        // path must reach the real script.
        EXPECT_EQ(resolved(from, named), script) << named << " from " << from;
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureDisplayHelper,
                         testing::Values(HelperCase{"Help", {"--help"}, {}, 0},
                                         HelperCase{"NoDisplay",
                                                    {"--scene", "intro", "--time", "1", "--png", "p.png"},
                                                    {"DISPLAY="},
                                                    1}),
                         [](const testing::TestParamInfo<HelperCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    // A piece of the expected message; the test finds the line that holds it and checks how that
    // line starts.
    const char* message;
    std::vector<std::string> environment;
    // Runs the case in a new empty directory, where the relative path of the sound track leads
    // nowhere.
    bool withoutMusic;
};

class CaptureRefusal : public CaptureTool, public testing::WithParamInterface<RefusalCase> {};

// Status 2 marks a request refused before any capture, as against 1 for a capture that fails and
// 130 for one that is interrupted.
TEST_P(CaptureRefusal, SaysWhyExitsTwoAndWritesNothing) {
    const RefusalCase& c = GetParam();
    std::string directory = run;
    if (c.withoutMusic) directory = makeTemporaryDirectory("capture-empty");
    const ToolResult r = runCapture(c.args, directory, c.environment);
    EXPECT_EQ(r.status, 2) << r.output;
    // One line of our own names the problem.
    const size_t at = r.output.find(c.message);
    ASSERT_NE(at, std::string::npos) << r.output;
    // Finds the start of the line holding the message; npos means it is the first line, which
    // starts at 0.
    const size_t line = r.output.rfind('\n', at);
    // 18 is the length of the prefix "orvalith-capture: ".
    EXPECT_EQ(r.output.compare(line == std::string::npos ? 0 : line + 1, 18, "orvalith-capture: "), 0) << r.output;
    if (c.withoutMusic) {
        // Needs its own check because `newEntries` looks only at the shared run directory.
        EXPECT_TRUE(directoryEntries(directory).empty());
        removeTree(directory);
    }
    EXPECT_TRUE(newEntries().empty());
}

const std::vector<std::string> noEnvironment;

// Limits lie close to the values tested: cuckoo lasts 6 s and is asked for 6.01, the show ends at
// 235.6 s and is asked to start at 236. FramesOntoAFile names post.vert, which already exists in
// the run directory as a file, so the tool must refuse to put frames there.
INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureRefusal,
    testing::Values(
        RefusalCase{"UnknownScene", {"--scene", "finale", "--time", "1", "--png", "p.png"}, "unknown scene \"finale\"",
                    noEnvironment, false},
        RefusalCase{"MalformedSize", {"--size", "big", "--video", "v.mp4"}, "malformed size \"big\"", noEnvironment,
                    false},
        RefusalCase{"MalformedFps", {"--fps", "fast", "--video", "v.mp4"}, "malformed frame rate \"fast\"",
                    noEnvironment, false},
        RefusalCase{"TimeAfterTheScene", {"--scene", "cuckoo", "--time", "6.01", "--png", "p.png"},
                    "--time 6.01 is outside cuckoo, which runs from 0 to 6 s", noEnvironment, false},
        RefusalCase{"TimeBeforeTheScene", {"--scene", "intro", "--time", "-0.5", "--png", "p.png"},
                    "--time -0.5 is outside intro, which runs from 0 to 15.6 s", noEnvironment, false},
        RefusalCase{"RangePastTheShow", {"--size", "64x36", "--from", "236", "--video", "v.mp4"},
                    "--from 236 is past the end (235.6 s)", noEnvironment, false},
        RefusalCase{"RangePastTheScene", {"--size", "64x36", "--scene", "outro", "--to", "9", "--frames", "f"},
                    "--to 9 is past the end (8 s)", noEnvironment, false},
        RefusalCase{"FfmpegMissing", {"--video", "v.mp4"}, "ffmpeg was not found", {"PATH=/nonexistent"}, false},
        RefusalCase{"MusicMissing", {"--video", "v.mp4"}, "cannot read the sound track media/orvalith.wav",
                    noEnvironment, true},
        RefusalCase{"OutputNotWritable", {"--scene", "intro", "--time", "1", "--png", "no/such/dir/p.png"},
                    "cannot write no/such/dir/p.png", noEnvironment, false},
        RefusalCase{"FramesOntoAFile", {"--size", "64x36", "--to", "0.1", "--frames", "post.vert"},
                    "it exists and is not an empty directory", noEnvironment, false},
        RefusalCase{"ConflictingOutputs", {"--video", "v.mp4", "--sheet", "s.png"}, "cannot be combined",
                    noEnvironment, false},
        RefusalCase{"MissingOutput", {"--size", "64x36"}, "nothing to do", noEnvironment, false},
        RefusalCase{"StillWithoutTime", {"--scene", "intro", "--png", "p.png"}, "--png needs --scene NAME and --time",
                    noEnvironment, false},
        RefusalCase{"UnknownOption", {"--quality", "high"}, "unknown option \"--quality\"", noEnvironment, false}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct EncoderFailure {
    const char* name;
    const char* script;  // stands in for ffmpeg
};

class CaptureEncoderFailure : public CaptureTool, public testing::WithParamInterface<EncoderFailure> {};

// However the encoder fails, the tool must report it, exit with 1 and remove what it had begun to
// write.
TEST_P(CaptureEncoderFailure, LeavesNoFileBehind) {
    const std::string bin = makeTemporaryDirectory("capture-bin");
    const std::string fake = bin + "/ffmpeg";
    std::FILE* f = std::fopen(fake.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\n%s\n", GetParam().script);
    std::fclose(f);
    chmod(fake.c_str(), 0755);
    // The script is found first on PATH; the system directories remain for the cat and head that
    // the scripts call.
    const ToolResult r = runCapture({"--size", "64x36", "--to", "0.5", "--video", "v.mp4"}, run,
                                    {"PATH=" + bin + ":/usr/bin:/bin"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("nothing was written"), std::string::npos) << r.output;
    EXPECT_TRUE(newEntries().empty());
    removeTree(bin);
}

// The first script takes every frame and shows its failure only in its exit status. The other two
// exit with 0, so only the broken pipe tells that frames were not taken; the last reads 10000
// bytes, which ends inside the second frame, since a 64x36 frame is at most 9216 bytes.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureEncoderFailure,
                         testing::Values(EncoderFailure{"FailsAtTheEnd", "cat > /dev/null; exit 1"},
                                         EncoderFailure{"StopsReadingAtOnce", "exit 0"},
                                         EncoderFailure{"StopsReadingMidway", "head -c 10000 > /dev/null; exit 0"}),
                         [](const testing::TestParamInfo<EncoderFailure>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CaptureTool, InterruptedCaptureLeavesNothing) {
    // The whole show as frames at a high rate runs far longer than this
    // test waits; stop it once its first frames are on disk.
    const ToolResult r = runCapture({"--size", "32x18", "--fps", "240", "--frames", "frames"}, run, {}, [](int pid) {
        const std::string run = CaptureTool::runDirectory();
        // Gives up after 600 rounds of 50 ms, about 30 s.
        for (int i = 0; i < 600; ++i) {
            for (const std::string& e : directoryEntries(run)) {
                // Frames gather in a hidden directory whose name starts this way. Waiting for
                // three entries puts the signal in the middle of writing, not in start-up.
                if (e.rfind(".frames.partial-", 0) == 0 && directoryEntries(run + "/" + e).size() >= 3) {
                    kill(pid, SIGTERM);
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The frames never appeared. Killing the tool keeps the test from waiting for the whole
        // show, and the status check below then fails.
        kill(pid, SIGKILL);
    });
    // 130 is expected although the signal sent is SIGTERM.
    EXPECT_EQ(r.status, 130) << r.output;
    EXPECT_NE(r.output.find("interrupted; nothing was written"), std::string::npos) << r.output;
    // The hidden directory with the frames already written must be gone as well.
    EXPECT_TRUE(newEntries().empty());
}

}  // namespace
