// orvalith-edit's command line: what each accepted form gives, and every kind
// of mistake with the message that names it.
#include <gtest/gtest.h>

#include "editoptions.h"

namespace {

using Args = std::vector<std::string>;

// No arguments at all is a valid command line. An empty error means success, so it is asserted
// before the options are read.
TEST(EditOptions, Defaults) {
    const ParsedEditOptions p = parseEditOptions({});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.width, 1280);
    EXPECT_EQ(p.options.height, 720);
    EXPECT_FALSE(p.options.hasTime || p.options.fullscreen || p.options.loop || p.options.mute ||
                 p.options.paused || p.options.help);
    EXPECT_EQ(p.options.sceneName, "");
    EXPECT_EQ(p.options.shaders, "");
}

// A value may follow its option as the next argument or after an equals sign; both spellings are
// mixed in one list here.
TEST(EditOptions, EveryOptionGivesItsValue) {
    const ParsedEditOptions p =
        parseEditOptions({"--scene", "trees", "--time=12.5", "--size", "320x180", "--fullscreen", "--shaders",
                          "sh", "--loop", "--mute", "--paused", "--still=a.png"});
    ASSERT_EQ(p.error, "");
    const EditOptions& o = p.options;
    EXPECT_EQ(o.sceneName, "trees");
    EXPECT_TRUE(o.hasTime);
    // 12.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(o.time, 12.5);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 180);
    EXPECT_TRUE(o.fullscreen && o.loop && o.mute && o.paused);
    EXPECT_EQ(o.shaders, "sh");
    EXPECT_EQ(o.still, "a.png");
}

TEST(EditOptions, TestScenesAndHelp) {
    EXPECT_EQ(parseEditOptions({"--scene", "scene3"}).options.sceneName, "scene3");
    // Help is accepted after other options, and 1x1 is the smallest size allowed.
    const ParsedEditOptions help = parseEditOptions({"--size", "1x1", "-h"});
    ASSERT_EQ(help.error, "");
    EXPECT_TRUE(help.options.help);
}

struct BadCase {
    const char* name;
    // The arguments without the program's name.
    Args args;
    // The whole message is compared, so rewording one in the parser means changing it here too.
    std::string error;
};

class BadOptions : public testing::TestWithParam<BadCase> {};

// Only the error is looked at; what the options hold after a mistake is left open.
TEST_P(BadOptions, NameTheMistake) { EXPECT_EQ(parseEditOptions(GetParam().args).error, GetParam().error); }

// Some cases sit close together. "0x720" has the right form and fails on its range, while "-4x3"
// already fails on its form. "-1" is a proper number and gets its own message, but "0x10" and
// "inf", which strtod would read, count as malformed. An empty value, as in "--shaders=", is told
// apart from a missing one. The unknown scene message lists the scenes by name, so adding or
// renaming a scene changes it. Case names become part of the test names and must be unique, with
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Edit, BadOptions,
    testing::Values(
        BadCase{"Unknown", {"--speed", "2"}, "unknown option \"--speed\" (see --help)"},
        BadCase{"NotAnOption", {"trees"}, "unexpected argument \"trees\" (see --help)"},
        BadCase{"MissingValue", {"--scene"}, "--scene needs a value (see --help)"},
        BadCase{"FlagWithValue", {"--loop=yes"}, "--loop takes no value"},
        BadCase{"Twice", {"--mute", "--mute"}, "--mute is given twice"},
        BadCase{"UnknownScene",
                {"--scene", "finale"},
                "unknown scene \"finale\"; scenes: intro, weights, escapement, raymarchedCogs, trippyCogs, "
                "movementScene, cuckoo, trees, clockface, outro; test scenes: scene1, scene3"},
        BadCase{"NegativeTime", {"--time", "-1"}, "--time must not be negative"},
        BadCase{"WordForTime",
                {"--time", "soon"},
                "malformed time \"soon\" for --time: expected seconds, e.g. 143.1"},
        BadCase{"HexadecimalTime",
                {"--time", "0x10"},
                "malformed time \"0x10\" for --time: expected seconds, e.g. 143.1"},
        BadCase{"InfiniteTime",
                {"--time", "inf"},
                "malformed time \"inf\" for --time: expected seconds, e.g. 143.1"},
        BadCase{"SizeWithoutX",
                {"--size", "1280"},
                "malformed size \"1280\": expected WIDTHxHEIGHT, e.g. 1280x720"},
        BadCase{"SignedSize",
                {"--size", "-4x3"},
                "malformed size \"-4x3\": expected WIDTHxHEIGHT, e.g. 1280x720"},
        BadCase{"ZeroSize",
                {"--size", "0x720"},
                "size 0x720 is out of range: width and height go from 1 to 8192"},
        BadCase{"HugeSize",
                {"--size", "9000x10"},
                "size 9000x10 is out of range: width and height go from 1 to 8192"},
        BadCase{"EmptyShaders", {"--shaders="}, "--shaders needs a directory name"},
        BadCase{"EmptyStill", {"--still", ""}, "--still needs a file name"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
