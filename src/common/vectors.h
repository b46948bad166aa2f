// The small vector records and the 4x4 matrix that every layer passes around:
// vertex fields, camera vectors and the matrix handed to glUniformMatrix4fv.
//
// Vectors are plain records addressable by name (x, y, z, w) or by index;
// a mat4 is four columns of four floats, column-major, exactly the layout
// glUniformMatrix4fv takes without transposing.
#pragma once

struct Float2 {
    float x = 0, y = 0;
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }
};

struct Float3 {
    float x = 0, y = 0, z = 0;
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

// M[c][r] is column c, row r.
typedef float mat4[4][4];
