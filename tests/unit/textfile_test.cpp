// The shader text reader against small files written on the spot: line
// endings, empty files, NUL bytes, and the message for a file that is missing.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "assets/textfile.h"

namespace {

// Checks readText end to end: each case puts exact bytes on disk, reads them back through the
// function, and compares both the returned text and whatever reached standard output. The
// parameterised fixture gives each case a fresh temporary directory with one file and removes both
// afterwards, while the standalone tests handle their own paths. Output is captured around the
// call alone, so a successful read must be silent and a failed one must print exactly its message.
struct TextCase {
    const char* name;
    std::string content;  // bytes written to the file
    std::string expected;
};

// One directory per test process: ctest runs test cases side by side.
class TextFiles : public testing::TestWithParam<TextCase> {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and holds the real name afterwards.
        char pattern[] = "/tmp/orvalith-text-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The file goes first because rmdir only removes an empty directory.
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    std::string write(const std::string& bytes) {
        path_ = dir_ + "/shader.glsl";
        // Binary mode keeps CR and LF bytes as given. The stream is destroyed on return, which
        // flushes the file before the test reads it.
        std::ofstream out(path_, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path_;
    }
    std::string dir_;
    std::string path_;
};

TEST_P(TextFiles, ReadsTextWithoutMessage) {
    const TextCase& c = GetParam();
    const std::string path = write(c.content);
    testing::internal::CaptureStdout();
    const std::string text = readText(path);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(text.size(), c.expected.size());
    EXPECT_EQ(printed, "");
}

// The explicit length matters: built from the literal alone, the string would stop at the NUL and
// be empty.
const std::string kNul("\0", 1);

// The expectations fix three rules: a CR is dropped only directly before an LF, a last line
// without a break gains one, and a NUL ends the text at once with no break added. So "a\r" becomes
// "a\r\n", yet "first\nsec" stays unterminated.
INSTANTIATE_TEST_SUITE_P(
    Endings, TextFiles,
    testing::Values(TextCase{"TwoLinesEndedByLf", "void main()\n{}\n", "void main()\n{}\n"},
                    TextCase{"NoFinalLineBreakGetsOne", "void main()\n{}", "void main()\n{}\n"},
                    TextCase{"CrLfReadsAsLf", "void main()\r\n{}\r\n", "void main()\n{}\n"},
                    TextCase{"CrLfWithoutFinalBreak", "a\r\nb", "a\nb\n"},
                    TextCase{"LoneCrInsideLineStays", "a\rb\n", "a\rb\n"},
                    TextCase{"LoneCrAtEndStays", "a\r", "a\r\n"},
                    TextCase{"EmptyFile", "", ""},
                    TextCase{"OneLineBreak", "\n", "\n"},
                    TextCase{"BlankLinesKept", "a\n\n\nb\n", "a\n\n\nb\n"},
                    TextCase{"NulEndsText", "first\nsec" + kNul + "ond\nthird\n", "first\nsec"},
                    TextCase{"NulAtStart", kNul + "abc\n", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ReadText, MissingFileGivesEmptyTextAndMessageWithoutLineBreak) {
    testing::internal::CaptureStdout();
    const std::string text = readText("/nonexistent-orvalith-dir/shaders/intro.vert");
    // Whatever is printed next continues on the same console line.
    std::cout << "next";
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "");
    // "next" follows the full stop directly, which shows that the message ends without a line
    // break.
    EXPECT_EQ(printed, "Unable to open file.next");
}

// A directory opens like a file on this platform but cannot be read.
TEST(ReadText, DirectoryIsUnreadableLikeMissingFile) {
    char pattern[] = "/tmp/orvalith-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    testing::internal::CaptureStdout();
    const std::string text = readText(pattern);
    const std::string printed = testing::internal::GetCapturedStdout();
    rmdir(pattern);
    EXPECT_EQ(text, "");
    EXPECT_EQ(printed, "Unable to open file.");
}

TEST(ReadText, TwoMissingFilesPrintTwoMessagesOnOneLine) {
    testing::internal::CaptureStdout();
    readText("/nonexistent-orvalith-dir/a.frag");
    readText("/nonexistent-orvalith-dir/b.frag");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to open file.Unable to open file.");
}

TEST(ReadText, LongFileKeepsEveryLine) {
    char pattern[] = "/tmp/orvalith-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/long.frag";
    std::string expected;
    {
        // The inner block closes the stream, so all lines are on disk before readText opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 5000; ++i) {
            const std::string line = "float v" + std::to_string(i) + " = " + std::to_string(i * 3) + ".0;";
            // Odd lines end in CRLF and even ones in LF: i = 3 writes "float v3 = 9.0;" with CRLF
            // but is expected back with LF.
            out << line << (i % 2 ? "\r\n" : "\n");
            expected += line + "\n";
        }
    }
    EXPECT_EQ(readText(path), expected);
    std::remove(path.c_str());
    rmdir(pattern);
}

}  // namespace
