// The OBJ files the build wrote into media/, read through the program's own
// loader: they load without a message, every tangent frame is finite, every
// face is wound clockwise seen from outside (its winding normal agrees with
// the file's normals, and each object is a closed solid with the negative
// signed volume that winding gives), the movement has the objects layout.h
// lists, the clock is ordered back to front, and the parts sit where
// layout.h says they do.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "assets/objloader.h"
#include "layout.h"

namespace {

struct Loaded {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::string messages;
};

Loaded load(const std::string& file) {
    Loaded l;
    testing::internal::CaptureStderr();
    loadObj(std::string(ORVALITH_RUN_DIR) + "/media/" + file, l.vertices, l.indices, -1);
    l.messages = testing::internal::GetCapturedStderr();
    return l;
}

Float3 sub(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Float3 crossf(Float3 a, Float3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dotf(Float3 a, Float3 b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
bool finite(Float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

using Key = std::tuple<long, long, long>;
Key key(Float3 p) { return Key{std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5)}; }

struct MeshFile {
    const char* file;
    int objects;
    size_t maxTriangles;
};

void PrintTo(const MeshFile& m, std::ostream* os) { *os << m.file; }

class MediaMeshes : public testing::TestWithParam<MeshFile> {};

TEST_P(MediaMeshes, LoadWithoutMessagesAndWithFiniteTangentFrames) {
    Loaded l = load(GetParam().file);
    EXPECT_EQ(l.messages, "");
    ASSERT_FALSE(l.vertices.empty());
    ASSERT_EQ(l.indices.size(), l.vertices.size());
    EXPECT_LE(l.vertices.size() / 3, GetParam().maxTriangles);
    for (size_t i = 0; i < l.vertices.size(); ++i) {
        const Vertex& v = l.vertices[i];
        ASSERT_TRUE(finite(v.tan) && finite(v.bitan)) << "vertex " << i;
        ASSERT_GT(dotf(v.tan, v.tan), 0) << "vertex " << i;
        ASSERT_NEAR(dotf(v.nor, v.nor), 1.0, 1e-3) << "vertex " << i;
    }
}

TEST_P(MediaMeshes, FacesAreClockwiseFromOutsideAndObjectsAreClosed) {
    Loaded l = load(GetParam().file);
    ASSERT_EQ(l.indices.size() % 3, 0u);
    std::map<int, double> volume;
    std::map<int, std::map<std::pair<Key, Key>, int>> edges;
    size_t against = 0;
    for (size_t f = 0; f < l.indices.size(); f += 3) {
        const Vertex& a = l.vertices[l.indices[f]];
        const Vertex& b = l.vertices[l.indices[f + 1]];
        const Vertex& c = l.vertices[l.indices[f + 2]];
        // Clockwise seen from outside: the right-hand normal points inwards.
        Float3 n = crossf(sub(b.pos, a.pos), sub(c.pos, a.pos));
        for (const Vertex* v : {&a, &b, &c})
            if (dotf(n, v->nor) >= 0) ++against;
        volume[a.objId] += dotf(a.pos, crossf(b.pos, c.pos)) / 6.0;
        auto& e = edges[a.objId];
        e[{key(a.pos), key(b.pos)}]++;
        e[{key(b.pos), key(c.pos)}]++;
        e[{key(c.pos), key(a.pos)}]++;
    }
    EXPECT_EQ(against, 0u) << "corners whose normal disagrees with the winding";
    for (const auto& [id, e] : edges) {
        size_t open = 0;
        for (const auto& [edge, count] : e) {
            auto back = e.find({edge.second, edge.first});
            if (back == e.end() || back->second != count) ++open;
        }
        EXPECT_EQ(open, 0u) << "object " << id << " is not closed";
        EXPECT_LT(volume[id], 0) << "object " << id;
    }
}

TEST_P(MediaMeshes, NumberTheirObjectsFromOne) {
    Loaded l = load(GetParam().file);
    std::map<int, size_t> faces;
    for (size_t f = 0; f < l.indices.size(); f += 3) faces[l.vertices[l.indices[f]].objId]++;
    ASSERT_EQ(faces.size(), static_cast<size_t>(GetParam().objects));
    int expected = 1;
    for (const auto& [id, count] : faces) {
        EXPECT_EQ(id, expected++);
        EXPECT_GT(count, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MediaMeshes,
                         testing::Values(MeshFile{"clock.obj", 1, 15000}, MeshFile{"pendulum.obj", 1, 4000},
                                         MeshFile{"hourhand.obj", 1, 2000}, MeshFile{"minutehand.obj", 1, 2000},
                                         MeshFile{"movement.obj", layout::kMovementObjectCount, 40000},
                                         MeshFile{"cube.obj", 1, 12}),
                         [](const testing::TestParamInfo<MeshFile>& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

struct Bounds {
    Float3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(Float3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

Bounds boundsOf(const Loaded& l) {
    Bounds b;
    for (const Vertex& v : l.vertices) b.add(v.pos);
    return b;
}

TEST(ClockMeshes, ClockFacesRunBackToFront) {
    Loaded l = load("clock.obj");
    double last = -1e9;
    for (size_t f = 0; f < l.indices.size(); f += 3) {
        double z = 0;
        for (int k = 0; k < 3; ++k) z += l.vertices[l.indices[f + k]].pos.z;
        ASSERT_GE(z / 3, last - 1e-5) << "face " << f / 3;
        last = z / 3;
    }
}

// The clock-face scene's vertex shader takes over the clock's first 29 faces
// (stand-ins for the dial disc, the front board and the wall, drawn first so
// that the depth test spares what lies behind them). That is only safe while
// those faces are the back of the roof, flat against the wall and facing it,
// which no camera of the show sees: a generator change that puts anything
// else first would make a visible part of the clock vanish.
TEST(ClockMeshes, FirstFacesAreTheHiddenBackOfTheRoof) {
    Loaded l = load("clock.obj");
    constexpr size_t kTakenOver = 29;
    ASSERT_GE(l.indices.size(), kTakenOver * 3);
    for (size_t f = 0; f < kTakenOver; ++f) {
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = l.vertices[l.indices[3 * f + k]];
            EXPECT_GE(v.pos.z, -1.351f) << "face " << f;
            EXPECT_LE(v.pos.z, -1.329f) << "face " << f;
            EXPECT_LT(v.nor.z, -0.999f) << "face " << f << " does not face the wall";
            EXPECT_EQ(static_cast<int>(std::floor(v.tex.x)), layout::kBandRoof) << "face " << f;
        }
    }
}

TEST(ClockMeshes, ClockFillsItsDocumentedBoundsAndTheDialSitsAtTheOrigin) {
    Loaded l = load("clock.obj");
    Bounds b = boundsOf(l);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.lo[i], layout::kClockBoundsMin[i], 0.005) << "axis " << i;
        EXPECT_NEAR(b.hi[i], layout::kClockBoundsMax[i], 0.005) << "axis " << i;
    }
    // The enamel band: a disc of the dial radius about the origin at the dial surface.
    float rMax = 0, zMax = -1e9f;
    for (const Vertex& v : l.vertices)
        if (std::floor(v.tex.x) == layout::kBandEnamel) {
            rMax = std::max(rMax, std::hypot(v.pos.x, v.pos.y));
            zMax = std::max(zMax, v.pos.z);
        }
    EXPECT_NEAR(rMax, layout::kDialRadius, 1e-4);
    EXPECT_NEAR(zMax, layout::kDialSurfaceZ, 1e-4);
    // The brass bezel stands proud of the dial.
    float bezelTop = -1e9f;
    for (const Vertex& v : l.vertices)
        if (std::floor(v.tex.x) == layout::kBandBrass && std::hypot(v.pos.x, v.pos.y) < layout::kBezelOuterRadius + 1e-3f)
            bezelTop = std::max(bezelTop, v.pos.z);
    EXPECT_NEAR(bezelTop, layout::kBezelTopZ, 1e-4);
}

TEST(ClockMeshes, HandsPointToTwelveFromTheDialCentreInTheirLayers) {
    struct Hand {
        const char* file;
        float length;
        const float* z;
    };
    for (const Hand& h : {Hand{"hourhand.obj", layout::kHourHandLength, layout::kHourHandZ},
                          Hand{"minutehand.obj", layout::kMinuteHandLength, layout::kMinuteHandZ}}) {
        Loaded l = load(h.file);
        Bounds b = boundsOf(l);
        EXPECT_NEAR(b.hi.y, h.length, 1e-4) << h.file;
        EXPECT_NEAR(b.lo.x, -b.hi.x, 1e-4) << h.file << " is not symmetric about the pivot";
        EXPECT_GE(b.lo.z, layout::kDialSurfaceZ) << h.file;
        // The blade (away from the hub) is a plate between the hand's two faces.
        for (const Vertex& v : l.vertices)
            if (v.pos.y > 0.15f) {
                ASSERT_GE(v.pos.z, h.z[0] - 1e-5f) << h.file;
                ASSERT_LE(v.pos.z, h.z[1] + 1e-5f) << h.file;
            }
    }
    // The minute hand lies in front of the hour hand.
    EXPECT_GT(layout::kMinuteHandZ[0], layout::kHourHandZ[1]);
}

TEST(ClockMeshes, PendulumHangsFromItsPivotInOnePlane) {
    Loaded l = load("pendulum.obj");
    Bounds b = boundsOf(l);
    const float* p = layout::kPendulumPivot;
    EXPECT_NEAR(b.lo.y, p[1] - layout::kPendulumLength - layout::kBobRadius, 1e-3);
    EXPECT_NEAR(b.lo.x, p[0] - layout::kBobRadius, 1e-3);
    EXPECT_NEAR(b.hi.x, p[0] + layout::kBobRadius, 1e-3);
    EXPECT_NEAR((b.lo.z + b.hi.z) / 2, p[2], 0.02);
    EXPECT_LT(b.hi.z - b.lo.z, 0.1);
    // The suspension ring is centred on the pivot: its top and sides are
    // equally far from it.
    float top = b.hi.y - p[1];
    float left = 1e9f, right = -1e9f;
    for (const Vertex& v : l.vertices)
        if (std::fabs(v.pos.y - p[1]) < 1e-3f) {
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
        }
    EXPECT_NEAR(right - p[0], top, 2e-3);
    EXPECT_NEAR(p[0] - left, top, 2e-3);
}

TEST(MovementMesh, TurningPartsAreBuiltRoundTheirAxes) {
    Loaded l = load("movement.obj");
    std::map<int, std::pair<double, double>> sum;
    std::map<int, size_t> count;
    for (const Vertex& v : l.vertices) {
        sum[v.objId].first += v.pos.x;
        sum[v.objId].second += v.pos.y;
        count[v.objId]++;
    }
    for (const layout::MovementPart& p : layout::kMovementParts) {
        if (p.rate == 0) continue;  // plates, pillars, cock; the anchor rocks and is lopsided
        ASSERT_GT(count[p.id], 0u) << p.name;
        double cx = sum[p.id].first / count[p.id], cy = sum[p.id].second / count[p.id];
        EXPECT_NEAR(cx, p.axisX, 0.05) << p.name;
        EXPECT_NEAR(cy, p.axisY, 0.05) << p.name;
    }
}

TEST(MovementMesh, FitsTheSceneFootprint) {
    Bounds b = boundsOf(load("movement.obj"));
    EXPECT_NEAR((b.lo.x + b.hi.x) / 2, layout::kMovementCentre[0], 0.1);
    EXPECT_NEAR((b.lo.y + b.hi.y) / 2, layout::kMovementCentre[1], 0.1);
    EXPECT_NEAR((b.lo.z + b.hi.z) / 2, layout::kMovementCentre[2], 0.1);
    EXPECT_NEAR(b.hi.x - b.lo.x, 6.0, 0.3);
    EXPECT_NEAR(b.hi.y - b.lo.y, 4.5, 0.3);
    EXPECT_NEAR(b.hi.z - b.lo.z, 2.0, 0.3);
}

TEST(CubeMesh, IsAUnitCubeWithAWholeTexturePerFace) {
    Loaded l = load("cube.obj");
    ASSERT_EQ(l.vertices.size(), 36u);
    Bounds b = boundsOf(l);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(b.lo[i], -0.5f);
        EXPECT_FLOAT_EQ(b.hi[i], 0.5f);
    }
    // Each face (two triangles with one normal) spans the whole texture.
    std::map<Key, std::pair<Float2, Float2>> uvRange;
    for (const Vertex& v : l.vertices) {
        auto& r = uvRange.try_emplace(key(v.nor), std::pair<Float2, Float2>{{9, 9}, {-9, -9}}).first->second;
        r.first = {std::min(r.first.x, v.tex.x), std::min(r.first.y, v.tex.y)};
        r.second = {std::max(r.second.x, v.tex.x), std::max(r.second.y, v.tex.y)};
    }
    ASSERT_EQ(uvRange.size(), 6u);
    for (const auto& [n, r] : uvRange) {
        EXPECT_FLOAT_EQ(r.first.x, 0);
        EXPECT_FLOAT_EQ(r.first.y, 0);
        EXPECT_FLOAT_EQ(r.second.x, 1);
        EXPECT_FLOAT_EQ(r.second.y, 1);
    }
}

}  // namespace
