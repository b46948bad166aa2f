// Mesh primitives and the checks run on every mesh before it is written.
#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "triangulate.h"

namespace meshgen {

// Builds triangle meshes from simple shapes, then places, orders and checks them. The builders
// work out corners counter-clockwise and append them through addFace, which stores them clockwise
// in the mesh's single triangle list. An object is just the index where its triangles start, so
// beginObject has to run before they are added. Outlines pass through makeRegion on their way to
// extrude, since the walls depend on the loop directions it sets. transform and sortBackToFront
// change triangles already in the list, and checkMesh reads a range of them at the precision of
// the files.
void beginObject(Mesh& mesh, const std::string& name) {
    mesh.objects.push_back({name, mesh.tris.size()});
}

// Swapping the last two corners reverses the winding. Each corner moves as a whole, so its texture
// coordinate and normal stay with its position.
void addFace(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c) {
    mesh.tris.push_back({{a, c, b}});
}

// The corners go round the quad in order and the split runs from a to c. The two triangles walk
// that diagonal in opposite directions, which is what checkMesh expects of a shared edge.
void addQuad(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
    addFace(mesh, a, b, c);
    addFace(mesh, a, c, d);
}

namespace {

// Drops points that sit almost on top of the previous one or almost on the
// straight line through their neighbours: both only make slivers, which can
// flip or vanish once corners are rounded to the precision of the files.
std::vector<Vec2> cleanLoop(const std::vector<Vec2>& loop) {
    std::vector<Vec2> out = loop;
    bool changed = true;
    // Dropping a point gives its neighbours a new neighbour, which may make them removable too, so
    // passes repeat until one changes nothing. Three points are kept in any case, the fewest that
    // bound an area.
    while (changed && out.size() > 3) {
        changed = false;
        for (size_t i = 0; i < out.size() && out.size() > 3; ++i) {
            size_t n = out.size();
            Vec2 a = out[(i + n - 1) % n], b = out[i], c = out[(i + 1) % n];
            double ab = length(b - a), bc = length(c - b);
            bool close = ab < 2e-4;
            // The cross product is ab * bc * sin(turn), so the limit is an angle of about 0.006
            // degrees whatever the lengths. The dot product keeps spikes: a path that doubles back
            // also has a cross product near zero, but its dot product is negative. In (0,0),
            // (1,0), (2,0) the middle point goes.
            bool straight = ab > 0 && bc > 0 && std::fabs(cross(b - a, c - b)) < 1e-4 * ab * bc &&
                            dot(b - a, c - b) > 0;
            if (close || straight) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // The next point has moved into slot i and must be tested as well. At i = 0 the
                // unsigned index wraps round and the loop's increment brings it back to 0.
                --i;
            }
        }
    }
    return out;
}

}  // namespace

Region makeRegion(std::vector<Vec2> outer, std::vector<std::vector<Vec2>> holes) {
    outer = cleanLoop(outer);
    for (auto& h : holes) h = cleanLoop(h);
    Region r;
    r.tris = triangulate(outer, holes);  // indexes the points in input order
    // The points must be stored as triangulate saw them, outer loop first and then each hole,
    // before any loop is reversed. With four outer points and a hole of three, index 5 is the
    // hole's second point.
    r.points = outer;
    for (const auto& h : holes) r.points.insert(r.points.end(), h.begin(), h.end());
    // extrude takes the right-hand side of each edge as outward, which is true only with the
    // material on the left. Outer loops of negative area are therefore turned round here, and
    // holes of positive area below.
    if (signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    r.loops.push_back(std::move(outer));
    for (auto& h : holes) {
        if (signedArea(h) > 0) std::reverse(h.begin(), h.end());
        r.loops.push_back(std::move(h));
    }
    return r;
}

void appendRegion(Region& into, const Region& part) {
    // The offset has to be read before the points are added. With 8 points already present, the
    // part's triangle 0 1 2 becomes 8 9 10.
    uint32_t base = static_cast<uint32_t>(into.points.size());
    into.points.insert(into.points.end(), part.points.begin(), part.points.end());
    for (auto t : part.tris) into.tris.push_back({t[0] + base, t[1] + base, t[2] + base});
    into.loops.insert(into.loops.end(), part.loops.begin(), part.loops.end());
}

namespace {

// Normals at both ends of each segment of a polyline in a plane, given the
// outward normal of every segment: averaged across gentle corners, kept per
// segment across hard ones. An open polyline's ends keep their own segment's.
struct SegmentNormals {
    // Indexed by segment. Two lists are needed because at a hard corner the segments on either
    // side keep different normals for the same point.
    std::vector<Vec2> start, end;
};

SegmentNormals segmentNormals(const std::vector<Vec2>& segNormal, bool closed, double smoothDeg) {
    size_t n = segNormal.size();
    SegmentNormals out{segNormal, segNormal};
    // Comparing cosines avoids an acos per corner; a larger dot product means a gentler turn. At
    // 40 degrees the limit is about 0.766, so a regular 12-gon (30 degrees, 0.866) is smoothed and
    // a hexagon (60 degrees, 0.5) stays faceted.
    double cosLimit = std::cos(smoothDeg * kPi / 180.0);
    for (size_t i = 0; i < n; ++i) {
        // The last segment of an open polyline has no successor to average with.
        if (!closed && i + 1 == n) break;
        size_t j = (i + 1) % n;  // the corner between segment i and segment j
        Vec2 a = segNormal[i], b = segNormal[j];
        if (dot(a, b) >= cosLimit) {
            Vec2 s = normalize(a + b);
            out.end[i] = s;
            out.start[j] = s;
        }
    }
    return out;
}

Vec2 planarUv(const UvMap& uv, Vec2 p) { return uv.offset + p * uv.scale; }

// The 0.01 left free at each end keeps floor(u) on the intended band even at the ends of the
// contour: with uBase 2, halfway round gives 2.5. In this mode total must not be zero; in the
// other mode total and uBase are ignored.
double alongU(const UvMap& uv, double s, double total) {
    return uv.normalizedU ? uv.uBase + 0.01 + 0.98 * (s / total) : uv.offset.x + s * uv.scale;
}

}  // namespace

// Caps come from the region's triangles and walls from its loops. Both use the same points, so
// their edges meet exactly. z0 must be below z1, or the solid comes out inside out.
void extrude(Mesh& mesh, const Region& region, double z0, double z1, const UvMap& uv,
             double smoothDeg) {
    auto capCorner = [&](Vec2 p, double z, double nz) {
        return Corner{{p.x, p.y, z}, planarUv(uv, p), {0, 0, nz}};
    };
    for (auto t : region.tris) {
        Vec2 a = region.points[t[0]], b = region.points[t[1]], c = region.points[t[2]];
        addFace(mesh, capCorner(a, z1, 1), capCorner(b, z1, 1), capCorner(c, z1, 1));
        // Listed in reverse, because this cap is seen from below.
        addFace(mesh, capCorner(c, z0, -1), capCorner(b, z0, -1), capCorner(a, z0, -1));
    }
    for (const auto& loop : region.loops) {
        size_t n = loop.size();
        if (n < 3) continue;
        std::vector<Vec2> segN(n);
        // One entry more than there are points: s[n] is the full perimeter. The last wall can then
        // end there instead of jumping back to 0; on a unit square it runs from 3 to 4.
        std::vector<double> s(n + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            Vec2 d = loop[(i + 1) % n] - loop[i];
            // The right-hand perpendicular of the edge points away from the material. The bottom
            // edge of a square, (0,0) to (1,0), gives (0,-1).
            segN[i] = normalize(Vec2{d.y, -d.x});
            s[i + 1] = s[i] + length(d);
        }
        SegmentNormals sn = segmentNormals(segN, true, smoothDeg);
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = loop[i], b = loop[(i + 1) % n];
            Vec3 na{sn.start[i].x, sn.start[i].y, 0}, nb{sn.end[i].x, sn.end[i].y, 0};
            double ua = alongU(uv, s[i], s[n]), ub = alongU(uv, s[i + 1], s[n]);
            double v0 = uv.offset.y + z0 * uv.scale, v1 = uv.offset.y + z1 * uv.scale;
            addQuad(mesh, {{a.x, a.y, z0}, {ua, v0}, na}, {{b.x, b.y, z0}, {ub, v0}, nb},
                    {{b.x, b.y, z1}, {ub, v1}, nb}, {{a.x, a.y, z1}, {ua, v1}, na});
        }
    }
}

// Each profile segment becomes a band of quads around the axis, or of triangles where one end lies
// on the axis. In the profile points x is the radius and y the height. Fewer than two points add
// nothing.
void lathe(Mesh& mesh, const std::vector<Vec2>& profile, const LatheOptions& opt, const UvMap& uv) {
    size_t m = profile.size();
    if (m < 2) return;
    // A closed profile has an extra segment from its last point to its first: five points make
    // five bands closed, four open.
    size_t segs = opt.closed ? m : m - 1;
    std::vector<Vec2> segN(segs);
    std::vector<double> s(segs + 1, 0);
    double rRef = 0;
    for (size_t j = 0; j < segs; ++j) {
        Vec2 d = profile[(j + 1) % m] - profile[j];
        segN[j] = normalize(Vec2{d.y, -d.x});
        s[j + 1] = s[j] + length(d);
    }
    // All bands take u from the widest radius, so their texture columns line up; narrower parts
    // show the texture squeezed.
    for (Vec2 p : profile) rRef = std::max(rRef, p.x);
    SegmentNormals sn = segmentNormals(segN, opt.closed, opt.smoothDeg);

    // Fewer than three columns would enclose no volume.
    int n = std::max(3, opt.segments);
    std::vector<double> cs(n + 1), sc(n + 1);
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        cs[i] = std::cos(a);
        sc[i] = std::sin(a);
    }
    cs[n] = cs[0];  // the seam reuses the exact first column
    sc[n] = sc[0];
    // Takes a fraction because pole corners sit half a column along. Index n gives the end of the
    // range, not its start, so the texture does not run backwards across the last column.
    auto uAt = [&](double i) {
        double frac = i / n;
        return uv.normalizedU ? uv.uBase + 0.01 + 0.98 * frac
                              : uv.offset.x + 2 * kPi * frac * rRef * uv.scale;
    };
    // i chooses the position, while uIndex chooses the texture column and the direction of the
    // normal. They differ at poles, where the position is on the axis whatever the column.
    auto corner = [&](int i, Vec2 p, Vec2 nrm, double sAlong, double uIndex) {
        double c = cs[i], sn2 = sc[i];
        if (uIndex != i) {  // a pole corner: normal from the middle of its sector
            double a = 2 * kPi * uIndex / n;
            c = std::cos(a);
            sn2 = std::sin(a);
        }
        Vec3 pos{p.x * cs[i], p.x * sc[i], p.y};
        Vec3 nn{nrm.x * c, nrm.x * sn2, nrm.y};
        return Corner{pos, {uAt(uIndex), uv.offset.y + sAlong * uv.scale}, nn};
    };
    for (size_t j = 0; j < segs; ++j) {
        Vec2 p0 = profile[j], p1 = profile[(j + 1) % m];
        Vec2 n0 = sn.start[j], n1 = sn.end[j];
        for (int i = 0; i < n; ++i) {
            double mid = i + 0.5;
            // A segment lying on the axis sweeps out no surface.
            if (p0.x <= 0 && p1.x <= 0) continue;
            // With one end on the axis a quad would have a side of no length, so each column gets
            // one triangle: the quad's order with the doubled corner left out. Its pole corner
            // uses the middle of the column; with four columns, the first takes its normal at 45
            // degrees.
            if (p0.x <= 0) {
                addFace(mesh, corner(i, p0, n0, s[j], mid), corner(i + 1, p1, n1, s[j + 1], i + 1),
                        corner(i, p1, n1, s[j + 1], i));
            } else if (p1.x <= 0) {
                addFace(mesh, corner(i, p0, n0, s[j], i), corner(i + 1, p0, n0, s[j], i + 1),
                        corner(i, p1, n1, s[j + 1], mid));
            } else {
                addQuad(mesh, corner(i, p0, n0, s[j], i), corner(i + 1, p0, n0, s[j], i + 1),
                        corner(i + 1, p1, n1, s[j + 1], i + 1), corner(i, p1, n1, s[j + 1], i));
            }
        }
    }
}

void surface(Mesh& mesh, const SurfaceGrid& g, const std::function<Vec3(double, double)>& P,
             const std::function<Vec2(double, double)>& uvOf) {
    const int nu = g.nu, nv = g.nv;
    // Cells have points on both sides, so 16 x 8 cells need 17 x 9 points. nu and nv must be at
    // least 1, since u and v divide by them.
    const int cols = nu + 1, rows = nv + 1;
    std::vector<Corner> grid(static_cast<size_t>(cols * rows));
    auto idx = [&](int i, int j) { return static_cast<size_t>(j * cols + i); };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            double u = double(i) / nu, v = double(j) / nv;
            Corner& c = grid[idx(i, j)];
            // Only the position is copied; the texture coordinate is still taken at u = 1 or v =
            // 1. When both directions wrap, the last point copies the start of its own row, which
            // already holds the copy of the very first point.
            if (g.wrapU && i == nu)
                c.p = grid[idx(0, j)].p;
            else if (g.wrapV && j == nv)
                c.p = grid[idx(i, 0)].p;
            else
                c.p = P(u, v);
            c.uv = uvOf(u, v);
        }
    // Vertex normals: the sum of the surrounding cells' (area-weighted)
    // normals, across the seams of a wrapped surface, so that every normal
    // agrees with the faces it belongs to even where the surface folds.
    std::vector<Vec3> cellN(static_cast<size_t>(nu * nv));
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const Vec3 &a = grid[idx(i, j)].p, &b = grid[idx(i + 1, j)].p, &c = grid[idx(i + 1, j + 1)].p,
                       &d = grid[idx(i, j + 1)].p;
            // The sum of the cell's two triangle normals, split along a-c as in the output below.
            // Its length is twice the area, so a side collapsed at a pole adds nothing and needs
            // no special case.
            cellN[static_cast<size_t>(j * nu + i)] = cross(b - a, c - a) + cross(c - a, d - a);
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            Vec3 sum;
            for (int dj = -1; dj <= 0; ++dj)
                for (int di = -1; di <= 0; ++di) {
                    // A grid point touches up to four cells. With wrapU, column 0 reaches back to
                    // cell nu - 1 and column nu forward to cell 0, so both sides of the seam add
                    // up the same cells and shade alike.
                    int ci = i + di, cj = j + dj;
                    if (g.wrapU) ci = (ci + nu) % nu;
                    if (g.wrapV) cj = (cj + nv) % nv;
                    if (ci < 0 || ci >= nu || cj < 0 || cj >= nv) continue;
                    sum = sum + cellN[static_cast<size_t>(cj * nu + ci)];
                }
            // Where the cells cancel or all have no area there is no direction to normalize, so +z
            // stands in.
            grid[idx(i, j)].n = length(sum) > 0 ? normalize(sum) : Vec3{0, 0, 1};
        }
    double extent = 0;
    for (const Corner& c : grid) extent = std::max({extent, std::fabs(c.p.x), std::fabs(c.p.y), std::fabs(c.p.z)});
    // The limit grows with the square of the size, as areas do, and never falls below 1e-9. An
    // extent of 10 gives 1e-7.
    double tiny = 1e-9 * std::max(1.0, extent * extent);
    auto area = [](const Corner& a, const Corner& b, const Corner& c) {
        return length(cross(b.p - a.p, c.p - a.p));
    };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const Corner &a = grid[idx(i, j)], &b = grid[idx(i + 1, j)], &c = grid[idx(i + 1, j + 1)],
                         &d = grid[idx(i, j + 1)];
            // Each half is tested on its own: at a pole one triangle of the cell collapses and the
            // other is still needed to close the surface.
            if (area(a, b, c) > tiny) addFace(mesh, a, b, c);
            if (area(a, c, d) > tiny) addFace(mesh, a, c, d);
        }
}

Affine translation(Vec3 t) {
    Affine a;
    a.t = t;
    return a;
}

// A quarter turn takes +y to +z.
Affine rotationX(double ang) {
    Affine a;
    double c = std::cos(ang), s = std::sin(ang);
    a.m[1][1] = c;
    a.m[1][2] = -s;
    a.m[2][1] = s;
    a.m[2][2] = c;
    return a;
}

// A quarter turn takes +z to +x, which is why the minus sign sits below the diagonal here and
// above it in the other two.
Affine rotationY(double ang) {
    Affine a;
    double c = std::cos(ang), s = std::sin(ang);
    a.m[0][0] = c;
    a.m[0][2] = s;
    a.m[2][0] = -s;
    a.m[2][2] = c;
    return a;
}

// A quarter turn takes +x to +y.
Affine rotationZ(double ang) {
    Affine a;
    double c = std::cos(ang), s = std::sin(ang);
    a.m[0][0] = c;
    a.m[0][1] = -s;
    a.m[1][0] = s;
    a.m[1][1] = c;
    return a;
}

// A negative factor mirrors, which transform allows for. A zero factor flattens the mesh and
// leaves some normals with no direction.
Affine scaling(double sx, double sy, double sz) {
    Affine a;
    a.m[0][0] = sx;
    a.m[1][1] = sy;
    a.m[2][2] = sz;
    return a;
}

Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = 0;
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    // b's shift passes through all of a, including a's own shift. translation({1, 0, 0}) *
    // rotationZ(pi / 2) takes (1,0,0) first to (0,1,0), then to (1,1,0).
    r.t = apply(a, b.t);
    return r;
}

// For positions; normals must not pass through here, as the shift would bend them.
Vec3 apply(const Affine& a, Vec3 p) {
    return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.t.x,
            a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.t.y,
            a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.t.z};
}

void transform(Mesh& mesh, size_t firstTri, const Affine& a) {
    const auto& m = a.m;
    // Cofactor matrix: the inverse transpose times the determinant, which
    // carries normals through any non-singular linear map.
    double cof[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two rows and columns cyclically builds the alternating cofactor
            // signs in.
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            cof[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    // The cofactors carry a factor det, which would turn normals inwards under a mirror.
    // scaling(-1, 1, 1) has cofactors 1, -1, -1, so +y would become -y; the sign restores it.
    double sign = det < 0 ? -1 : 1;
    for (size_t t = firstTri; t < mesh.tris.size(); ++t) {
        Tri& tri = mesh.tris[t];
        for (Corner& c : tri.c) {
            c.p = apply(a, c.p);
            Vec3 n = c.n;
            c.n = normalize(Vec3{cof[0][0] * n.x + cof[0][1] * n.y + cof[0][2] * n.z,
                                 cof[1][0] * n.x + cof[1][1] * n.y + cof[1][2] * n.z,
                                 cof[2][0] * n.x + cof[2][1] * n.y + cof[2][2] * n.z} *
                            sign);
        }
        // Mirroring reverses the winding, and swapping two corners makes it clockwise again.
        if (det < 0) std::swap(tri.c[1], tri.c[2]);
    }
}

void sortBackToFront(Mesh& mesh) {
    for (size_t o = 0; o < mesh.objects.size(); ++o) {
        size_t b = mesh.objects[o].firstTri;
        // Sorting stays inside one object's range, so the firstTri indices remain valid. The last
        // object runs to the end of the list.
        size_t e = o + 1 < mesh.objects.size() ? mesh.objects[o + 1].firstTri : mesh.tris.size();
        std::stable_sort(mesh.tris.begin() + static_cast<std::ptrdiff_t>(b),
                         mesh.tris.begin() + static_cast<std::ptrdiff_t>(e),
                         [](const Tri& x, const Tri& y) {
                             // The sum of the three z values orders triangles as their centroids
                             // would, without the division.
                             double zx = x.c[0].p.z + x.c[1].p.z + x.c[2].p.z;
                             double zy = y.c[0].p.z + y.c[1].p.z + y.c[2].p.z;
                             return zx < zy;
                         });
    }
}

// Rounds to five decimals, halves away from zero: 0.123456 becomes 0.12346.
double quantize(double x) { return static_cast<double>(std::llround(x * 1e5)) / 1e5; }

namespace {

// A position as whole steps of 1e-5, so that equality is exact and usable in a hash map.
struct Key3 {
    long long x, y, z;
    bool operator==(const Key3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Corners that round alike count as one vertex: 0.499999 and 0.500001 both give 50000.
Key3 keyOf(Vec3 p) { return {std::llround(p.x * 1e5), std::llround(p.y * 1e5), std::llround(p.z * 1e5)}; }

struct EdgeHash {
    size_t operator()(const std::pair<Key3, Key3>& e) const {
        auto h = [](const Key3& k) {
            return static_cast<size_t>(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
        };
        // Multiplying just one end makes the hash depend on direction; a plain xor would give an
        // edge and its reverse the same value.
        return h(e.first) * 1000003u ^ h(e.second);
    }
};

struct EdgeEq {
    bool operator()(const std::pair<Key3, Key3>& a, const std::pair<Key3, Key3>& b) const {
        return a.first == b.first && a.second == b.second;
    }
};

Vec3 q3(Vec3 p) { return {quantize(p.x), quantize(p.y), quantize(p.z)}; }

}  // namespace

MeshCheck checkMesh(const Mesh& mesh, size_t firstTri, size_t endTri) {
    MeshCheck r;
    // The default end is SIZE_MAX, so it is cut to the list's length.
    endTri = std::min(endTri, mesh.tris.size());
    std::unordered_map<std::pair<Key3, Key3>, int, EdgeHash, EdgeEq> edges;
    for (size_t t = firstTri; t < endTri; ++t) {
        const Tri& tri = mesh.tris[t];
        ++r.triangles;
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = q3(tri.c[k].p);
        Vec3 c = cross(p[1] - p[0], p[2] - p[0]);
        // Rounded coordinates are multiples of 1e-5, so a cross product that is not zero is at
        // least about 1e-10 long. The limit lies well below that and above floating-point noise.
        if (length(c) < 1e-12) ++r.degeneratePositions;
        // Adds the signed tetrahedron between the origin and the face. For a closed mesh the parts
        // outside cancel, and a cube of side 1 stored clockwise gives -1.
        r.signedVolume += dot(p[0], cross(p[1], p[2])) / 6.0;
        Vec3 outward = -c;  // clockwise corners: the face shows against the right-hand normal
        // Counted per corner, so one triangle can add three; a triangle without area does so too.
        for (int k = 0; k < 3; ++k)
            if (dot(outward, tri.c[k].n) <= 0) ++r.normalDisagreements;
        // The texture area exactly as the loader's tangent frame divides by it.
        float u0 = static_cast<float>(quantize(tri.c[0].uv.x)), v0 = static_cast<float>(quantize(tri.c[0].uv.y));
        float du1 = static_cast<float>(quantize(tri.c[1].uv.x)) - u0;
        float dv1 = static_cast<float>(quantize(tri.c[1].uv.y)) - v0;
        float du2 = static_cast<float>(quantize(tri.c[2].uv.x)) - u0;
        float dv2 = static_cast<float>(quantize(tri.c[2].uv.y)) - v0;
        float den = du1 * dv2 - dv1 * du2;
        if (den == 0 || !std::isfinite(1.0f / den)) ++r.degenerateUvs;
        for (int k = 0; k < 3; ++k) edges[{keyOf(tri.c[k].p), keyOf(tri.c[(k + 1) % 3].p)}] += 1;
    }
    // Neighbours on a closed surface walk their shared edge in opposite directions, so each
    // direction should occur as often as its reverse. The surplus is counted: a lone triangle
    // gives three open edges, and solids touching along an edge balance out.
    for (const auto& e : edges) {
        auto it = edges.find({e.first.second, e.first.first});
        int back = it == edges.end() ? 0 : it->second;
        if (back < e.second) r.openEdges += static_cast<size_t>(e.second - back);
    }
    return r;
}

}  // namespace meshgen
