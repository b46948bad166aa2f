// Scene geometry on the GPU: one vertex and one index buffer per scene, and
// the per-frame attribute set-up that maps Vertex fields onto "vPos".."vObjId".
#pragma once
#include <cstdint>
#include <vector>

#include "common/scene.h"

// Creates a buffer with the list's bytes and leaves it bound to `target`.
uint32_t createBuffer(uint32_t target, const std::vector<Vertex>& list);
uint32_t createBuffer(uint32_t target, const std::vector<uint32_t>& list);

// Points attribute `location` at the next `components` floats of the 72-byte
// Vertex; `restart` starts again at offset 0.
void setVertexAttribute(int32_t location, int32_t components, bool restart);

// The running offset in floats (for tests).
int32_t currentAttributeOffset();
