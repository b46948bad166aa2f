// The OBJ loader: word splitting and number reading against the C
// conversions, tangent frames, and whole files from tests/fixtures/obj (one
// table row per quirk of the format we rely on or guard against), appending
// into shared lists, missing files, and the public OBJ corpus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assets/objloader.h"

namespace {

// Collects what the loader writes to std::cerr while it lives.
struct CerrCapture {
    // Must be declared before previous. Members are initialised in this order, and the initialiser
    // of previous already uses this stream's buffer.
    std::ostringstream text;
    // The buffer std::cerr had before, not owned here, kept to be put back.
    std::streambuf* previous;
    // rdbuf with an argument installs the new buffer and returns the old one, so redirecting and
    // remembering are one step.
    CerrCapture() : previous(std::cerr.rdbuf(text.rdbuf())) {}
    // Runs before the members are destroyed, so std::cerr never keeps a buffer that is gone.
    // Nested captures must end in reverse order, as scopes do, or an inner buffer would be
    // reinstalled.
    ~CerrCapture() { std::cerr.rdbuf(previous); }
    // Returns a copy of what has arrived so far; capturing goes on, and the copy outlives the
    // object.
    std::string str() const { return text.str(); }
};

// An empty name gives the fixture directory itself, which one test uses as a path that exists but
// is not a readable file.
std::string fixture(const std::string& name) {
    return std::string(ORVALITH_FIXTURES_DIR) + "/obj/" + name;
}

// The messages end with what is left of the line after the word was cut off, not with the bad
// word: "abc def" reports "def". Expected texts are therefore built from this prefix, the rest and
// a line feed.
const std::string kFloatFailed = "Invalid OBJ file. Parsing to float failed: ";
const std::string kIntFailed = "Invalid OBJ file. Parsing to int failed: ";
const float kInf = std::numeric_limits<float>::infinity();

// Compares exactly, with no tolerance, so expected values must be what float arithmetic really
// gives. Infinities compare equal, a NaN never does, and -0 passes for 0.
void expectFloat3(const Float3& actual, float x, float y, float z, const char* what) {
    EXPECT_EQ(actual.x, x) << what;
    EXPECT_EQ(actual.y, y) << what;
    EXPECT_EQ(actual.z, z) << what;
}

// ---------------------------------------------------------------- nextWord

struct WordCase {
    // Used directly as the test's name, so it may hold letters and digits but no blanks.
    const char* name;
    std::string_view line;
    std::string_view word;
    // What nextWord must leave in the caller's view; it shortens the view it is given as it
    // returns the word.
    std::string_view rest;
};

class NextWord : public testing::TestWithParam<WordCase> {};

TEST_P(NextWord, CutsAtTheFirstSingleSpace) {
    const WordCase& c = GetParam();
    std::string_view line = c.line;
    // The call has to come before the check of the rest, because it moves the start of line past
    // the word and one space.
    EXPECT_EQ(nextWord(line), c.word);
    EXPECT_EQ(line, c.rest);
}

// One space is one separator, and runs are not merged: "ab  cd" gives "ab" and leaves " cd", from
// which the next call takes an empty word. Where no space is left the line stays as it is, so word
// and rest are equal.
INSTANTIATE_TEST_SUITE_P(
    Words, NextWord,
    testing::Values(WordCase{"TwoWords", "ab cd", "ab", "cd"},
                    WordCase{"TwoSpacesLeaveOneInFront", "ab  cd", "ab", " cd"},
                    WordCase{"LeadingSpaceGivesEmptyWord", " cd", "", "cd"},
                    WordCase{"TrailingSpaceLeavesEmptyRest", "ab ", "ab", ""},
                    WordCase{"NoSpaceKeepsTheLine", "abc", "abc", "abc"},
                    WordCase{"EmptyLine", "", "", ""},
                    WordCase{"TabIsPartOfTheWord", "a\tb c", "a\tb", "c"},
                    WordCase{"CarriageReturnIsPartOfTheWord", "a\r b", "a\r", "b"}),
    [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// Reading past the end of a line repeats its last word and never signals an end. That is why a
// position with two numbers, 1 and 2, loads as 1, 2, 2 in the file tests below.
TEST(NextWord, LastWordIsReturnedAgainAndAgain) {
    std::string_view line = "x y";
    EXPECT_EQ(nextWord(line), "x");
    EXPECT_EQ(nextWord(line), "y");
    EXPECT_EQ(nextWord(line), "y");
    EXPECT_EQ(line, "y");
}

// ---------------------------------------------------------- parseFloat/Int

struct FloatCase {
    const char* name;
    std::string_view line;
    // A NaN here asks for any NaN; its sign and payload are not compared.
    float value;
    // Serves twice: as the expected remainder of the line and, when the row fails, as the tail of
    // the expected message.
    std::string_view rest;
    // Set where the word holds no number at all. Overflow and underflow are not failures: they
    // give infinity or zero without a message.
    bool fails;
};

class ParseFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloat, ReadsLikeStrtof) {
    const FloatCase& c = GetParam();
    std::string_view line = c.line;
    // Installed before the call so that the message lands in it; rows that should succeed are
    // checked for an empty text.
    CerrCapture err;
    const float v = parseFloat(line);
    // NaN is unequal even to itself, so it needs a test of its own.
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(v)) << v;
    } else {
        EXPECT_EQ(v, c.value);
        // -0.0 equals 0.0, so the comparison above cannot tell them apart; the sign bit does for
        // the "-0" row.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    }
    EXPECT_EQ(line, c.rest);
    EXPECT_EQ(err.str(), c.fails ? kFloatFailed + std::string(c.rest) + "\n" : "");
}

// The last row splits its literal so that the zero byte and the digit 5 are not read as one octal
// escape, and gives the length 4 because a view built from the pointer alone would end at the zero
// byte. Its word starts with that byte, so no number is found.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseFloat,
    testing::Values(
        FloatCase{"Plain", "1.5 2", 1.5f, "2", false},
        FloatCase{"LastWord", "0.125", 0.125f, "0.125", false},
        FloatCase{"TrailingLettersIgnored", "1.5abc 2", 1.5f, "2", false},
        FloatCase{"LeadingTabSkipped", "\t2.5 x", 2.5f, "x", false},
        FloatCase{"PlusSign", "+3 x", 3.0f, "x", false},
        FloatCase{"NegativeZero", "-0 x", -0.0f, "x", false},
        FloatCase{"NoIntegerPart", "-.5e-1 x", -0.05f, "x", false},
        FloatCase{"NoFractionDigits", "5. x", 5.0f, "x", false},
        FloatCase{"ExponentWithoutDigits", "1e+ x", 1.0f, "x", false},
        FloatCase{"HexFloat", "0x1.8p1 x", 3.0f, "x", false},
        FloatCase{"HexPrefixWithoutDigits", "0xg x", 0.0f, "x", false},
        FloatCase{"Infinity", "-Infinity x", -kInf, "x", false},
        FloatCase{"NotANumber", "nan(7) x", std::numeric_limits<float>::quiet_NaN(), "x", false},
        FloatCase{"OverflowIsInfinite", "1e39 x", kInf, "x", false},
        FloatCase{"NegativeOverflow", "-3.5e38 x", -kInf, "x", false},
        FloatCase{"LongMantissaOverflow",
                  "340282366920938463463374607431768211456000 x", kInf, "x", false},
        FloatCase{"UnderflowIsZero", "1e-50 x", 0.0f, "x", false},
        FloatCase{"EmptyWordFails", " 1 2 3", 0.0f, "1 2 3", true},
        FloatCase{"LettersFail", "abc def", 0.0f, "def", true},
        FloatCase{"LoneSignFails", "- 1", 0.0f, "1", true},
        FloatCase{"LoneDotFails", ".", 0.0f, ".", true},
        FloatCase{"NulEndsTheNumber", std::string_view("\0" "5 x", 4), 0.0f, "x", true}),
    [](const testing::TestParamInfo<FloatCase>& info) { return std::string(info.param.name); });

// Decimals of every shape a mesh exporter (or a careless hand) writes,
// including halfway cases and subnormals, must come out bit for bit as
// strtof gives them.
TEST(ParseFloat, AgreesWithStrtofBitForBit) {
    // Values near rounding borders: 16777217 lies halfway between two floats and goes to the even
    // one, 16777216; 3.4028235e38 rounds to the largest float, while 3.4028236e38 is past the
    // halfway point and becomes infinite.
    std::vector<std::string> words = {
        "0.1", "16777217", "16777219", "3.4028235e38", "3.4028236e38", "1.17549435e-38",
        "1.4e-45", "7e-46", "0.7006492321624085354618647916449580656401e-45",
        "2.5000000000000000000000000000000000001", "1.00000005960464477539062",
        "1.00000005960464477539063", "123456789012345678901234567890", "-0.000000",
        "9.99999999e-40", "00000000000000000000001.5", ".000000000000000000000000000000000000000000001",
        // around the limits of the short-decimal path: 24-bit digits, nine digits, ten
        "16777216", "16.777217", "1677721.7", "0.000000001", "123456789", "1234567891",
        "0.1234567891", "-0.16777215", "1.2.3", "1..5", "-.", "-5e", "5e-3", "0.000000", "-0.5abc",
        "9999999999999999999999999999999999999999999999"};
    // A fixed seed gives the same words on every run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(1234);
    // Rolling 0 to 3 makes a sign or an exponent appear one time in four and a fraction three
    // times in four. Exponents from -50 to 40 reach past both ends of the float range.
    std::uniform_int_distribution<int> digit(0, 9), length(1, 12), exponent(-50, 40), coin(0, 3);
    for (int n = 0; n < 20000; ++n) {
        std::string w;
        if (coin(rng) == 0) w += '-';
        // The length is drawn once, in the loop's initialiser, so the count is fixed before the
        // digits are drawn. At least one digit always comes out.
        for (int k = length(rng); k > 0; --k) w += static_cast<char>('0' + digit(rng));
        if (coin(rng) != 0) {
            w += '.';
            for (int k = length(rng); k > 0; --k) w += static_cast<char>('0' + digit(rng));
        }
        if (coin(rng) == 0) w += "e" + std::to_string(exponent(rng));
        words.push_back(w);
    }
    CerrCapture err;  // "-." holds no number; its message is not the point here
    for (const std::string& w : words) {
        const float reference = std::strtof(w.c_str(), nullptr);
        // Bits are compared instead of values, so that "-0.000000" must keep its sign. memcpy
        // reads them without breaking the aliasing rules.
        uint32_t expected;
        std::memcpy(&expected, &reference, 4);
        // As the last word of a line and followed by another word.
        for (const std::string& text : {w, w + " 7"}) {
            // The view points into text, which lives for this turn of the loop.
            std::string_view line = text;
            const float ours = parseFloat(line);
            uint32_t got;
            std::memcpy(&got, &ours, 4);
            // Stops at the first mismatch; one fault in the parser could otherwise print tens of
            // thousands of reports.
            ASSERT_EQ(got, expected) << text;
            // As the last word, w stays in the line; followed by another, it is cut off and leaves
            // "7". This relies on no word in the list holding a space.
            ASSERT_EQ(line, text == w ? std::string_view(w) : std::string_view("7")) << text;
        }
    }
}

struct IntCase {
    const char* name;
    std::string_view line;
    // Out-of-range numbers are expected as the nearest limit of the 32-bit range, whatever the
    // width of long is on the platform.
    int32_t value;
    std::string_view rest;
    // True for words without digits. A number that saturates is still a number, so those rows
    // expect no message.
    bool fails;
};

class ParseInt : public testing::TestWithParam<IntCase> {};

TEST_P(ParseInt, ReadsLikeStrtolAndSaturates) {
    const IntCase& c = GetParam();
    std::string_view line = c.line;
    CerrCapture err;
    EXPECT_EQ(parseInt(line), c.value);
    EXPECT_EQ(line, c.rest);
    EXPECT_EQ(err.str(), c.fails ? kIntFailed + std::string(c.rest) + "\n" : "");
}

// Reading stops at the first character that is not a decimal digit: "0x10" gives 0 and "1.9" gives
// 1, both silently. The rest of the word is dropped with it, so the remaining line starts at the
// next word.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseInt,
    testing::Values(IntCase{"Plain", "42 7", 42, "7", false},
                    IntCase{"Negative", "-7", -7, "-7", false},
                    IntCase{"PlusSign", "+5 x", 5, "x", false},
                    IntCase{"LeadingTabSkipped", "\t9 x", 9, "x", false},
                    IntCase{"TrailingTextIgnored", "12abc x", 12, "x", false},
                    IntCase{"FractionIgnored", "1.9 x", 1, "x", false},
                    IntCase{"DecimalOnly", "0x10 x", 0, "x", false},
                    IntCase{"Largest", "2147483647 x", INT32_MAX, "x", false},
                    IntCase{"Smallest", "-2147483648 x", INT32_MIN, "x", false},
                    IntCase{"JustTooLargeSaturates", "2147483648 x", INT32_MAX, "x", false},
                    IntCase{"JustTooSmallSaturates", "-2147483649 x", INT32_MIN, "x", false},
                    IntCase{"HugeSaturates", "99999999999999999999999999 x", INT32_MAX, "x", false},
                    IntCase{"EmptyWordFails", " 1 1", 0, "1 1", true},
                    IntCase{"LettersFail", "x y", 0, "y", true},
                    IntCase{"LoneSignFails", "-", 0, "-", true}),
    [](const testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- computeTangents

struct TangentCase {
    const char* name;
    std::vector<Float3> positions;
    std::vector<Float2> uvs;
    // One-based, as in OBJ files: 1 names the first position.
    uint32_t vertexIndex[3];
    // Separate from the position indices, because a face may pair a position with a texture
    // coordinate from elsewhere in its own list.
    uint32_t uvIndex[3];
    Float3 tangent;
    Float3 bitangent;
};

class ComputeTangents : public testing::TestWithParam<TangentCase> {};

// The frame solves edge = du * tangent + dv * bitangent for both edges. With u stretched to 2, the
// edge (1,0,0) equals 2 * (0.5,0,0), so the tangent has length 0.5; normalising would hide that.
TEST_P(ComputeTangents, GivesTheUnnormalisedFaceFrame) {
    const TangentCase& c = GetParam();
    const auto [tangent, bitangent] = computeTangents(c.positions, c.vertexIndex, c.uvs, c.uvIndex);
    expectFloat3(tangent, c.tangent.x, c.tangent.y, c.tangent.z, "tangent");
    expectFloat3(bitangent, c.bitangent.x, c.bitangent.y, c.bitangent.z, "bitangent");
}

// The edges from the first corner are (1,0,0) and (0,1,0), so the expected frames can be worked
// out by hand.
const std::vector<Float3> kCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// In IndicesSelectElements, 4, 3, 2 pick (0,0,0), (1,0,0), (0,1,0) and 3, 4, 1 pick (0,0), (2,0),
// (0,1). That is the StretchedU face again, hence the same frame; the 9s and 7s would show up if a
// wrong element were read.
INSTANTIATE_TEST_SUITE_P(
    Faces, ComputeTangents,
    testing::Values(
        TangentCase{"UnitSquare", kCorners, {{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3}, {1, 2, 3},
                    {1, 0, 0}, {0, 1, 0}},
        TangentCase{"StretchedU", kCorners, {{0, 0}, {2, 0}, {0, 1}}, {1, 2, 3}, {1, 2, 3},
                    {0.5f, 0, 0}, {0, 1, 0}},
        // Indices pick the elements; the lists' order does not matter.
        TangentCase{"IndicesSelectElements", {{9, 9, 9}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
                    {{0, 1}, {7, 7}, {0, 0}, {2, 0}}, {4, 3, 2}, {3, 4, 1},
                    {0.5f, 0, 0}, {0, 1, 0}},
        // u along y, v along -x: the frame turns with the texture.
        TangentCase{"RotatedTexture", kCorners, {{0, 0}, {0, -1}, {1, 0}}, {1, 2, 3}, {1, 2, 3},
                    {0, 1, 0}, {-1, 0, 0}}),
    [](const testing::TestParamInfo<TangentCase>& info) { return std::string(info.param.name); });

TEST(ComputeTangents, DegenerateTextureCoordinatesGiveNonFiniteFrame) {
    const std::vector<Float2> uvs = {{0.5f, 0.5f}};
    // All three corners use the single texture coordinate, so both differences are zero and the
    // equations for the frame have no solution.
    const uint32_t vi[3] = {1, 2, 3}, ti[3] = {1, 1, 1};
    const auto [tangent, bitangent] = computeTangents(kCorners, vi, uvs, ti);
    for (int k = 0; k < 3; ++k) {
        // Accepts infinity or NaN, since which one comes out depends on the numerator.
        EXPECT_FALSE(std::isfinite(tangent[k])) << k;
        EXPECT_FALSE(std::isfinite(bitangent[k])) << k;
    }
}

TEST(ComputeTangents, IndicesOutsideTheListsReadNothing) {
    const std::vector<Float2> uvs = {{0, 0}, {1, 0}, {0, 1}};
    const uint32_t good[3] = {1, 2, 3};
    // Zero lies below the one-based range, 4 lies just past three elements, and 0xFFFFFFFF is what
    // -1 becomes as an unsigned number. The bad value also moves through all three corners.
    const uint32_t cases[][3] = {{0, 2, 3}, {1, 4, 3}, {1, 2, 0xFFFFFFFFu}};
    for (const auto& bad : cases) {
        // Tries the bad indices on one list while the other gets good ones, so a range check
        // missing for either list would be noticed.
        for (bool badVertex : {true, false}) {
            const auto [tangent, bitangent] =
                computeTangents(kCorners, badVertex ? bad : good, uvs, badVertex ? good : bad);
            EXPECT_TRUE(std::isnan(tangent.x) && std::isnan(bitangent.z))
                << bad[0] << " " << bad[1] << " " << bad[2] << " vertex " << badVertex;
        }
    }
}

// ------------------------------------------------------------ whole files

using VertexCheck = std::function<void(const std::vector<Vertex>&)>;

struct FileCase {
    const char* name;
    const char* file;
    // -1 asks the loader to number objects by the markers in the file. Other values, 0 and -2
    // included, are written to the vertices as given.
    int32_t objId;
    // Faces that must be appended, which leaves out skipped ones; each gives three vertices and
    // three indices.
    size_t faces;
    std::string expectedErr;  // "{path}" stands for the fixture's path
    // May be null when the counts and messages say enough.
    VertexCheck check;
};

class LoadObjFile : public testing::TestWithParam<FileCase> {};

TEST_P(LoadObjFile, AppendsFacesAndReports) {
    const FileCase& c = GetParam();
    const std::string path = fixture(c.file);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::string err;
    {
        // The inner scope puts std::cerr back before the checks begin. The text is copied out
        // first, because it goes away with the capture.
        CerrCapture capture;
        loadObj(path, vertices, indices, c.objId);
        err = capture.str();
    }
    std::string expectedErr = c.expectedErr;
    // The fixture directory is known only to the build, so the table holds a marker, and this loop
    // replaces its six characters wherever they occur.
    for (size_t at; (at = expectedErr.find("{path}")) != std::string::npos;)
        expectedErr.replace(at, 6, path);
    EXPECT_EQ(err, expectedErr);
    // Asserted, not just expected: the row's check indexes the vertices without looking at the
    // size.
    ASSERT_EQ(vertices.size(), 3 * c.faces);
    ASSERT_EQ(indices.size(), 3 * c.faces);
    // Faces share no vertices, so from empty lists the indices simply count up.
    for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], i);
    // This form of loadObj takes no world position, and the field must then be zero, not left
    // unset.
    for (const Vertex& v : vertices) expectFloat3(v.worldPos, 0, 0, 0, "worldPos");
    if (c.check) c.check(vertices);
}

// Needs at least three vertices, which its callers have ensured. It is shared by the plain and the
// CR LF file, which must load alike.
void checkUnitTriangle(const std::vector<Vertex>& v) {
    expectFloat3(v[0].pos, 0, 0, 0, "pos 0");
    expectFloat3(v[1].pos, 1, 0, 0, "pos 1");
    expectFloat3(v[2].pos, 0, 1, 0, "pos 2");
    // v is flipped: (0,0) (1,0) (0,1) become (0,1) (1,1) (0,0).
    EXPECT_EQ(v[0].tex.x, 0.0f);
    EXPECT_EQ(v[0].tex.y, 1.0f);
    EXPECT_EQ(v[1].tex.x, 1.0f);
    EXPECT_EQ(v[1].tex.y, 1.0f);
    EXPECT_EQ(v[2].tex.x, 0.0f);
    EXPECT_EQ(v[2].tex.y, 0.0f);
    for (const Vertex& x : v) {
        expectFloat3(x.nor, 0, 0, 2, "normal as read, not normalised");
        expectFloat3(x.tan, 1, 0, 0, "tangent");
        // Shows that the frame comes from the coordinates before v is flipped: with flipped values
        // the second edge would have dv = -1 and the bitangent would be (0,-1,0).
        expectFloat3(x.bitan, 0, 1, 0, "bitangent");
    }
}

VertexCheck objIds(std::vector<int32_t> perFace) {
    // Captures the list by value, because the check runs long after this function has returned.
    return [perFace](const std::vector<Vertex>& v) {
        // Integer division maps vertices 0 to 2 to face 0, 3 to 5 to face 1, and so on. The list
        // needs an entry for each face the file appends.
        for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].objId, perFace[i / 3]) << "vertex " << i;
    };
}

// With id -1, objects.obj gives 0, 1, 2, 2: counting starts at 0, a marker raises it, and the last
// two faces belong to one object. In two_spaces.obj the empty word becomes 0 with a message and
// pushes 1 and 2 into y and z.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LoadObjFile,
    testing::Values(
        FileCase{"Triangle", "triangle.obj", 4, 1, "",
                 [](const std::vector<Vertex>& v) {
                     checkUnitTriangle(v);
                     for (const Vertex& x : v) EXPECT_EQ(x.objId, 4);
                 }},
        FileCase{"StretchedTextureHalvesTangent", "stretched_uv.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     for (const Vertex& x : v) {
                         expectFloat3(x.tan, 0.5f, 0, 0, "tangent");
                         expectFloat3(x.bitan, 0, 1, 0, "bitangent");
                     }
                 }},
        FileCase{"MissingCoordinateRepeatsLastWord", "two_numbers.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     expectFloat3(v[0].pos, 1, 2, 2, "two numbers");
                     expectFloat3(v[2].pos, 0, 1, 0, "fourth number ignored");
                 }},
        FileCase{"TwoSpacesGiveEmptyWord", "two_spaces.obj", 1, 1, kFloatFailed + "1 2 3\n",
                 [](const std::vector<Vertex>& v) { expectFloat3(v[0].pos, 0, 1, 2, "shifted"); }},
        FileCase{"TextureVFlipped", "vt_flip.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     EXPECT_EQ(v[0].tex.x, 0.25f);
                     EXPECT_EQ(v[0].tex.y, 0.25f);
                 }},
        FileCase{"FourCornersGiveFirstTriangle", "quad.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     expectFloat3(v[0].pos, 0, 0, 0, "corner 1");
                     expectFloat3(v[1].pos, 1, 0, 0, "corner 2");
                     expectFloat3(v[2].pos, 1, 1, 0, "corner 3");
                 }},
        FileCase{"ObjectsNumberedByMarkers", "objects.obj", -1, 4, "", objIds({0, 1, 2, 2})},
        FileCase{"FixedIdIgnoresMarkers", "objects.obj", 3, 4, "", objIds({3, 3, 3, 3})},
        FileCase{"ZeroIsAFixedId", "objects.obj", 0, 4, "", objIds({0, 0, 0, 0})},
        FileCase{"OtherNegativeIdIsFixed", "objects.obj", -2, 4, "", objIds({-2, -2, -2, -2})},
        FileCase{"DegenerateTexturesKeepLoading", "degenerate_uv.obj", 1, 2, "",
                 [](const std::vector<Vertex>& v) {
                     for (int k = 0; k < 3; ++k) {
                         EXPECT_FALSE(std::isfinite(v[0].tan[k])) << k;
                         EXPECT_FALSE(std::isfinite(v[0].bitan[k])) << k;
                     }
                     // Vertex 3 opens the second face. Its finite frame shows that the broken one
                     // before it leaves nothing behind.
                     expectFloat3(v[3].tan, 1, 0, 0, "second face tangent");
                     expectFloat3(v[3].bitan, 0, 1, 0, "second face bitangent");
                 }},
        FileCase{"UnreadLinesIgnored", "ignored.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     expectFloat3(v[0].pos, 0, 0, 0, "first real position");
                     expectFloat3(v[1].pos, 1, 0, 0, "second real position");
                 }},
        FileCase{"CrLfLineEnds", "crlf.obj", -1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     checkUnitTriangle(v);
                     for (const Vertex& x : v) EXPECT_EQ(x.objId, 1) << "marker with CR counted";
                 }},
        FileCase{"LastLineWithoutLineFeed", "no_final_newline.obj", 1, 1, "", nullptr},
        FileCase{"ShortFaceRepeatsLastNumber", "short_face.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) {
                     expectFloat3(v[1].pos, 1, 0, 0, "second corner");
                     expectFloat3(v[2].pos, 0, 0, 0, "third corner is the last number again");
                 }},
        FileCase{"FloatOverflowIsInfinite", "float_overflow.obj", 1, 1, "",
                 [](const std::vector<Vertex>& v) { expectFloat3(v[0].pos, kInf, -kInf, 0, "overflow"); }},
        FileCase{"OutOfRangeFacesSkipped", "bad_indices.obj", 1, 2,
                 kIntFailed + "1 2  1 3  1\n" + kIntFailed + "1 3  1\n" + kIntFailed + "1\n" +
                     "{path}:10: face index out of range; 7 faces skipped\n",
                 [](const std::vector<Vertex>& v) {
                     expectFloat3(v[0].pos, 0, 0, 0, "first good face");
                     expectFloat3(v[3].pos, 0, 0, 1, "face after its position was read");
                 }}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(LoadObj, OneSkippedFaceIsReportedInTheSingular) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    CerrCapture err;
    loadObjText("v 0 0 0\nvt 0 0\nvn 0 0 1\n\nf 1/1/1 1/1/1 2/1/1\n", "mem.obj", vertices, indices,
                Float3{}, 1);
    EXPECT_EQ(err.str(), "mem.obj:5: face index out of range; 1 face skipped\n");
    // One bad corner drops the whole face; the two good corners must not be left in the list.
    EXPECT_TRUE(vertices.empty());
}

TEST(LoadObj, AppendsAfterWhatTheListsHold) {
    // A background quad's four vertices, then two models into the same lists.
    std::vector<Vertex> vertices(4);
    // A value neither model writes, so that an overwritten first record would be noticed.
    vertices[0].objId = 77;
    std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
    loadObj(fixture("objects.obj"), vertices, indices, -1);
    loadObj(fixture("triangle.obj"), vertices, indices, 5);
    ASSERT_EQ(vertices.size(), 4u + 12u + 3u);
    ASSERT_EQ(indices.size(), 6u + 12u + 3u);
    EXPECT_EQ(vertices[0].objId, 77) << "earlier records untouched";
    EXPECT_EQ(indices[5], 3u);
    EXPECT_EQ(indices[6], 4u) << "first model starts after the quad";
    // Six indices plus twelve put the second model at 18, while four vertices plus twelve make its
    // first vertex 16. The offset must come from the vertex count, not the index count.
    EXPECT_EQ(indices[18], 16u) << "second model starts after the first";
    // The quad has six indices for four vertices, so index and position stay two apart from there
    // on.
    for (size_t i = 6; i < indices.size(); ++i) EXPECT_EQ(indices[i], i - 2);
    // The object counter starts again for every file.
    EXPECT_EQ(vertices[4].objId, 0);
    EXPECT_EQ(vertices[16].objId, 5);
}

TEST(LoadObj, LoadingTwiceAppendsTwoCopies) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    loadObj(fixture("triangle.obj"), vertices, indices, 1);
    loadObj(fixture("triangle.obj"), vertices, indices, 1);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // Compares whole records byte by byte, so a field left unset or a changed sign of zero would
    // show too.
    EXPECT_EQ(std::memcmp(&vertices[0], &vertices[3], 3 * sizeof(Vertex)), 0);
}

TEST(LoadObj, FullFormWritesWorldPosition) {
    std::vector<Vertex> shortForm, fullForm;
    std::vector<uint32_t> indices;
    loadObj(fixture("triangle.obj"), shortForm, indices, 2);
    // The same index list takes both loads; this test does not look at it, as only the vertices
    // matter here.
    loadObj(fixture("triangle.obj"), fullForm, indices, Float3{1.5f, -2, 3}, 2);
    ASSERT_EQ(fullForm.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        expectFloat3(fullForm[i].worldPos, 1.5f, -2, 3, "worldPos");
        expectFloat3(fullForm[i].pos, shortForm[i].pos.x, shortForm[i].pos.y, shortForm[i].pos.z,
                     "same positions");
    }
}

TEST(LoadObj, UnopenableFileLeavesListsAlone) {
    // The second path is the fixture directory itself. It must be refused with the same message as
    // a missing file.
    const std::string paths[] = {fixture("no_such_file.obj"), fixture("")};
    for (const std::string& path : paths) {
        // Filled beforehand, so that clearing the lists would be caught as well as appending to
        // them.
        std::vector<Vertex> vertices(2);
        std::vector<uint32_t> indices = {0, 1};
        CerrCapture err;
        loadObj(path, vertices, indices, 1);
        EXPECT_EQ(err.str(), "cannot open " + path + "\n");
        EXPECT_EQ(vertices.size(), 2u);
        EXPECT_EQ(indices.size(), 2u);
    }
}

TEST(LoadObj, TextInMemoryMatchesTheFile) {
    std::vector<Vertex> fromFile, fromText;
    std::vector<uint32_t> indices;
    loadObj(fixture("crlf.obj"), fromFile, indices, -1);
    // The text uses plain line feeds and none after the face, while the file has CR LF ends. Equal
    // records show that neither affects the result; the lone "o" also makes both ids 1.
    loadObjText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 2\no\nf 1/1/1 2/2/1 3/3/1",
                "mem", fromText, indices, Float3{}, -1);
    // Both sizes are asserted first, because the comparison below reads three records from each
    // list.
    ASSERT_EQ(fromFile.size(), 3u);
    ASSERT_EQ(fromText.size(), 3u);
    EXPECT_EQ(std::memcmp(fromFile.data(), fromText.data(), 3 * sizeof(Vertex)), 0);
}

// Every file of the public corpus: whatever it holds, loading ends, reports
// at most messages, and every index it appends points at a record it appended.
TEST(ObjCorpus, EveryFileLoadsWithinItsLists) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ORVALITH_TESTDATA_DIR) / "objcorpus";
    // A missing corpus skips the test instead of failing it, so the suite can run without the
    // download.
    if (!fs::is_directory(dir)) GTEST_SKIP() << dir << " is absent: no corpus to load";
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".obj") continue;
        ++files;
        // Starting with one vertex and index 0 keeps index i equal to i for the entire list, and
        // exposes a loader that numbers from 0 instead of from the list's end.
        std::vector<Vertex> vertices(1);
        std::vector<uint32_t> indices = {0};
        // Swallows the loader's messages, which are allowed for these files and not compared.
        CerrCapture err;
        loadObj(entry.path().string(), vertices, indices, -1);
        EXPECT_EQ(vertices.size(), indices.size()) << entry.path();
        // Without the vertex put in beforehand, the count must be a multiple of three: faces are
        // appended whole or not at all.
        EXPECT_EQ((vertices.size() - 1) % 3, 0u) << entry.path();
        for (size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], i) << entry.path();
    }
    // A folder that exists but holds nothing to load is an error, unlike an absent one; otherwise
    // the loop would pass without loading anything.
    EXPECT_GT(files, 0u) << "the corpus folder holds no .obj file";
}

}  // namespace
