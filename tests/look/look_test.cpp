// Stills of every scene at three moments, rendered by orvalith-capture from
// the run directory at a small size: each is not one flat colour, the scene
// moves between its moments, and each matches its golden image within a
// tolerance that absorbs driver noise but not a broken shader.
//
// ORVALITH_UPDATE_GOLDEN=1 writes the current stills as the new golden images
// (after looking at them).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 108;

struct Still {
    const char* scene;
    float times[3];
};

void PrintTo(const Still& still, std::ostream* os) { *os << still.scene; }

// Moments that show each scene's subject at its best: for the cuckoo its
// first call and its second, for the intro the pull-back and the title card.
const Still kStills[] = {
    {"intro", {7.8f, 12.5f, 15.0f}},       {"weights", {2.6f, 5.1f, 8.6f}},
    {"escapement", {1.2f, 6.6f, 10.9f}},   {"raymarchedCogs", {0.5f, 8.0f, 15.0f}},
    {"trippyCogs", {6.0f, 13.0f, 18.5f}},  {"movementScene", {3.0f, 19.0f, 35.0f}},
    {"cuckoo", {0.45f, 1.0f, 2.8f}},       {"trees", {3.0f, 16.0f, 28.0f}},
    {"clockface", {8.0f, 29.9f, 42.0f}},   {"outro", {2.5f, 4.5f, 6.0f}},
    {"scene1", {2.0f, 5.0f, 9.0f}},        {"scene3", {2.0f, 3.0f, 9.0f}},
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Picture loadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return Picture{};
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
}

std::string scratchDir() {
    char pattern[] = "/tmp/orvalith-look-XXXXXX";
    return mkdtemp(pattern) ? pattern : "/tmp";
}

// Renders one still with the capture tool, as a user would.
std::string renderStill(const std::string& scene, float time, const std::string& dir, int index) {
    const std::string out = dir + "/" + scene + "-" + std::to_string(index) + ".png";
    const std::string command = "cd '" + std::string(ORVALITH_RUN_DIR) + "' && '" + ORVALITH_CAPTURE +
                                "' --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " --scene " + scene + " --time " + std::to_string(time) + " --png '" + out +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
}

double lumaDeviation(const Picture& p) {
    double sum = 0, sum2 = 0;
    const size_t n = p.rgb.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        const double y = 0.299 * p.rgb[3 * i] + 0.587 * p.rgb[3 * i + 1] + 0.114 * p.rgb[3 * i + 2];
        sum += y;
        sum2 += y * y;
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

struct Difference {
    double meanAbs = 0;       // per channel, 0..255
    double bigFraction = 0;   // pixels with a channel off by more than 48
};

Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    const size_t n = a.rgb.size() / 3;
    size_t big = 0;
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgb[3 * i + c]) - int(b.rgb[3 * i + c]));
            total += diff;
            worst = std::max(worst, diff);
        }
        if (worst > 48) ++big;
    }
    d.meanAbs = total / (3.0 * n);
    d.bigFraction = double(big) / n;
    return d;
}

class Look : public testing::TestWithParam<Still> {};

TEST_P(Look, StillsAreAliveAndMatchTheirGoldenImages) {
    const Still& still = GetParam();
    const std::string dir = scratchDir();
    const bool update = std::getenv("ORVALITH_UPDATE_GOLDEN") != nullptr;
    Picture previous;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(std::string(still.scene) + " at " + std::to_string(still.times[i]) + " s");
        const std::string path = renderStill(still.scene, still.times[i], dir, i);
        const Picture picture = loadPng(path);
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kHeight);
        EXPECT_GT(lumaDeviation(picture), 4.0) << "the frame is (nearly) one flat colour";
        if (i > 0) {
            EXPECT_GT(compare(picture, previous).meanAbs, 1.0) << "the scene does not move";
        }
        previous = picture;

        const std::string golden = std::string(ORVALITH_GOLDEN_DIR) + "/" + still.scene + "-" +
                                   std::to_string(i) + ".png";
        if (update) {
            std::ifstream in(path, std::ios::binary);
            std::ofstream out(golden, std::ios::binary);
            out << in.rdbuf();
            continue;
        }
        const Picture expected = loadPng(golden);
        ASSERT_EQ(expected.width, kWidth) << "missing golden image " << golden;
        const Difference d = compare(picture, expected);
        EXPECT_LE(d.meanAbs, 3.0) << "differs from " << golden;
        EXPECT_LE(d.bigFraction, 0.02) << "differs from " << golden;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Look, testing::ValuesIn(kStills),
                         [](const testing::TestParamInfo<Still>& info) { return std::string(info.param.scene); });

}  // namespace
