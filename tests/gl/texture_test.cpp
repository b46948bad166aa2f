// The texture loader on a real context, with small PNGs written on the spot:
// the unit each upload goes through, the texture's format, filters, mipmaps
// and texels for every channel count, what a failed load prints and leaves
// alone, a scene whose binder meets a missing file, and every image of the
// public PNG conformance suite.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/backgroundquad.h"
#include "assets/texture.h"
#include "gl_env.h"
#include "gpu/geometry.h"
#include "gpu/program.h"

namespace {

// Read before any test runs: the counter a fresh process starts with.
const int32_t kUnitAtStart = currentTextureUnit();

constexpr uint32_t kFailed = 0xFFFFFFFFu;

// 3x2 pixels, top row first, four channels with alpha that the texture drops.
const uint8_t kRgba3x2[6][4] = {{255, 0, 0, 255},  {0, 255, 0, 128},   {0, 0, 255, 0},
                                {10, 20, 30, 40}, {200, 100, 50, 255}, {1, 2, 3, 4}};

// Three samplers, each shown on a third of the background quad.
const char* const kSceneVert =
    "#version 110\nattribute vec3 vPos;\nattribute vec2 vTex;\nvarying vec2 tex;\n"
    "void main() { tex = vTex; gl_Position = vec4(vPos, 1.0); }\n";
const char* const kSceneFrag =
    "#version 110\n"
    "uniform sampler2D texA;\nuniform sampler2D texB;\nuniform sampler2D texC;\n"
    "varying vec2 tex;\n"
    "void main() {\n"
    "    vec2 centre = vec2(0.5, 0.5);\n"
    "    if (tex.x < 0.6) gl_FragColor = texture2D(texA, centre);\n"
    "    else if (tex.x < 1.2) gl_FragColor = texture2D(texB, centre);\n"
    "    else gl_FragColor = texture2D(texC, centre);\n"
    "}\n";

std::string tempDir() {
    char pattern[] = "/tmp/orvalith-png-XXXXXX";
    if (!mkdtemp(pattern)) return "/tmp";
    return pattern;
}

// The same 3x2 picture with `channels` channels (1: grey, 2: grey and alpha).
std::vector<uint8_t> picture(int channels) {
    std::vector<uint8_t> bytes;
    for (const auto& p : kRgba3x2) {
        const uint8_t grey = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
        if (channels <= 2) bytes.push_back(grey);
        if (channels == 2) bytes.push_back(p[3]);
        if (channels >= 3) bytes.insert(bytes.end(), p, p + 3);
        if (channels == 4) bytes.push_back(p[3]);
    }
    return bytes;
}

// The RGB the texture should hold for pixel i of picture(channels).
void expectedRgb(int channels, int i, uint8_t rgb[3]) {
    const auto& p = kRgba3x2[i];
    for (int c = 0; c < 3; ++c) {
        rgb[c] = channels <= 2 ? static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3) : p[c];
    }
}

std::vector<uint8_t> textureImage(uint32_t texture, int level, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, height);
    std::vector<uint8_t> texels(static_cast<size_t>(*width) * *height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

class Textures : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(tempDir());
        for (int channels = 1; channels <= 4; ++channels) {
            const std::vector<uint8_t> bytes = picture(channels);
            stbi_write_png(png(channels).c_str(), 3, 2, channels, bytes.data(), 3 * channels);
        }
    }
    static void TearDownTestSuite() {
        for (int channels = 1; channels <= 4; ++channels) std::remove(png(channels).c_str());
        rmdir(dir_->c_str());
        delete dir_;
        dir_ = nullptr;
    }
    static std::string png(int channels) { return *dir_ + "/pic" + std::to_string(channels) + ".png"; }
    static std::string path(const std::string& name) { return *dir_ + "/" + name; }

    void SetUp() override {
        resetGlState();
        names_ = buildProgram(kSceneVert, kSceneFrag);
        ASSERT_TRUE(checkLinkStatus(names_.program));
    }
    void TearDown() override {
        glDeleteProgram(names_.program);
        glDeleteShader(names_.vertexShader);
        glDeleteShader(names_.fragmentShader);
        glActiveTexture(GL_TEXTURE0);
    }

    uint32_t load(const std::string& file, const char* sampler, std::string* printed) {
        testing::internal::CaptureStdout();
        const uint32_t texture = loadTexture(file, sampler, names_.program);
        *printed = testing::internal::GetCapturedStdout();
        return texture;
    }
    uint32_t location(const char* sampler) {
        return static_cast<uint32_t>(glGetUniformLocation(names_.program, sampler));
    }

    static std::string* dir_;
    ProgramNames names_;
};

std::string* Textures::dir_ = nullptr;

TEST_F(Textures, FreshProcessStartsAtUnitTwo) { EXPECT_EQ(kUnitAtStart, 2); }

// The first scene's uploads go through units 2 and 3 (the counter's start);
// after the reset at a scene's end, through 0 and 1.
TEST_F(Textures, UploadsGoThroughConsecutiveUnits) {
    std::string printed;
    struct Step {
        bool resetFirst;
        const char* sampler;
    };
    for (const Step& s : {Step{false, "texA"}, Step{false, "texC"}, Step{true, "texA"}, Step{false, "texC"}}) {
        SCOPED_TRACE(std::string(s.sampler) + (s.resetFirst ? " after reset" : ""));
        if (s.resetFirst) resetTextureUnits();
        const int32_t unit = currentTextureUnit();
        if (s.resetFirst) {
            EXPECT_EQ(unit, 0);
        }
        const uint32_t texture = load(png(4), s.sampler, &printed);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(texture, location(s.sampler));
        GLint active = 0, bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(active, GL_TEXTURE0 + unit);
        EXPECT_EQ(static_cast<uint32_t>(bound), texture) << "the new texture stays bound on its unit";
        EXPECT_EQ(currentTextureUnit(), unit + 1);
        glDeleteTextures(1, &texture);
    }
}

struct ChannelCase {
    const char* name;
    int channels;
};

class Channels : public Textures, public testing::WithParamInterface<ChannelCase> {};

// Whatever the file holds, the texture is the 3x2 picture as RGB, top row
// first (not flipped), alpha read back as opaque, nearest filtering, the
// default wrap and a full mipmap chain.
TEST_P(Channels, UploadAsRgbWithNearestFilteringAndMipmaps) {
    const int channels = GetParam().channels;
    resetTextureUnits();
    std::string printed;
    const uint32_t texture = load(png(channels), "texB", &printed);
    ASSERT_EQ(printed, "");
    ASSERT_EQ(texture, location("texB"));
    ASSERT_NE(texture, kFailed);

    int width = 0, height = 0;
    const std::vector<uint8_t> texels = textureImage(texture, 0, &width, &height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    for (int i = 0; i < 6; ++i) {
        uint8_t rgb[3];
        expectedRgb(channels, i, rgb);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(texels[4 * i + c], rgb[c]) << "pixel " << i << " channel " << c;
        EXPECT_EQ(texels[4 * i + 3], 255) << "pixel " << i << " alpha";
    }

    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    EXPECT_EQ(value, GL_RGB);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &value);
    EXPECT_EQ(value, 0);
    const struct {
        GLenum parameter;
        GLint expected;
    } checks[] = {{GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                  {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                  {GL_TEXTURE_WRAP_S, GL_REPEAT},
                  {GL_TEXTURE_WRAP_T, GL_REPEAT}};
    for (const auto& c : checks) {
        glGetTexParameteriv(GL_TEXTURE_2D, c.parameter, &value);
        EXPECT_EQ(value, c.expected) << std::hex << c.parameter;
    }
    // 3x2 halves to 1x1: the chain has exactly one more level.
    int mipWidth = 0, mipHeight = 0;
    const std::vector<uint8_t> mip = textureImage(texture, 1, &mipWidth, &mipHeight);
    EXPECT_EQ(mipWidth, 1);
    EXPECT_EQ(mipHeight, 1);
    EXPECT_EQ(mip.size(), 4u);
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Files, Channels,
                         testing::Values(ChannelCase{"Grey", 1}, ChannelCase{"GreyAlpha", 2},
                                         ChannelCase{"Rgb", 3}, ChannelCase{"Rgba", 4}),
                         [](const testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

TEST_F(Textures, SameFileForTwoSamplersGivesTwoTextures) {
    std::string printed;
    const uint32_t first = load(png(3), "texA", &printed);
    const uint32_t second = load(png(3), "texC", &printed);
    EXPECT_EQ(first, location("texA"));
    EXPECT_EQ(second, location("texC"));
    ASSERT_NE(first, second);
    for (uint32_t texture : {first, second}) {
        int width = 0, height = 0;
        textureImage(texture, 0, &width, &height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
    }
    glDeleteTextures(1, &first);
    glDeleteTextures(1, &second);
}

// A sampler the program does not have gives location -1, whose unsigned
// value is used as the name like any other.
TEST_F(Textures, SamplerNotInProgramUsesNameOfLocationMinusOne) {
    std::string printed;
    const int32_t unit = currentTextureUnit();
    const uint32_t texture = load(png(4), "notASampler", &printed);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(texture, kFailed);
    EXPECT_EQ(currentTextureUnit(), unit + 1);
    int width = 0, height = 0;
    textureImage(texture, 0, &width, &height);
    EXPECT_EQ(width, 3);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct BadFile {
    const char* name;
    std::string (*make)(const std::string& dir);  // writes the file, returns its path
};

std::string writeBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::string fileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BadFiles : public Textures, public testing::WithParamInterface<BadFile> {};

// The message on a line of its own, and no trace in the GL state: no
// binding, no active unit, no counter change, no texture object, no error.
TEST_P(BadFiles, PrintMessageAndLeaveEverythingAsItWas) {
    const std::string file = GetParam().make(*dir_);
    GLuint decoys[8];
    glGenTextures(8, decoys);
    for (int unit = 0; unit < 8; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, decoys[unit]);
    }
    glActiveTexture(GL_TEXTURE5);
    const int32_t counter = currentTextureUnit();
    const bool failureNameExisted = glIsTexture(kFailed);

    std::string printed;
    const uint32_t texture = load(file, "texA", &printed);
    EXPECT_EQ(printed, "Failed to load texture\n");
    EXPECT_EQ(texture, kFailed);
    EXPECT_EQ(currentTextureUnit(), counter);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(static_cast<bool>(glIsTexture(kFailed)), failureNameExisted);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE5);
    for (int unit = 0; unit < 8; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), decoys[unit]) << "unit " << unit;
    }
    glDeleteTextures(8, decoys);
    if (file.rfind(*dir_ + "/", 0) == 0) std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFiles,
    testing::Values(
        BadFile{"Missing", [](const std::string& dir) { return dir + "/absent.png"; }},
        BadFile{"Empty", [](const std::string& dir) { return writeBytes(dir + "/empty.png", ""); }},
        BadFile{"Directory", [](const std::string& dir) { return dir; }},
        BadFile{"NotAnImage",
                [](const std::string& dir) { return writeBytes(dir + "/text.png", "uniform sampler2D tex;\n"); }},
        BadFile{"TruncatedPng",
                [](const std::string& dir) {
                    const std::string whole = fileBytes(dir + "/pic4.png");
                    return writeBytes(dir + "/cut.png", whole.substr(0, whole.size() / 2));
                }},
        BadFile{"SignatureOnly",
                [](const std::string& dir) {
                    return writeBytes(dir + "/sig.png", fileBytes(dir + "/pic4.png").substr(0, 8));
                }},
        // Only PNG is decoded: a perfectly good BMP, TGA or GIF is not a texture.
        BadFile{"Bmp",
                [](const std::string& dir) {
                    const std::vector<uint8_t> bytes = picture(3);
                    stbi_write_bmp((dir + "/pic.bmp").c_str(), 3, 2, 3, bytes.data());
                    return dir + "/pic.bmp";
                }},
        BadFile{"Tga",
                [](const std::string& dir) {
                    const std::vector<uint8_t> bytes = picture(4);
                    stbi_write_tga((dir + "/pic.tga").c_str(), 3, 2, 4, bytes.data());
                    return dir + "/pic.tga";
                }},
        BadFile{"Gif",
                [](const std::string& dir) {
                    // One white pixel.
                    static const char gif[] =
                        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
                    return writeBytes(dir + "/pic.gif", std::string(gif, sizeof(gif) - 1));
                }},
        // Wider than any OpenGL texture can be.
        BadFile{"TooWide",
                [](const std::string& dir) {
                    const std::vector<uint8_t> row(40000, 77);
                    stbi_write_png((dir + "/wide.png").c_str(), 40000, 1, 1, row.data(), 40000);
                    return dir + "/wide.png";
                }}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A scene whose binder meets a missing file between two good ones: the frame
// binds, sets and later deletes the failure value like the others, without a
// GL error, and the two good textures still show where they belong.
TEST_F(Textures, SceneWithMissingTextureDrawsItsOtherTextures) {
    const uint8_t red[4] = {230, 20, 10, 255};
    const uint8_t blue[4] = {15, 40, 220, 255};
    stbi_write_png(path("red.png").c_str(), 1, 1, 4, red, 4);
    stbi_write_png(path("blue.png").c_str(), 1, 1, 4, blue, 4);
    GLuint bystander = 0;
    glGenTextures(1, &bystander);
    glBindTexture(GL_TEXTURE_2D, bystander);

    // The binder.
    std::string printed;
    std::vector<uint32_t> textures;
    textures.push_back(load(path("red.png"), "texA", &printed));
    textures.push_back(load(path("absent.png"), "texB", &printed));
    EXPECT_EQ(printed, "Failed to load texture\n");
    textures.push_back(load(path("blue.png"), "texC", &printed));
    ASSERT_EQ(textures[1], kFailed);

    // The frame.
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);
    const uint32_t vertexBuffer = createBuffer(GL_ARRAY_BUFFER, vertices);
    const uint32_t indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(names_.program);
    for (size_t i = 0; i < textures.size(); ++i) {
        glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glUniform1i(static_cast<GLint>(textures[i]), static_cast<GLint>(i + 2));
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    setVertexAttribute(glGetAttribLocation(names_.program, "vPos"), 3, true);
    setVertexAttribute(glGetAttribLocation(names_.program, "vTex"), 2, false);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    int width = 0, height = 0;
    glfwGetFramebufferSize(testWindow(), &width, &height);
    const std::vector<uint8_t> left = readPixels(width / 6, height / 2, 1, 1);
    const std::vector<uint8_t> right = readPixels(width - width / 6, height / 2, 1, 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(left[c], red[c]) << "texA channel " << c;
        EXPECT_EQ(right[c], blue[c]) << "texC channel " << c;
    }

    // The scene's end.
    resetTextureUnits();
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsTexture(bystander));
    for (uint32_t texture : textures) EXPECT_FALSE(glIsTexture(texture));

    glDeleteTextures(1, &bystander);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    std::remove(path("red.png").c_str());
    std::remove(path("blue.png").c_str());
}

struct SuiteEntry {
    std::string file;
    int width = 0;
    int height = 0;
    bool rejected = false;
};

std::vector<SuiteEntry> readSuiteTable(const std::string& csv) {
    std::vector<SuiteEntry> entries;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string file, width, height, channels, error;
        std::getline(fields, file, ',');
        std::getline(fields, width, ',');
        std::getline(fields, height, ',');
        std::getline(fields, channels, ',');
        std::getline(fields, error, ',');
        if (file.empty()) continue;
        entries.push_back({file, std::atoi(width.c_str()), std::atoi(height.c_str()), !error.empty()});
    }
    return entries;
}

// Every image of the conformance suite, the corrupt ones included: it either
// loads with the size the suite lists, or the suite expects a decoder to
// reject it and the message appears. Run under AddressSanitizer this shows
// that no image makes the loader read or write out of bounds.
TEST_F(Textures, PngSuiteLoadsOrReportsEveryImage) {
    const std::string root = ORVALITH_TESTDATA_DIR;
    struct stat info;
    if (stat((root + "/pngsuite/ref_results.csv").c_str(), &info) != 0) {
        GTEST_SKIP() << "the PNG conformance suite is not at " << root
                     << "/pngsuite (it sits beside the project in CI)";
    }
    const std::vector<SuiteEntry> entries = readSuiteTable(root + "/pngsuite/ref_results.csv");
    ASSERT_FALSE(entries.empty());
    int loaded = 0, rejected = 0;
    for (const SuiteEntry& e : entries) {
        SCOPED_TRACE(e.file);
        resetTextureUnits();
        std::string printed;
        const uint32_t texture = load(root + "/" + e.file, "texA", &printed);
        if (e.rejected) {
            EXPECT_EQ(printed, "Failed to load texture\n");
            EXPECT_EQ(texture, kFailed);
            ++rejected;
        } else {
            EXPECT_EQ(printed, "");
            ASSERT_EQ(texture, location("texA"));
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            EXPECT_EQ(width, e.width);
            EXPECT_EQ(height, e.height);
            ++loaded;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDeleteTextures(1, &texture);
    }
    // Both outcomes really occurred: the table was read, not skipped over.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(rejected, 0);
}

}  // namespace
