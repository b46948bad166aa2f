// Wavefront OBJ loader for the small subset the show's meshes use: positions,
// texture coordinates, normals, "o" markers and triangles given as
// position/texture/normal corners. Every face corner becomes its own Vertex,
// with the face's (unnormalised) tangent frame.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/scene.h"

// objId -1 numbers the objects by the "o" lines read so far.
void loadObj(const std::string& path, std::vector<Vertex>& vertices,
             std::vector<uint32_t>& indices, int32_t objId);
void loadObj(const std::string& path, std::vector<Vertex>& vertices,
             std::vector<uint32_t>& indices, Float3 worldPos, int32_t objId);
// What loadObj does with a file's content, on OBJ text already in memory;
// `name` only labels the messages.
void loadObjText(std::string_view text, std::string_view name, std::vector<Vertex>& vertices,
                 std::vector<uint32_t>& indices, Float3 worldPos, int32_t objId);

// Cuts the first word (up to the first single space) off `line`. Without a
// space the whole line is the word and `line` stays as it is.
std::string_view nextWord(std::string_view& line);
float parseFloat(std::string_view& line);
int32_t parseInt(std::string_view& line);

// Tangent (first) and bitangent (second) of one face; indices are 1-based.
// Indices outside the lists give NaN components instead of a read.
std::pair<Float3, Float3> computeTangents(const std::vector<Float3>& temp_vertices,
                                          const uint32_t vertexIndex[3],
                                          const std::vector<Float2>& temp_uvs,
                                          const uint32_t uvIndex[3]);
