// The background quad: its exact vertices and indices, its byte image as the
// vertex buffer receives it, and how it behaves when appended to lists that
// already hold geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assets/backgroundquad.h"

namespace {

struct Corner {
    float x, y, u, v;
};

// bottom left, top left, top right, bottom right
const Corner kCorners[4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1.8f, 0}, {1, -1, 1.8f, 1}};

void expectQuadVertex(const Vertex& vertex, const Corner& corner) {
    EXPECT_EQ(vertex.pos.x, corner.x);
    EXPECT_EQ(vertex.pos.y, corner.y);
    EXPECT_EQ(vertex.pos.z, 0.0f);
    EXPECT_EQ(vertex.tex.x, corner.u);
    EXPECT_EQ(vertex.tex.y, corner.v);
    for (const Float3* zero : {&vertex.worldPos, &vertex.nor, &vertex.tan, &vertex.bitan}) {
        EXPECT_EQ(zero->x, 0.0f);
        EXPECT_EQ(zero->y, 0.0f);
        EXPECT_EQ(zero->z, 0.0f);
    }
    EXPECT_EQ(vertex.objId, 0);
}

TEST(BackgroundQuad, EmptyListsGetFourCornersAndTwoTriangles) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);
    ASSERT_EQ(vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectQuadVertex(vertices[i], kCorners[i]);
    }
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
}

TEST(BackgroundQuad, RightEdgeIsNearestFloatToOnePointEight) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);
    float largest = 0;
    for (const Vertex& v : vertices) {
        EXPECT_NE(v.tex.x, 1.0f);
        largest = std::max(largest, v.tex.x);
    }
    EXPECT_EQ(static_cast<double>(largest), 1.7999999523162842);
}

// Both triangles must reach the screen clockwise: front faces are culled.
TEST(BackgroundQuad, TrianglesWindClockwise) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);
    for (size_t t = 0; t < indices.size(); t += 3) {
        const Float3& a = vertices[indices[t]].pos;
        const Float3& b = vertices[indices[t + 1]].pos;
        const Float3& c = vertices[indices[t + 2]].pos;
        const float signedArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        EXPECT_LT(signedArea, 0.0f) << "triangle " << t / 3;
    }
}

// What the vertex buffer receives: 288 bytes, pos and tex at offsets 0 and 12
// of each 72-byte slot, zeros everywhere else.
TEST(BackgroundQuad, ByteImageIsFourVertexSlots) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);
    ASSERT_EQ(vertices.size() * sizeof(Vertex), 288u);
    ASSERT_EQ(indices.size() * sizeof(uint32_t), 24u);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(vertices.data());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        float slot[18];
        std::memcpy(slot, bytes + 72 * i, sizeof(slot));
        const float expected[5] = {kCorners[i].x, kCorners[i].y, 0.0f, kCorners[i].u, kCorners[i].v};
        for (int f = 0; f < 5; ++f) EXPECT_EQ(slot[f], expected[f]) << "float " << f;
        for (int b = 20; b < 72; ++b) EXPECT_EQ(bytes[72 * i + b], 0) << "byte " << b;
    }
}

// The indices are not shifted: the quad only makes sense first, so geometry
// appended before it would be named by them instead.
TEST(BackgroundQuad, AppendsAfterExistingGeometryWithoutOffset) {
    std::vector<Vertex> vertices(2);
    vertices[0].objId = 5;
    vertices[1].objId = 6;
    std::vector<uint32_t> indices = {0, 1, 1};
    appendBackgroundQuad(vertices, indices);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(vertices[0].objId, 5);
    EXPECT_EQ(vertices[1].objId, 6);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectQuadVertex(vertices[2 + i], kCorners[i]);
    }
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 1, 0, 1, 2, 2, 3, 0}));
}

}  // namespace
