// Writes a Mesh as the OBJ subset the program's loader reads: "o", "v",
// "vt", "vn" and "f a/b/c a/b/c a/b/c" lines, single spaces, absolute
// 1-based indices, numbers rounded to five decimals with trailing zeros cut.
#pragma once
#include <string>

#include "mesh.h"

namespace meshgen {

// Five decimals at most, no trailing zeros, no negative zero ("0.5", "-2", "0").
std::string formatNumber(double x);

// Each object's new positions, texture coordinates and normals are written
// right after its "o" line, before its faces; equal values are written once.
std::string objText(const Mesh& mesh);

// Writes the text to `path`; false (with errno set) when the file cannot be written.
bool writeFile(const std::string& path, const std::string& text);

}  // namespace meshgen
