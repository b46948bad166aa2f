// The progress display: the bar's text, its time formats, and that a capture
// whose standard error is not a terminal prints only its summary line.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "progress.h"

namespace {

struct LineCase {
    long done, total;
    double elapsed;
    const char* expected;
};

TEST(CaptureProgress, BarText) {
    const LineCase cases[] = {
        {0, 100, 0.0, "[..........] 0/100 frames  -- fps  --:-- left"},
        {50, 100, 10.0, "[#####.....] 50/100 frames  5.0 fps  0:10 left"},
        {1, 3, 0.5, "[###.......] 1/3 frames  2.0 fps  0:01 left"},
        {100, 100, 4.0, "[##########] 100/100 frames  25.0 fps  0:00 left"},
        {7000, 14000, 3600.0, "[#####.....] 7000/14000 frames  1.9 fps  1:00:00 left"},
        // Out-of-range counts are pinned, never drawn past the brackets.
        {120, 100, 1.0, "[##########] 100/100 frames  100.0 fps  0:00 left"},
        {5, 0, 1.0, "[##########] 1/1 frames  1.0 fps  0:00 left"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(progressLine(c.done, c.total, c.elapsed, 10), c.expected) << c.done << "/" << c.total;
}

TEST(CaptureProgress, ClockText) {
    EXPECT_EQ(clockText(0), "0:00");
    EXPECT_EQ(clockText(59.4), "0:59");
    EXPECT_EQ(clockText(59.6), "1:00");
    EXPECT_EQ(clockText(754), "12:34");
    EXPECT_EQ(clockText(3723), "1:02:03");
    EXPECT_EQ(clockText(-1), "--:--");
    EXPECT_EQ(clockText(std::numeric_limits<double>::infinity()), "--:--");
}

std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

TEST(CaptureProgress, QuietOffATerminalApartFromTheSummary) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Progress p = startProgress(3, false, f);
    for (long i = 1; i <= 3; ++i) advanceProgress(p, i);
    finishProgress(p, "wrote it");
    EXPECT_EQ(contents(f), "wrote it\n");
    std::fclose(f);
}

TEST(CaptureProgress, LiveBarRedrawsInPlaceAndIsClearedAtTheEnd) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Progress p = startProgress(2, true, f);
    advanceProgress(p, 1);
    advanceProgress(p, 2);  // the last frame is always drawn
    finishProgress(p, "done");
    const std::string text = contents(f);
    EXPECT_EQ(text.rfind("\r", 0), 0u);
    EXPECT_NE(text.find("1/2 frames"), std::string::npos);
    EXPECT_NE(text.find("2/2 frames"), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_NE(text.find("\r\033[Kdone\n"), std::string::npos);
    std::fclose(f);
}

}  // namespace
