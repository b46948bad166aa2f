// The screen-filling rectangle most scenes paint with their fragment shader.
#pragma once
#include <cstdint>
#include <vector>

#include "common/scene.h"

// Appends four vertices and the indices 0,1,2,2,3,0 (not offset: call it on
// empty lists, before anything else is appended).
void appendBackgroundQuad(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);
