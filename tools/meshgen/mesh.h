// The in-memory mesh the generator builds before writing it as OBJ, and the
// primitives every part is made from: extruded planar regions, solids of
// revolution, parametric surfaces and rigid transforms.
//
// Winding: the program culls front faces, so the files hold every triangle
// clockwise as seen from the side it shows. Builders think in the usual
// counter-clockwise convention and `addFace` stores the reverse; nothing else
// in the generator needs to care.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geom.h"

namespace meshgen {

struct Corner {
    Vec3 p;
    Vec2 uv;
    Vec3 n;
};

// Corners in file order: clockwise seen from the side the face shows.
struct Tri {
    Corner c[3];
};

struct MeshObject {
    std::string name;
    size_t firstTri = 0;
};

struct Mesh {
    std::vector<Tri> tris;
    std::vector<MeshObject> objects;  // each runs up to the next one's firstTri
};

void beginObject(Mesh& mesh, const std::string& name);
// a, b, c counter-clockwise as seen from the side the face shows.
void addFace(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c);
void addQuad(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d);

// How texture coordinates are laid on a part. Planar faces get
// (x, y) * scale + offset; walls and curved surfaces get (distance along the
// contour, height) * scale + offset. With `normalizedU` the along-contour
// coordinate runs uBase + 0.01..0.99 around each loop instead, which keeps u
// inside one unit band (the clock encodes its materials in the integer part
// of u).
struct UvMap {
    double scale = 0.5;
    Vec2 offset;
    bool normalizedU = false;
    double uBase = 0;  // where the normalised along-contour u starts
};

// A planar region ready for extrusion: its triangulation (counter-clockwise,
// indices into `points`) and its boundary loops, each with the material on
// its left (outer loops counter-clockwise, holes clockwise).
struct Region {
    std::vector<Vec2> points;
    std::vector<std::array<uint32_t, 3>> tris;
    std::vector<std::vector<Vec2>> loops;
};

// Outer loop plus holes, any orientation; the result is triangulated.
Region makeRegion(std::vector<Vec2> outer, std::vector<std::vector<Vec2>> holes = {});
// Adds the region's triangles and loops to `into` (pieces that touch only at
// points stay separate solids once extruded).
void appendRegion(Region& into, const Region& part);

// A prism from z0 to z1: both caps and the walls. Wall normals are smooth
// across contour corners sharper than `smoothDeg` degrees of turn and flat
// across harder ones.
void extrude(Mesh& mesh, const Region& region, double z0, double z1, const UvMap& uv,
             double smoothDeg = 40.0);

// Solid of revolution about the z axis. `profile` holds (radius, z) points
// with the material on the left in the (r, z) plane: an open profile starts
// and ends on the axis (r = 0); a closed one (a ring) is given with
// `closed` true.
struct LatheOptions {
    int segments = 32;
    bool closed = false;
    double smoothDeg = 40.0;
};
void lathe(Mesh& mesh, const std::vector<Vec2>& profile, const LatheOptions& opt, const UvMap& uv);

// A surface P(u, v) over the unit square sampled on nu x nv cells. The
// outward side is the one dP/du x dP/dv points to. wrapU (wrapV) closes the
// surface in u (v): P(1, v) must equal P(0, v), and the seam reuses the
// first column's points exactly. Corners where P collapses to one point
// (poles) are handled. uvOf maps (u, v) to the texture coordinate.
struct SurfaceGrid {
    int nu = 16, nv = 8;
    bool wrapU = false, wrapV = false;
};
void surface(Mesh& mesh, const SurfaceGrid& grid, const std::function<Vec3(double, double)>& P,
             const std::function<Vec2(double, double)>& uvOf);

// Rigid (or uniformly scaled) placement, applied to the triangles from
// `firstTri` on. A mirroring matrix flips their winding back.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // m[row][col]
    Vec3 t;
};
Affine translation(Vec3 t);
Affine rotationX(double a);
Affine rotationY(double a);
Affine rotationZ(double a);
Affine scaling(double sx, double sy, double sz);
Affine operator*(const Affine& a, const Affine& b);  // a after b
Vec3 apply(const Affine& a, Vec3 p);
void transform(Mesh& mesh, size_t firstTri, const Affine& a);

// Orders each object's triangles by the z of their centroids, lowest first,
// keeping the build order among equals.
void sortBackToFront(Mesh& mesh);

// Rounds like the writer does, so checks see what the loader will.
double quantize(double x);

// What the generator checks before it writes a mesh.
struct MeshCheck {
    size_t triangles = 0;
    size_t degeneratePositions = 0;  // zero-area triangles after rounding
    size_t degenerateUvs = 0;        // zero texture area after rounding
    size_t normalDisagreements = 0;  // winding normal against a corner's normal
    size_t openEdges = 0;            // directed edges with no opposite partner
    double signedVolume = 0;         // negative for closed clockwise solids
};
MeshCheck checkMesh(const Mesh& mesh, size_t firstTri = 0, size_t endTri = SIZE_MAX);

}  // namespace meshgen
