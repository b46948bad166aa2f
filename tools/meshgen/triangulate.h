// Triangulation of planar polygons with holes by ear clipping, for the caps
// of extruded parts (plates with windows, wheel crossings, leaves, hands).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "geom.h"

namespace meshgen {

// `outer` and each hole may come in either orientation. The result holds
// counter-clockwise triangles as indices into the points of outer followed
// by those of each hole in turn. Collinear runs are clipped away without
// emitting zero-area triangles.
std::vector<std::array<uint32_t, 3>> triangulate(const std::vector<Vec2>& outer,
                                                 const std::vector<std::vector<Vec2>>& holes);

double signedArea(const std::vector<Vec2>& loop);  // positive when counter-clockwise

}  // namespace meshgen
