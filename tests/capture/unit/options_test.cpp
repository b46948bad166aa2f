// orvalith-capture's command line: accepted forms and the values they give,
// and every kind of mistake with the message that names it.
#include <gtest/gtest.h>

#include "options.h"

namespace {

using Args = std::vector<std::string>;

// One accepted command line and what parsing it must give. The tables here feed argument lists to
// parseCaptureOptions, which returns an error text along with the options; good rows need an empty
// error and exact values, bad rows need a piece of the message. Single tests then cover what the
// table has no column for: the estimate flag, the range and time values, scene lookup, the help
// text and relative paths. No output file is opened, so the names in the rows are plain strings.
struct GoodCase {
    const char* name;
    Args args;
    CaptureMode mode;
    int width, height, fps;
    std::string output, scene;
};

class GoodOptions : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodOptions, GiveTheirValues) {
    const GoodCase& c = GetParam();
    const ParsedOptions p = parseCaptureOptions(c.args);
    // A refused command line stops here and shows its message, instead of a string of mismatched
    // fields.
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.width, c.width);
    EXPECT_EQ(p.options.height, c.height);
    EXPECT_EQ(p.options.fps, c.fps);
    EXPECT_EQ(p.options.output, c.output);
    EXPECT_EQ(p.options.sceneName, c.scene);
}

// Rows that leave out --size or --fps pin the defaults of 1280x720 at 60. The still at 33x17 is
// accepted, while an odd size for a video is refused in the other table. Help drops what was given
// before it: with --video x.mp4 and -h the output name is expected empty. The lambda turns the
// row's name into the test's name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Capture, GoodOptions,
    testing::Values(
        GoodCase{"Defaults", {"--video", "show.mp4"}, CaptureMode::Video, 1280, 720, 60, "show.mp4", ""},
        GoodCase{"SizeAndRate", {"--size", "960x540", "--fps", "30", "--video", "a.mp4"}, CaptureMode::Video, 960,
                 540, 30, "a.mp4", ""},
        GoodCase{"EqualsForm", {"--size=64x36", "--frames=out"}, CaptureMode::Frames, 64, 36, 60, "out", ""},
        GoodCase{"Still", {"--scene", "trees", "--time", "3.5", "--png", "t.png"}, CaptureMode::Still, 1280, 720, 60,
                 "t.png", "trees"},
        GoodCase{"TestSceneStill", {"--scene", "scene3", "--time", "0", "--png", "c.png"}, CaptureMode::Still, 1280,
                 720, 60, "c.png", "scene3"},
        GoodCase{"OddSizeStill", {"--size", "33x17", "--scene", "intro", "--time", "1", "--png", "o.png"},
                 CaptureMode::Still, 33, 17, 60, "o.png", "intro"},
        GoodCase{"Sheet", {"--sheet", "sheet.png", "--size", "640x360"}, CaptureMode::Sheet, 640, 360, 60,
                 "sheet.png", ""},
        GoodCase{"OneSceneVideo", {"--scene", "cuckoo", "--video", "c.mp4"}, CaptureMode::Video, 1280, 720, 60,
                 "c.mp4", "cuckoo"},
        GoodCase{"TestSceneFramesWithEnd", {"--scene", "scene1", "--to", "2", "--frames", "d"}, CaptureMode::Frames,
                 1280, 720, 60, "d", "scene1"},
        GoodCase{"EstimatedVideo", {"--estimate", "--fps", "30", "--video", "e.mp4"}, CaptureMode::Video, 1280, 720,
                 30, "e.mp4", ""},
        GoodCase{"EstimatedFrames", {"--scene", "trees", "--frames", "t", "--estimate"}, CaptureMode::Frames, 1280,
                 720, 60, "t", "trees"},
        GoodCase{"Help", {"--help"}, CaptureMode::Help, 1280, 720, 60, "", ""},
        GoodCase{"HelpWinsOverTheRest", {"--video", "x.mp4", "-h"}, CaptureMode::Help, 1280, 720, 60, "", ""}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

// GoodCase has no field for this flag, so its estimate rows only show that the option is accepted
// and disturbs nothing else.
TEST(CaptureOptions, EstimateIsAFlag) {
    EXPECT_TRUE(parseCaptureOptions({"--estimate", "--video", "v.mp4"}).options.estimate);
    EXPECT_FALSE(parseCaptureOptions({"--video", "v.mp4"}).options.estimate);
}

TEST(CaptureOptions, RangeAndTimeValues) {
    const ParsedOptions range = parseCaptureOptions({"--from", "15.5", "--to", "20", "--video", "v.mp4"});
    ASSERT_EQ(range.error, "");
    // The has-flags are checked beside the numbers because 0 is a legal time, so a value alone
    // could not tell a given option from an absent one.
    EXPECT_TRUE(range.options.hasFrom && range.options.hasTo && !range.options.hasTime);
    EXPECT_DOUBLE_EQ(range.options.from, 15.5);
    EXPECT_DOUBLE_EQ(range.options.to, 20);
    // Exponent notation is accepted, so 1e1 means 10, although the refused table turns away
    // hexadecimal and nan.
    const ParsedOptions still = parseCaptureOptions({"--scene", "intro", "--time", "1e1", "--png", "p.png"});
    ASSERT_EQ(still.error, "");
    EXPECT_TRUE(still.options.hasTime);
    EXPECT_DOUBLE_EQ(still.options.time, 10);
}

// One refused command line. The message is matched as a substring, so it should be long enough to
// single out its mistake; an empty one would match every error.
struct BadCase {
    const char* name;
    Args args;
    const char* message;  // part of the error line
};

class BadOptions : public testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, AreRefusedWithTheirMessage) {
    const BadCase& c = GetParam();
    const ParsedOptions p = parseCaptureOptions(c.args);
    // An accepted command line fails here too: its error is empty, and no message can be found in
    // it.
    EXPECT_NE(p.error.find(c.message), std::string::npos) << "error: " << p.error;
}

// Limits are tested just past the edge: a width of 8193 and a rate of 241 are refused. The kind of
// message matters as well: a width of 0 is out of range, while one with eleven digits counts as
// malformed, and so does a rate of 0. Some rows hold two mistakes and pin which is reported: the
// stray word also names no output, yet the message must be about the word. When adding a row, keep
// the rest of the command line valid unless that precedence is the point.
INSTANTIATE_TEST_SUITE_P(
    Capture, BadOptions,
    testing::Values(
        BadCase{"Nothing", {}, "nothing to do"},
        BadCase{"UnknownOption", {"--speed", "2", "--video", "v.mp4"}, "unknown option \"--speed\""},
        BadCase{"StrayWord", {"video.mp4"}, "unexpected argument \"video.mp4\""},
        BadCase{"MissingValue", {"--video"}, "--video needs a value"},
        BadCase{"EmptyFileName", {"--png="}, "--png needs a file name"},
        BadCase{"Twice", {"--fps", "30", "--fps", "60", "--video", "v.mp4"}, "--fps is given twice"},
        BadCase{"SizeWithoutX", {"--size", "1280", "--video", "v.mp4"}, "malformed size \"1280\""},
        BadCase{"SizeWithLetters", {"--size", "12ax40", "--video", "v.mp4"}, "malformed size"},
        BadCase{"SizeNegative", {"--size", "-5x40", "--video", "v.mp4"}, "malformed size"},
        BadCase{"SizeTrailing", {"--size", "64x36x2", "--video", "v.mp4"}, "malformed size"},
        BadCase{"SizeHuge", {"--size", "99999999999x4", "--video", "v.mp4"}, "malformed size"},
        BadCase{"SizeZero", {"--size", "0x720", "--video", "v.mp4"}, "out of range"},
        BadCase{"SizeTooWide", {"--size", "8193x720", "--video", "v.mp4"}, "out of range"},
        BadCase{"OddVideo", {"--size", "65x36", "--video", "v.mp4"}, "even width and height"},
        BadCase{"FpsZero", {"--fps", "0", "--video", "v.mp4"}, "malformed frame rate \"0\""},
        BadCase{"FpsFraction", {"--fps", "29.97", "--video", "v.mp4"}, "malformed frame rate"},
        BadCase{"FpsTooHigh", {"--fps", "241", "--video", "v.mp4"}, "malformed frame rate"},
        BadCase{"UnknownScene", {"--scene", "finale", "--time", "1", "--png", "p.png"}, "unknown scene \"finale\""},
        BadCase{"SceneNamesAreExact", {"--scene", "Intro", "--time", "1", "--png", "p.png"}, "unknown scene"},
        BadCase{"TimeNotANumber", {"--scene", "intro", "--time", "soon", "--png", "p.png"}, "malformed time \"soon\""},
        BadCase{"TimeNan", {"--scene", "intro", "--time", "nan", "--png", "p.png"}, "malformed time"},
        BadCase{"TimeHex", {"--scene", "intro", "--time", "0x10", "--png", "p.png"}, "malformed time"},
        BadCase{"TimeTrailing", {"--scene", "intro", "--time", "3s", "--png", "p.png"}, "malformed time"},
        BadCase{"TwoOutputs", {"--video", "v.mp4", "--png", "p.png"}, "cannot be combined"},
        BadCase{"StillWithoutScene", {"--time", "1", "--png", "p.png"}, "--png needs --scene NAME and --time"},
        BadCase{"StillWithoutTime", {"--scene", "intro", "--png", "p.png"}, "--png needs --scene NAME and --time"},
        BadCase{"StillWithRange", {"--scene", "intro", "--time", "1", "--to", "2", "--png", "p.png"},
                "not --png"},
        BadCase{"StillWithFps", {"--scene", "intro", "--time", "1", "--fps", "30", "--png", "p.png"},
                "--fps has no meaning"},
        BadCase{"SheetWithScene", {"--scene", "intro", "--sheet", "s.png"}, "only --size goes with it"},
        BadCase{"VideoWithTime", {"--time", "1", "--video", "v.mp4"}, "--time goes with --png"},
        BadCase{"NegativeFrom", {"--from", "-1", "--video", "v.mp4"}, "--from must not be negative"},
        BadCase{"BackwardsRange", {"--from", "20", "--to", "10", "--video", "v.mp4"}, "--from is later than --to"},
        BadCase{"EndlessTestScene", {"--scene", "scene1", "--video", "v.mp4"}, "give --to"},
        BadCase{"EstimateWithAValue", {"--estimate=yes", "--video", "v.mp4"}, "--estimate takes no value"},
        BadCase{"EstimateTwice", {"--estimate", "--estimate", "--video", "v.mp4"}, "--estimate is given twice"},
        BadCase{"EstimateForAStill", {"--estimate", "--scene", "intro", "--time", "1", "--png", "p.png"},
                "--estimate goes with --video or --frames"},
        BadCase{"EstimateForASheet", {"--estimate", "--sheet", "s.png"}, "--estimate goes with --video or --frames"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(CaptureOptions, SceneLookupFollowsThePlayTable) {
    for (int i = 0; i < 10; ++i) {
        const SceneChoice c = findScene(scenes[i].name);
        // Comparing addresses shows that the lookup returns the table's own entry and not a copy
        // with the same name.
        EXPECT_EQ(c.entry, &scenes[i]);
        EXPECT_EQ(c.position, i);
        // Positions count from 0 and camera numbers from 1, so the first played scene has position
        // 0 and camera 1.
        EXPECT_EQ(c.cameraNumber, i + 1);
    }
    const SceneChoice test = findScene(testScenes[1].name);
    EXPECT_EQ(test.entry, &testScenes[1]);
    // A test scene has no place in the play, which -1 marks. Its camera number is 1 at index 1,
    // where the rule for played scenes would give 2.
    EXPECT_EQ(test.position, -1);
    EXPECT_EQ(test.cameraNumber, 1);
    EXPECT_EQ(findScene("").entry, nullptr);
}

TEST(CaptureOptions, HelpExplainsTheClockAndNamesEveryScene) {
    const std::string help = helpText("../scripts/with-display.sh ./orvalith-capture");
    EXPECT_NE(help.find("frame j is at show time j/fps"), std::string::npos);
    for (const PlayEntry& e : testScenes) EXPECT_NE(help.find(e.name), std::string::npos) << e.name;
}

TEST(CaptureOptions, HelpListsEveryPlayedSceneWithItsLength) {
    const std::string help = helpText("x");
    // The expected lengths are written out instead of read from the scene table, so a changed
    // length must be changed here too. They add up to the 235.6 checked below.
    const struct {
        const char* scene;
        const char* length;
    } lengths[] = {{"intro", "15.6"}, {"weights", "10"},     {"escapement", "12"}, {"raymarchedCogs", "22.5"},
                   {"trippyCogs", "20"}, {"movementScene", "63"}, {"cuckoo", "6"}, {"trees", "31.5"},
                   {"clockface", "47"}, {"outro", "8"}};
    size_t at = 0;
    for (const auto& l : lengths) {
        // In play order, each name followed by its length.
        const size_t found = help.find(std::string(l.scene) + " " + l.length, at);
        ASSERT_NE(found, std::string::npos) << l.scene;
        // The next search starts at this match, so a scene listed out of order is not found even
        // if its text stands earlier in the help.
        at = found;
    }
    EXPECT_NE(help.find("235.6 in all"), std::string::npos);
    // Walks the lines by their newlines: end is the next newline, end - begin the line's length in
    // bytes, and the next line begins just after it.
    for (size_t begin = 0, end; (end = help.find('\n', begin)) != std::string::npos; begin = end + 1)
        EXPECT_LE(end - begin, 110u) << help.substr(begin, end - begin);
}

TEST(CaptureOptions, HelpSynopsisNamesEveryOption) {
    const std::string help = helpText("x");
    // The options are described again further down, so a search of the whole text would not show
    // that the synopsis names them. The phrase marks where the synopsis ends; if the help is
    // reworded, change it here as well.
    const std::string synopsis = help.substr(0, help.find("Renders the show"));
    for (const char* option : {"--size", "--fps", "--scene", "--from", "--to", "--estimate", "--video", "--frames",
                               "--time", "--png", "--sheet"})
        EXPECT_NE(synopsis.find(option), std::string::npos) << option;
    // --to includes its end.
    const size_t to = help.find("\n  --to S");
    ASSERT_NE(to, std::string::npos);
    // The match begins with a newline, so the search for the line's end starts one character
    // later; otherwise it would find that same newline and give an empty line.
    EXPECT_NE(help.substr(to, help.find('\n', to + 1) - to).find("inclusive"), std::string::npos);
}

// The newlines around the expected text require the command to have a line of its own, indented by
// two spaces. The second command checks that shell syntax such as && passes through unchanged.
TEST(CaptureOptions, HelpShowsTheDisplayCommandItIsGiven) {
    for (const char* command : {"../scripts/with-display.sh ./orvalith-capture",
                                "cd build && ../scripts/with-display.sh ./orvalith-capture"})
        EXPECT_NE(helpText(command).find("\n  " + std::string(command) + " ...\n"), std::string::npos) << command;
}

// The first path is the starting directory, the second the target. Shared leading parts drop out
// and each remaining part of the start becomes one "..": from /src/orvalith/build/bench, two steps
// up reach /src/orvalith, then scripts/with-display.sh follows. A trailing slash, "." and ".." in
// the start must not alter the result. Starting at the root gives the absolute path, and equal
// paths give ".".
TEST(CaptureOptions, RelativePaths) {
    const struct {
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"/src/orvalith/build", "/src/orvalith/scripts/with-display.sh", "../scripts/with-display.sh"},
        {"/src/orvalith", "/src/orvalith/scripts/with-display.sh", "scripts/with-display.sh"},
        {"/src/orvalith/", "/src/orvalith/scripts/with-display.sh", "scripts/with-display.sh"},
        {"/src/orvalith/build/bench", "/src/orvalith/scripts/with-display.sh", "../../scripts/with-display.sh"},
        {"/src/orvalith/scripts", "/src/orvalith/scripts/with-display.sh", "with-display.sh"},
        {"/src/orvalith/./build/../build", "/src/orvalith/scripts/x.sh", "../scripts/x.sh"},
        // Sharing nothing but the root: the whole path is clearer.
        {"/tmp/run", "/src/orvalith/scripts/with-display.sh", "/src/orvalith/scripts/with-display.sh"},
        {"/", "/src/x.sh", "/src/x.sh"},
        {"/src/a", "/src/a", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(relativePath(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

}  // namespace
