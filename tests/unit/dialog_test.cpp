// The start-up dialog against answer scripts: exact console output and the
// resulting screen configuration, end of input at every question, and numbers
// that do not fit.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/dialog.h"

namespace {

// The scripts compare the console text exactly, line breaks included, so any change of wording in
// the dialog must be repeated here.
const char* const kFullscreenQ = "Do you want to play the demo Fullscreen? (y/n)\n";
const char* const kResolutionQ = "Default resolution is 1920x1080. Accept (a) or change (c)\n";
const char* const kWidthQ = "Give width in pixels:\n";
const char* const kHeightQ = "Give height in pixels:\n";

struct DialogCase {
    // Becomes part of the test's name, so it must be unique within the suite and use only letters,
    // digits and underscores.
    const char* name;
    const char* input;
    std::string expectedOutput;
    int width;
    int height;
    bool fullscreen;
};

// Joins the prompts in the order they should appear; taking std::string parts lets the constants
// and literals convert on their own.
std::string cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

class DialogScript : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogScript, ProducesOutputAndConfig) {
    const DialogCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    ScreenConfig screen = askScreenConfig(in, out);
    // Comparing the complete output also checks the order of the prompts and that a rejected
    // answer brings only its message, without the question being asked again.
    EXPECT_EQ(out.str(), c.expectedOutput);
    EXPECT_EQ(screen.width, c.width);
    EXPECT_EQ(screen.height, c.height);
    EXPECT_EQ(screen.fullscreen, c.fullscreen);
}

// Letters are consumed one at a time and what is left over feeds the next question: in "yes", y
// answers the first while e and s are each rejected by the second. Likewise "c 640" supplies the
// width on the same line, though its prompt still appears. A number ends at the first character
// that does not belong to it and the rest of its line is dropped, so "1280px" is 1280. The sign is
// not checked, but the value must fit in 32 bits: 2147483647 passes and 2147483648 does not. The
// lowest value is written as -2147483647 - 1 because 2147483648 is not an int literal.
INSTANTIATE_TEST_SUITE_P(
    Answers, DialogScript,
    testing::Values(
        DialogCase{"FullscreenDefault", "y\na\n", cat({kFullscreenQ, kResolutionQ}), 1920, 1080, true},
        DialogCase{"UpperCaseAccepted", "N\nA\n", cat({kFullscreenQ, kResolutionQ}), 1920, 1080, false},
        DialogCase{"ChangeResolution", "n\nc\n1280\n720\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ}), 1280, 720, false},
        DialogCase{"WrongLetterFirst", "x\nn\na\n",
                   cat({kFullscreenQ, "Write either y or n\n", kResolutionQ}), 1920, 1080, false},
        DialogCase{"InvalidNumberThenValid", "n\nc\nabc\n800\n600\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, "Invalid number\n", kHeightQ}), 800, 600,
                   false},
        DialogCase{"WidthOnAnswerLine", "n\nc 640\n480\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ}), 640, 480, false},
        DialogCase{"TrailingTextIgnored", "n\nc\n1280px\n  720 high\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ}), 1280, 720, false},
        DialogCase{"WordAtFirstQuestion", "yes\na\n",
                   cat({kFullscreenQ, kResolutionQ, "Write either c or a\n", "Write either c or a\n"}),
                   1920, 1080, true},
        DialogCase{"ZeroAndNegativePass", "n\nc\n0\n-5\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ}), 0, -5, false},
        DialogCase{"Int32Limits", "n\nc\n2147483647\n-2147483648\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ}), 2147483647, -2147483647 - 1,
                   false},
        DialogCase{"TooLargeIsInvalid", "n\nc\n2147483648\n99999999999999999999\n640\n480\n",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, "Invalid number\n", "Invalid number\n",
                        kHeightQ}),
                   640, 480, false},
        DialogCase{"LastLineWithoutLineBreak", "n\nc\n1024\n768",
                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ}), 1024, 768, false}),
    [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST(Dialog, MaybeIsExaminedLetterByLetter) {
    // m and a are rejected at the first question, y answers it; b and e are
    // then rejected by the second question before c (on the next line) answers.
    std::istringstream in("maybe\nc\n320\n200\n");
    std::ostringstream out;
    ScreenConfig screen = askScreenConfig(in, out);
    // Each rejected letter brings one message, two per question here, and the line break after
    // "maybe" brings none.
    EXPECT_EQ(out.str(), cat({kFullscreenQ, "Write either y or n\n", "Write either y or n\n", kResolutionQ,
                              "Write either c or a\n", "Write either c or a\n", kWidthQ, kHeightQ}));
    EXPECT_TRUE(screen.fullscreen);
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 200);
}

struct EndOfInputCase {
    const char* name;
    const char* input;
    // Everything printed before the input ran out, including the prompt that was left waiting.
    std::string outputBeforeClose;
};

class DialogEndOfInput : public testing::TestWithParam<EndOfInputCase> {};

TEST_P(DialogEndOfInput, ThrowsConsoleClosedInsteadOfLooping) {
    const EndOfInputCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    // The streams are declared outside the call, so the text written before the exception can
    // still be examined afterwards.
    EXPECT_THROW(askScreenConfig(in, out), ConsoleClosed);
    EXPECT_EQ(out.str(), c.outputBeforeClose);
}

// The scripts stop at each of the four questions in turn, and twice after a rejected answer, where
// a retry loop that ignored the end of input would never finish. In "n\nc\n800\n" the width is
// accepted and the height prompt is printed before the exception. A trailing line break does not
// count as an answer.
INSTANTIATE_TEST_SUITE_P(
    Questions, DialogEndOfInput,
    testing::Values(EndOfInputCase{"AtFullscreen", "", kFullscreenQ},
                    EndOfInputCase{"AtFullscreenAfterWrongLetters", "xz\n",
                                   cat({kFullscreenQ, "Write either y or n\n", "Write either y or n\n"})},
                    EndOfInputCase{"AtResolution", "n\n", cat({kFullscreenQ, kResolutionQ})},
                    EndOfInputCase{"AtWidth", "n\nc\n", cat({kFullscreenQ, kResolutionQ, kWidthQ})},
                    EndOfInputCase{"AtWidthAfterInvalid", "n\nc\nwide\n",
                                   cat({kFullscreenQ, kResolutionQ, kWidthQ, "Invalid number\n"})},
                    EndOfInputCase{"AtHeight", "n\nc\n800\n",
                                   cat({kFullscreenQ, kResolutionQ, kWidthQ, kHeightQ})}),
    [](const testing::TestParamInfo<EndOfInputCase>& info) { return info.param.name; });

}  // namespace
