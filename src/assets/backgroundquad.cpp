// The screen-filling background rectangle: four fixed vertices in normalised
// device coordinates and the two clockwise triangles over them.
#include "assets/backgroundquad.h"

namespace {

Vertex quadVertex(float x, float y, float u, float v) {
    Vertex vertex;  // every field not set here stays zero, objId included
    vertex.pos = {x, y, 0.0f};
    vertex.tex = {u, v};
    return vertex;
}

}  // namespace

void appendBackgroundQuad(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    // u runs to 1.8, the projection's aspect ratio, so shaders that paint in
    // texture space see square units on the 16:9 screen.
    const std::vector<Vertex> bgVertices = {
        quadVertex(-1.0f, -1.0f, 0.0f, 1.0f),  // bottom left
        quadVertex(-1.0f, 1.0f, 0.0f, 0.0f),   // top left
        quadVertex(1.0f, 1.0f, 1.8f, 0.0f),    // top right
        quadVertex(1.0f, -1.0f, 1.8f, 1.0f),   // bottom right
    };
    vertices.insert(vertices.end(), bgVertices.begin(), bgVertices.end());

    // Not offset by what the lists already hold: the quad always comes first.
    const std::vector<uint32_t> bgIndices = {0, 1, 2, 2, 3, 0};
    indices.insert(indices.end(), bgIndices.begin(), bgIndices.end());
}
