// A contact sheet of the meshes for looking at them: each mesh (and the
// assembled clock) drawn from a few orthographic views, shaded, culled the
// way the program culls, so a face wound the wrong way shows as a hole.
#pragma once
#include <string>
#include <vector>

#include "meshes.h"

namespace meshgen {

// Rows: each mesh in order, then the clock assembled from its four meshes.
// Columns: front, side, top and an oblique view (only view `onlyView` when it
// is 0..3). Returns false when the PNG cannot be written.
bool writePreview(const std::vector<NamedMesh>& meshes, const std::string& path, int cell = 360,
                  int onlyView = -1);

}  // namespace meshgen
