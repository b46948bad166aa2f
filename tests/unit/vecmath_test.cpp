// The camera's vector and matrix library: column-major layout and product
// order, aliasing in mat4Mul, the look-at and projection matrices, and the
// index-order sums that keep results identical across compilers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "camera/vecmath.h"

namespace {

// M·p for a column vector p, summed in double so the check itself adds no
// rounding of its own for the small integers used here.
Float4 apply(const mat4 M, const Float4& p) {
    Float4 out;
    for (int r = 0; r < 4; ++r) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += static_cast<double>(M[k][r]) * p[k];
        out[r] = static_cast<float>(sum);
    }
    return out;
}

bool sameBits(const mat4 a, const mat4 b) { return std::memcmp(a, b, sizeof(mat4)) == 0; }

void fill(mat4 M, float start, float step) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) M[c][r] = start + step * static_cast<float>(c * 4 + r * 3 % 7);
}

TEST(Mat4, IdentityHasOnesOnTheDiagonalOnly) {
    mat4 M;
    fill(M, 3.0f, 1.0f);
    mat4Identity(M);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(M[c][r], c == r ? 1.0f : 0.0f) << c << "," << r;
}

TEST(Mat4, RowReadsAcrossColumns) {
    mat4 M;
    fill(M, 0.0f, 1.0f);
    M[0][2] = 10;
    M[1][2] = 11;
    M[2][2] = 12;
    M[3][2] = 13;
    Float4 row;
    mat4Row(row, M, 2);
    EXPECT_EQ(row.x, 10);
    EXPECT_EQ(row.y, 11);
    EXPECT_EQ(row.z, 12);
    EXPECT_EQ(row.w, 13);
}

TEST(Mat4Mul, IdentityOnEitherSideKeepsTheOtherExactly) {
    mat4 a, id, out;
    fill(a, 0.1f, 0.37f);
    mat4Identity(id);
    mat4Mul(out, id, a);
    EXPECT_TRUE(sameBits(out, a));
    mat4Mul(out, a, id);
    EXPECT_TRUE(sameBits(out, a));
}

// (a·b)·p must equal a·(b·p): this pins the column-major layout and the
// operand order (a is applied last).
TEST(Mat4Mul, ComposesTransformsInOperandOrder) {
    mat4 a, b, ab;
    fill(a, 1.0f, 1.0f);
    fill(b, -3.0f, 2.0f);
    a[3][0] = 7;  // some asymmetry, so a transposed layout cannot pass
    mat4Mul(ab, a, b);
    const Float4 p{1, -2, 3, 1};
    const Float4 viaProduct = apply(ab, p);
    const Float4 stepwise = apply(a, apply(b, p));
    for (int r = 0; r < 4; ++r) EXPECT_EQ(viaProduct[r], stepwise[r]) << r;

    // Translate then scale versus scale then translate.
    mat4 t, s, ts;
    mat4Translate(t, 1, 2, 3);
    mat4Identity(s);
    s[0][0] = s[1][1] = s[2][2] = 2;
    mat4Mul(ts, t, s);
    const Float4 moved = apply(ts, Float4{1, 1, 1, 1});
    EXPECT_EQ(moved.x, 3);
    EXPECT_EQ(moved.y, 4);
    EXPECT_EQ(moved.z, 5);
}

struct AliasCase {
    const char* name;
    bool outIsA;
    bool outIsB;
};

class Mat4MulAlias : public testing::TestWithParam<AliasCase> {};

TEST_P(Mat4MulAlias, OverwritingAnOperandGivesTheSameProduct) {
    const AliasCase& c = GetParam();
    mat4 a, b, expected;
    fill(a, 0.25f, 0.5f);
    fill(b, -1.5f, 0.75f);
    if (c.outIsA && c.outIsB) mat4Copy(b, a);
    mat4Mul(expected, a, b);
    mat4 out;
    mat4Copy(out, c.outIsA ? a : b);
    mat4Mul(out, c.outIsA ? out : a, c.outIsB ? out : b);
    EXPECT_TRUE(sameBits(out, expected));
}

INSTANTIATE_TEST_SUITE_P(Operands, Mat4MulAlias,
                         testing::Values(AliasCase{"OutputIsLeft", true, false},
                                         AliasCase{"OutputIsRight", false, true},
                                         AliasCase{"OutputIsBoth", true, true}),
                         [](const testing::TestParamInfo<AliasCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Mat4Translate, WritesIdentityWithTranslationColumn) {
    mat4 T;
    fill(T, 5, 5);
    mat4Translate(T, 1.5f, -2, 3);
    mat4 expected;
    mat4Identity(expected);
    expected[3][0] = 1.5f;
    expected[3][1] = -2;
    expected[3][2] = 3;
    EXPECT_TRUE(sameBits(T, expected));
}

TEST(Mat4TranslateInPlace, OnIdentityMatchesTranslate) {
    mat4 M, T;
    mat4Identity(M);
    mat4TranslateInPlace(M, 0.1f, -7.25f, 1e6f);
    mat4Translate(T, 0.1f, -7.25f, 1e6f);
    EXPECT_TRUE(sameBits(M, T));
}

TEST(Mat4TranslateInPlace, OnRotationMovesByTheRotatedOffset) {
    // A quarter turn about z: x goes to y, y to -x.
    mat4 R;
    mat4Identity(R);
    R[0][0] = 0;
    R[0][1] = 1;
    R[1][0] = -1;
    R[1][1] = 0;
    mat4TranslateInPlace(R, 2, 3, 4);
    EXPECT_EQ(R[3][0], -3);
    EXPECT_EQ(R[3][1], 2);
    EXPECT_EQ(R[3][2], 4);
    EXPECT_EQ(R[3][3], 1);
    EXPECT_EQ(R[0][1], 1) << "only column 3 changes";
}

TEST(Mat4TranslateInPlace, IsMultiplicationByTranslationOnTheRight) {
    mat4 M, T, expected;
    fill(M, 1, 1);
    mat4Translate(T, -2, 5, 3);
    mat4Mul(expected, M, T);
    mat4TranslateInPlace(M, -2, 5, 3);
    EXPECT_TRUE(sameBits(M, expected));
}

// Eye-space depth -near lands on normalised depth -1 and -far on +1, and the
// field of view maps the top of the frustum to y = 1.
TEST(Mat4Perspective, MapsTheFrustumToClipSpace) {
    const float fov = 1.2f, aspect = 1.5f, nearPlane = 0.5f, farPlane = 100.0f;
    mat4 P;
    mat4Perspective(P, fov, aspect, nearPlane, farPlane);
    auto ndc = [&](float x, float y, float z) {
        const Float4 clip = apply(P, Float4{x, y, z, 1});
        return Float3{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
    };
    EXPECT_NEAR(ndc(0, 0, -nearPlane).z, -1.0f, 1e-6f);
    EXPECT_NEAR(ndc(0, 0, -farPlane).z, 1.0f, 1e-5f);
    const float top = 10.0f * std::tan(fov / 2);
    EXPECT_NEAR(ndc(0, top, -10).y, 1.0f, 1e-6f);
    EXPECT_NEAR(ndc(top * aspect, 0, -10).x, 1.0f, 1e-6f);
    EXPECT_EQ(P[2][3], -1.0f);
    EXPECT_EQ(P[3][3], 0.0f);
}

struct LookAtCase {
    const char* name;
    Float3 eye, center, up;
    float translation[3];  // expected column 3 (x, y, z)
};

class Mat4LookAt : public testing::TestWithParam<LookAtCase> {};

TEST_P(Mat4LookAt, AxisAlignedViewsHaveIdentityRotation) {
    const LookAtCase& c = GetParam();
    mat4 M;
    mat4LookAt(M, c.eye, c.center, c.up);
    mat4 expected;
    mat4Translate(expected, c.translation[0], c.translation[1], c.translation[2]);
    for (int col = 0; col < 4; ++col)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(M[col][r], expected[col][r]) << col << "," << r;
}

INSTANTIATE_TEST_SUITE_P(
    Views, Mat4LookAt,
    testing::Values(LookAtCase{"AtOrigin", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}},
                    LookAtCase{"BackedOff", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {0, 0, -5}},
                    // up needs neither unit length nor to be perpendicular
                    LookAtCase{"SlantedLongUp", {0, 0, 0}, {0, 0, -1}, {0, 3, 1}, {0, 0, 0}},
                    LookAtCase{"Shifted", {1, 2, 3}, {1, 2, -4}, {0, 0.5f, 0}, {-1, -2, -3}}),
    [](const testing::TestParamInfo<LookAtCase>& info) { return std::string(info.param.name); });

TEST(Mat4LookAtGeneral, MovesEyeToOriginAndCentreOntoMinusZ) {
    const Float3 eye{1, 2, 3}, center{-4, 0.5f, 7}, up{0.3f, 1, 0.2f};
    mat4 M;
    mat4LookAt(M, eye, center, up);
    const Float4 e = apply(M, Float4{eye.x, eye.y, eye.z, 1});
    EXPECT_NEAR(e.x, 0, 1e-5);
    EXPECT_NEAR(e.y, 0, 1e-5);
    EXPECT_NEAR(e.z, 0, 1e-5);
    const Float4 c = apply(M, Float4{center.x, center.y, center.z, 1});
    Float3 d;
    float3Sub(d, center, eye);
    EXPECT_NEAR(c.x, 0, 1e-5);
    EXPECT_NEAR(c.y, 0, 1e-5);
    EXPECT_NEAR(c.z, -float3Length(d), 1e-5);
    // The up vector ends up in the upper half of the view.
    EXPECT_GT(apply(M, Float4{up.x, up.y, up.z, 0}).y, 0);
}

// The third row is the cross product of the other two as computed, not a
// renormalised copy: the show's matrices depend on those last bits.
TEST(Mat4LookAtGeneral, TrueUpIsNotRenormalised) {
    const Float3 eye{1.37f, 2, 3}, center{-4, 0.5f, 7}, up{0.3f, 1, 0.2f};
    mat4 M;
    mat4LookAt(M, eye, center, up);
    const Float3 s{M[0][0], M[1][0], M[2][0]};
    const Float3 f{-M[0][2], -M[1][2], -M[2][2]};
    Float3 t, renormalised;
    float3Cross(t, s, f);
    float3Normalize(renormalised, t);
    EXPECT_EQ(M[0][1], t.x);
    EXPECT_EQ(M[1][1], t.y);
    EXPECT_EQ(M[2][1], t.z);
    ASSERT_FALSE(renormalised.x == t.x && renormalised.y == t.y && renormalised.z == t.z)
        << "pick a view whose true up is not exactly unit, or this proves nothing";
}

TEST(Mat4LookAtGeneral, DegenerateViewsGiveNonFiniteMatrices) {
    const struct {
        Float3 eye, center, up;
    } cases[] = {{{1, 2, 3}, {1, 2, 3}, {0, 1, 0}}, {{0, 0, 0}, {0, 5, 0}, {0, 1, 0}}};
    for (const auto& c : cases) {
        mat4 M;
        mat4LookAt(M, c.eye, c.center, c.up);
        EXPECT_FALSE(std::isfinite(M[0][0])) << "no check, no trap: non-finite result";
    }
}

TEST(Float3, SubScaleCross) {
    Float3 r;
    float3Sub(r, Float3{5, 7, 9}, Float3{1, 2, 3});
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.z, 6);
    float3Scale(r, r, 0.5f);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 2.5f);
    EXPECT_EQ(r.z, 3);
    float3Cross(r, Float3{1, 2, 3}, Float3{4, 5, 6});
    EXPECT_EQ(r.x, -3);
    EXPECT_EQ(r.y, 6);
    EXPECT_EQ(r.z, -3);
    float3Cross(r, Float3{1, 0, 0}, Float3{0, 1, 0});
    EXPECT_EQ(r.z, 1) << "right-handed";
}

// Sums run in index order. With 1 + 1e8 - 1e8 in float the order shows:
// index order loses the 1, reverse order keeps it.
TEST(Float3, DotsSumInIndexOrder) {
    EXPECT_EQ(float3Dot(Float3{1, 1e8f, -1e8f}, Float3{1, 1, 1}), 0.0f);
    EXPECT_EQ(float3Dot(Float3{1, 2, 3}, Float3{4, -5, 6}), 12.0f);
    EXPECT_EQ(float4Dot(Float4{1, 1e8f, -1e8f, 0.5f}, Float4{1, 1, 1, 1}), 0.5f);
    EXPECT_EQ(float4Dot(Float4{1, 2, 3, 4}, Float4{4, -5, 6, 0.5f}), 14.0f);
}

TEST(Float3, LengthAndNormalizeInPlace) {
    Float3 v{3, 4, 12};
    EXPECT_EQ(float3Length(v), 13.0f);
    float3Normalize(v, v);
    EXPECT_NEAR(v.x, 3.0f / 13, 1e-7);
    EXPECT_NEAR(v.y, 4.0f / 13, 1e-7);
    EXPECT_NEAR(v.z, 12.0f / 13, 1e-7);
    Float3 zero, r;
    float3Normalize(r, zero);
    EXPECT_FALSE(std::isfinite(r.x));
}

}  // namespace
