// Single-precision vector and matrix operations behind the camera: identity,
// products, translations, the perspective projection and the look-at view.
//
// Every sum runs in index order and every intermediate is a float, so the
// camera's matrices come out bit for bit the same on every compiler we build
// with; nothing here checks its input (a zero vector normalises to non-finite
// components, and that is what the caller gets).
#include "camera/vecmath.h"

#include <cmath>

void mat4Identity(mat4 M) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) M[c][r] = c == r ? 1.0f : 0.0f;
}

void mat4Copy(mat4 M, const mat4 N) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) M[c][r] = N[c][r];
}

void mat4Row(Float4& r, const mat4 M, int i) {
    for (int k = 0; k < 4; ++k) r[k] = M[k][i];
}

void mat4Mul(mat4 M, const mat4 a, const mat4 b) {
    // Built aside first: M is allowed to be a or b.
    mat4 temp;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            temp[c][r] = 0.0f;
            for (int k = 0; k < 4; ++k) temp[c][r] += a[k][r] * b[c][k];
        }
    }
    mat4Copy(M, temp);
}

void mat4Translate(mat4 T, float x, float y, float z) {
    mat4Identity(T);
    T[3][0] = x;
    T[3][1] = y;
    T[3][2] = z;
}

void mat4TranslateInPlace(mat4 M, float x, float y, float z) {
    // t[3] is 0, so the element being updated never feeds its own sum and the
    // column can be rewritten row by row.
    const Float4 t{x, y, z, 0.0f};
    for (int i = 0; i < 4; ++i) {
        Float4 r;
        mat4Row(r, M, i);
        M[3][i] += float4Dot(r, t);
    }
}

void mat4Perspective(mat4 m, float fov, float aspect, float nearPlane, float farPlane) {
    const float a = 1.0f / std::tan(fov / 2.0f);
    m[0][0] = a / aspect;
    m[0][1] = 0.0f;
    m[0][2] = 0.0f;
    m[0][3] = 0.0f;

    m[1][0] = 0.0f;
    m[1][1] = a;
    m[1][2] = 0.0f;
    m[1][3] = 0.0f;

    m[2][0] = 0.0f;
    m[2][1] = 0.0f;
    m[2][2] = -((farPlane + nearPlane) / (farPlane - nearPlane));
    m[2][3] = -1.0f;

    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = -((2.0f * farPlane * nearPlane) / (farPlane - nearPlane));
    m[3][3] = 0.0f;
}

void mat4LookAt(mat4 m, const Float3& eye, const Float3& center, const Float3& up) {
    Float3 f;
    float3Sub(f, center, eye);
    float3Normalize(f, f);

    Float3 s;
    float3Cross(s, f, up);
    float3Normalize(s, s);

    // s and f are unit and perpendicular, so t is left as the cross product
    // gives it; renormalising would change the last bits of the matrix.
    Float3 t;
    float3Cross(t, s, f);

    for (int c = 0; c < 3; ++c) {
        m[c][0] = s[c];
        m[c][1] = t[c];
        m[c][2] = -f[c];
        m[c][3] = 0.0f;
    }
    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = 0.0f;
    m[3][3] = 1.0f;

    mat4TranslateInPlace(m, -eye[0], -eye[1], -eye[2]);
}

void float3Sub(Float3& r, const Float3& a, const Float3& b) {
    for (int i = 0; i < 3; ++i) r[i] = a[i] - b[i];
}

void float3Scale(Float3& r, const Float3& v, float s) {
    for (int i = 0; i < 3; ++i) r[i] = v[i] * s;
}

float float3Dot(const Float3& a, const Float3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float float3Length(const Float3& v) { return std::sqrt(float3Dot(v, v)); }

void float3Normalize(Float3& r, const Float3& v) {
    const float k = 1.0f / float3Length(v);
    float3Scale(r, v, k);
}

void float3Cross(Float3& r, const Float3& a, const Float3& b) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

float float4Dot(const Float4& a, const Float4& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
