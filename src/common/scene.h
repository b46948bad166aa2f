// The scene record and the one vertex format of all scene geometry: plain
// records that the loaders, the GPU code, the scenes and the driver share.
//
// A scene factory describes a scene as a Scene value; the driver turns it into
// GPU objects, plays it for `duration` seconds and throws the objects away.
// Vertex is a GPU format: its byte layout is the vertex buffer layout that
// every scene vertex shader reads, so its size and offsets are fixed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/vectors.h"

struct Vertex {
    Float3 pos;         // "vPos": model coordinates
    Float2 tex;         // "vTex": v already flipped to 1 - v by the OBJ loader
    Float3 worldPos;    // "vWorldPos": the model's placement, not added to pos
    Float3 nor;         // "vNor"
    Float3 tan;         // "vTan": per-face tangent
    Float3 bitan;       // "vBitan": per-face bitangent
    int32_t objId = 0;  // "vObjId": the integer itself; shaders see its bit pattern
};

static_assert(sizeof(Float2) == 8 && sizeof(Float3) == 12, "vector records must be packed floats");
static_assert(sizeof(Vertex) == 72, "Vertex is 18 four-byte components");
static_assert(offsetof(Vertex, pos) == 0, "vPos offset");
static_assert(offsetof(Vertex, tex) == 12, "vTex offset");
static_assert(offsetof(Vertex, worldPos) == 20, "vWorldPos offset");
static_assert(offsetof(Vertex, nor) == 32, "vNor offset");
static_assert(offsetof(Vertex, tan) == 44, "vTan offset");
static_assert(offsetof(Vertex, bitan) == 56, "vBitan offset");
static_assert(offsetof(Vertex, objId) == 68, "vObjId offset");

// Loads a scene's textures into its linked program. Each returned value is at
// once the sampler uniform's location and the texture object's name.
using TextureBinder = std::vector<uint32_t>(uint32_t program);

struct Scene {
    float duration = 0;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::string vertexShader;
    std::string fragmentShader;
    TextureBinder* loadTextures = nullptr;
    std::string post_vert;
    std::string post_frag;
    int32_t postPasses = 0;
};

using SceneFactory = Scene();
