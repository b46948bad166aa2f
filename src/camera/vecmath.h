// Small single-precision vector and matrix operations for the camera. Every
// operation that produces a vector or matrix writes it through its first
// parameter; the records themselves live in common/vectors.h.
#pragma once
#include "common/vectors.h"

void mat4Identity(mat4 M);
void mat4Copy(mat4 M, const mat4 N);
void mat4Row(Float4& r, const mat4 M, int i);
void mat4Mul(mat4 M, const mat4 a, const mat4 b);
void mat4Translate(mat4 T, float x, float y, float z);
void mat4TranslateInPlace(mat4 M, float x, float y, float z);
void mat4Perspective(mat4 m, float fov, float aspect, float nearPlane, float farPlane);
void mat4LookAt(mat4 m, const Float3& eye, const Float3& center, const Float3& up);

void float3Sub(Float3& r, const Float3& a, const Float3& b);
void float3Scale(Float3& r, const Float3& v, float s);
float float3Dot(const Float3& a, const Float3& b);
float float3Length(const Float3& v);
void float3Normalize(Float3& r, const Float3& v);
void float3Cross(Float3& r, const Float3& a, const Float3& b);
float float4Dot(const Float4& a, const Float4& b);
