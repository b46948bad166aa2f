// The mesh generator's building blocks: polygon triangulation, the solids
// the meshes are made of (closed, wound clockwise seen from outside, normals
// agreeing with the winding), the OBJ text, the finished meshes in memory,
// and two runs of the generator writing identical files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "layout.h"
#include "mesh.h"
#include "meshes.h"
#include "objwrite.h"
#include "triangulate.h"

using namespace meshgen;

namespace {

// ---- Triangulation ---------------------------------------------------------

std::vector<Vec2> rect(double x0, double y0, double x1, double y1) {
    // Runs counter-clockwise as long as x0 < x1 and y0 < y1. Swapping one pair of bounds would
    // turn the loop round.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The parameter is a copy, so the caller's loop stays as it was. rect(0, 0, 2, 1) comes back as
// (0, 1), (2, 1), (2, 0), (0, 0), which runs clockwise.
std::vector<Vec2> reversed(std::vector<Vec2> v) { return {v.rbegin(), v.rend()}; }

// Even-odd rule over the outer loop and the holes.
bool insideShape(Vec2 p, const std::vector<std::vector<Vec2>>& loops) {
    bool in = false;
    // All loops toggle the same flag: a point in a hole is switched on by the outer loop and off
    // again by the hole. The direction of a loop makes no difference.
    for (const auto& loop : loops)
        for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            Vec2 a = loop[i], b = loop[j];
            // The two y tests differ only when the edge crosses the height of p, so b.y - a.y is
            // never zero in the division. Counting an end exactly at p.y as below makes a ray
            // through a shared corner count it consistently for both edges.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
    return in;
}

// The loops may run either way round; the cases below mix both directions on purpose.
struct PolygonCase {
    const char* name;
    std::vector<Vec2> outer;
    std::vector<std::vector<Vec2>> holes;
};

std::vector<Vec2> comb() {
    // Five teeth: every other corner is reflex.
    std::vector<Vec2> p{{0, 0}, {10, 0}};
    // Working from right to left keeps the outline counter-clockwise after the bottom edge.
    // Neighbouring passes meet in the same point: k = 4 ends at (8, 3) and k = 3 starts there, so
    // the triangulation also has to cope with repeated corners.
    for (int k = 4; k >= 0; --k) {
        p.push_back({2.0 * k + 2, 3});
        p.push_back({2.0 * k + 1.5, 3});
        p.push_back({2.0 * k + 1.5, 1});
        p.push_back({2.0 * k + 0.5, 1});
        p.push_back({2.0 * k + 0.5, 3});
        p.push_back({2.0 * k, 3});
    }
    return p;
}

std::vector<Vec2> circle(Vec2 c, double r, int n) {
    std::vector<Vec2> out;
    // The first point is not repeated at the end, since loops close implicitly. The n points run
    // counter-clockwise.
    for (int i = 0; i < n; ++i) out.push_back(c + polar(r, 2 * kPi * i / n));
    return out;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures, not
// the raw contents of the struct.
void PrintTo(const PolygonCase& c, std::ostream* os) { *os << c.name; }

class Triangulation : public testing::TestWithParam<PolygonCase> {};

TEST_P(Triangulation, CoversTheShapeExactlyOnceWithCounterClockwiseTriangles) {
    const PolygonCase& c = GetParam();
    auto tris = triangulate(c.outer, c.holes);
    // Triangle indices count through the outer loop first and then the holes in their given order,
    // so pts has to be joined in just that order.
    std::vector<Vec2> pts = c.outer;
    for (const auto& h : c.holes) pts.insert(pts.end(), h.begin(), h.end());
    std::vector<std::vector<Vec2>> loops{c.outer};
    loops.insert(loops.end(), c.holes.begin(), c.holes.end());

    // Signed areas depend on the direction of a loop, hence the absolute values. For one_hole this
    // gives 16 - 4 = 12.
    double expected = std::fabs(signedArea(c.outer));
    for (const auto& h : c.holes) expected -= std::fabs(signedArea(h));
    double sum = 0;
    for (const auto& t : tris) {
        // An index out of range has to end the test here, before the next line reads pts with it.
        for (uint32_t i : t) ASSERT_LT(i, pts.size());
        // Half the cross product is the signed area, positive only for a counter-clockwise
        // triangle. A sliver of zero area fails as well.
        double a = 0.5 * cross(pts[t[1]] - pts[t[0]], pts[t[2]] - pts[t[0]]);
        EXPECT_GT(a, 0) << "triangle " << t[0] << " " << t[1] << " " << t[2];
        sum += a;
    }
    EXPECT_NEAR(sum, expected, 1e-9 * std::max(1.0, expected));

    // Every sample point inside the shape lies in exactly one triangle, and
    // none outside it in any (the offsets keep samples off the edges).
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    // The outer loop alone gives the sampling box, because the holes lie inside it.
    for (Vec2 p : c.outer) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // The area sum alone could hide a gap that is balanced by an overlap elsewhere; these 3600
    // samples show where each of them is.
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) {
            Vec2 p{x0 + (x1 - x0) * (i + 0.31731) / 60, y0 + (y1 - y0) * (j + 0.61803) / 60};
            int covered = 0;
            for (const auto& t : tris) {
                Vec2 a = pts[t[0]], b = pts[t[1]], d = pts[t[2]];
                // The strict test on all three edges works only for counter-clockwise triangles; a
                // clockwise one would count as covering nothing.
                if (cross(b - a, p - a) > 0 && cross(d - b, p - b) > 0 && cross(a - d, p - d) > 0) ++covered;
            }
            EXPECT_EQ(covered, insideShape(p, loops) ? 1 : 0) << "at " << p.x << ", " << p.y;
        }
}

// The last argument turns each case's name into a test name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Triangulation,
    testing::Values(PolygonCase{"square", rect(0, 0, 1, 1), {}},
                    PolygonCase{"clockwise_input", reversed(rect(0, 0, 2, 1)), {}},
                    PolygonCase{"l_shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {}},
                    PolygonCase{"comb", comb(), {}},
                    PolygonCase{"collinear_runs", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {0, 2}, {0, 1}}, {}},
                    PolygonCase{"one_hole", rect(0, 0, 4, 4), {rect(1, 1, 3, 3)}},
                    PolygonCase{"holes_side_by_side", rect(0, 0, 6, 3), {rect(1, 1, 2, 2), reversed(rect(4, 1, 5, 2))}},
                    PolygonCase{"holes_in_a_row_along_the_ray", rect(0, 0, 9, 2),
                                {rect(1, 0.5, 2, 1.5), rect(4, 0.5, 5, 1.5), rect(7, 0.5, 8, 1.5)}},
                    PolygonCase{"disc_with_round_windows", circle({0, 0}, 3, 48),
                                {circle({1.5, 0}, 0.6, 16), circle({-1.5, 0}, 0.6, 16), circle({0, 1.5}, 0.6, 16),
                                 circle({0, -1.5}, 0.6, 16)}}),
    [](const testing::TestParamInfo<PolygonCase>& info) { return std::string(info.param.name); });

// ---- Solids ----------------------------------------------------------------

struct SolidCase {
    const char* name;
    std::function<void(Mesh&)> build;
    double volume;  // of the solid; the clockwise files give it a negative sign
    double tolerance;  // facets, and corners rounded to the files' five decimals
};

UvMap plainUv() {
    UvMap uv;
    uv.scale = 1;
    return uv;
}

// Area of the regular n-gon inscribed in a circle of radius r: n triangles of r * r * sin(2 pi /
// n) / 2 each. With r = 1 and n = 32 it is about 3.1214 instead of pi, which is why the lathe
// cases can use a tight tolerance.
double polygonDisc(double r, int n) { return 0.5 * n * r * r * std::sin(2 * kPi / n); }

void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.name; }

class Solids : public testing::TestWithParam<SolidCase> {};

TEST_P(Solids, AreClosedClockwiseFromOutsideWithAgreeingNormals) {
    const SolidCase& c = GetParam();
    Mesh m;
    // The object is opened before the builder runs, so the builders below only add faces.
    beginObject(m, c.name);
    c.build(m);
    MeshCheck r = checkMesh(m);
    // Without this an empty mesh would pass the zero counts that follow.
    EXPECT_GT(r.triangles, 0u);
    EXPECT_EQ(r.openEdges, 0u);
    EXPECT_EQ(r.degeneratePositions, 0u);
    EXPECT_EQ(r.degenerateUvs, 0u);
    EXPECT_EQ(r.normalDisagreements, 0u);
    // Clockwise faces make the volume sum negative, so a solid built inside out would miss by
    // twice its volume.
    EXPECT_NEAR(r.signedVolume, -c.volume, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, Solids,
    testing::Values(
        SolidCase{"extruded_frame",
                  [](Mesh& m) { extrude(m, makeRegion(rect(0, 0, 2, 2), {rect(0.5, 0.5, 1.5, 1.5)}), 0, 0.5, plainUv()); },
                  0.5 * (4 - 1), 1e-9},
        SolidCase{"extruded_clockwise_outline",
                  [](Mesh& m) { extrude(m, makeRegion(reversed(rect(-1, -1, 1, 2))), -0.25, 0.25, plainUv()); }, 3.0,
                  1e-9},
        SolidCase{"lathe_cylinder",
                  [](Mesh& m) {
                      // The profile is given as radius and height. It starts and ends on the axis,
                      // so the turned surface is closed without joining its ends. The segment
                      // count must match the one in polygonDisc below.
                      LatheOptions o;
                      o.segments = 32;
                      lathe(m, {{0, 0}, {1, 0}, {1, 2}, {0, 2}}, o, plainUv());
                  },
                  2 * polygonDisc(1, 32), 1e-4},
        SolidCase{"lathe_ring",
                  [](Mesh& m) {
                      LatheOptions o;
                      o.segments = 24;
                      // This profile never touches the axis, so its last point has to be joined to
                      // its first; otherwise the inner wall of the ring would be missing.
                      o.closed = true;
                      lathe(m, {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, o, plainUv());
                  },
                  polygonDisc(2, 24) - polygonDisc(1, 24), 1e-4},
        SolidCase{"surface_sphere_with_poles",
                  [](Mesh& m) {
                      SurfaceGrid g;
                      g.nu = 48;
                      g.nv = 24;
                      // Only u goes round. v runs from the lower pole at v = 0 to the upper one at
                      // v = 1, and these must not be joined.
                      g.wrapU = true;
                      surface(
                          m, g,
                          [](double u, double v) {
                              // s shrinks to zero at both poles, so a whole row of the grid falls
                              // into one point there. The test still demands no degenerate
                              // triangles and no open edges.
                              double s = std::sin(kPi * v);
                              return Vec3{s * std::cos(2 * kPi * u), s * std::sin(2 * kPi * u), -std::cos(kPi * v)};
                          },
                          [](double u, double v) { return Vec2{u, v}; });
                  },
                  4.0 / 3.0 * kPi, 0.05},
        SolidCase{"surface_torus_wrapped_both_ways",
                  [](Mesh& m) {
                      SurfaceGrid g;
                      g.nu = 40;
                      g.nv = 20;
                      // Both directions are full turns, so the last row and column must meet the
                      // first ones for the surface to close.
                      g.wrapU = g.wrapV = true;
                      surface(
                          m, g,
                          [](double u, double v) {
                              double a = 2 * kPi * u, b = 2 * kPi * v;
                              // Distance from the z axis: a tube of radius 0.3 round a circle of
                              // radius 1. The exact volume is 2 * pi^2 * 1 * 0.3^2, about 1.777,
                              // and the tolerance takes up the facets.
                              double r = 1 + 0.3 * std::cos(b);
                              return Vec3{r * std::cos(a), r * std::sin(a), 0.3 * std::sin(b)};
                          },
                          [](double u, double v) { return Vec2{u, v}; });
                  },
                  2 * kPi * kPi * 1 * 0.09, 0.05},
        SolidCase{"mirrored_placement",
                  [](Mesh& m) {
                      extrude(m, makeRegion(rect(0, 0, 1, 2)), 0, 1, plainUv());
                      // The factor -1 mirrors the box, which by itself would turn its winding
                      // inside out. The case passes only if the faces end up clockwise again; the
                      // volume stays 1 * 2 * 1 = 2.
                      transform(m, 0, translation({3, 0, 0}) * scaling(-1, 1, 1) * rotationZ(0.3));
                  },
                  2.0, 1e-4}),
    [](const testing::TestParamInfo<SolidCase>& info) { return std::string(info.param.name); });

TEST(Solids, AnInsideOutFaceIsCaught) {
    Mesh m;
    beginObject(m, "box");
    extrude(m, makeRegion(rect(0, 0, 1, 1)), 0, 1, plainUv());
    // Each corner carries its normal along, so the swap reverses the winding and leaves the
    // normals pointing outwards.
    std::swap(m.tris[3].c[1], m.tris[3].c[2]);
    MeshCheck r = checkMesh(m);
    // Disagreements are counted per corner, so one turned triangle gives three. Its edges now run
    // the same way as its neighbours' edges, which leaves them without a partner.
    EXPECT_EQ(r.normalDisagreements, 3u);
    EXPECT_GT(r.openEdges, 0u);
}

TEST(Faces, AddFaceStoresTheCornersClockwise) {
    Mesh m;
    beginObject(m, "one");
    // Given counter-clockwise seen from +z, a, b, c have a right-hand normal of z = +1. Stored
    // unchanged they would fail the check on n.z below.
    Corner a{{0, 0, 0}, {0, 0}, {0, 0, 1}}, b{{1, 0, 0}, {1, 0}, {0, 0, 1}}, c{{0, 1, 0}, {0, 1}, {0, 0, 1}};
    addFace(m, a, b, c);
    ASSERT_EQ(m.tris.size(), 1u);
    // Seen from +z (where its normal points) the stored order turns clockwise.
    Vec3 n = cross(m.tris[0].c[1].p - m.tris[0].c[0].p, m.tris[0].c[2].p - m.tris[0].c[0].p);
    EXPECT_LT(n.z, 0);
}

// ---- OBJ text --------------------------------------------------------------

struct NumberCase {
    double value;
    const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " -> " << c.text; }

class NumberFormat : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, RoundsToFiveDecimalsWithoutTrailingZeros) {
    // The sign has to go along with the digits: -0.000004 rounds to zero and must read "0", while
    // -0.000016 keeps its sign as "-0.00002".
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberFormat,
                         testing::Values(NumberCase{0.0, "0"}, NumberCase{-0.0, "0"}, NumberCase{-0.000004, "0"},
                                         NumberCase{1.5, "1.5"}, NumberCase{-2.0, "-2"},
                                         NumberCase{0.123456, "0.12346"}, NumberCase{123.4, "123.4"},
                                         NumberCase{0.00001, "0.00001"}, NumberCase{-0.000016, "-0.00002"},
                                         NumberCase{2.999996, "3"}, NumberCase{-10.05, "-10.05"}));

TEST(ObjText, WritesEachObjectsNewValuesBeforeItsFacesWithAbsoluteIndices) {
    Mesh m;
    beginObject(m, "first");
    Corner a{{0, 0, 0}, {0, 0}, {0, 0, 1}}, b{{1, 0, 0}, {1, 0}, {0, 0, 1}}, c{{0, 1, 0}, {0, 1}, {0, 0, 1}};
    Corner d{{1, 1, 0.5}, {1, 1}, {0, 0, 1}};
    // The triangles are pushed straight into the list, not through addFace, so the expected face
    // lines show the corners in exactly this order.
    m.tris.push_back({{a, b, c}});
    beginObject(m, "second");
    // b and c were already written for the first object, so only d adds a position and a texture
    // coordinate, both number 4. The normal is shared too, so the second object has no vn line.
    m.tris.push_back({{b, d, c}});
    EXPECT_EQ(objText(m),
              "o first\n"
              "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
              "vt 0 0\nvt 1 0\nvt 0 1\n"
              "vn 0 0 1\n"
              "f 1/1/1 2/2/1 3/3/1\n"
              "o second\n"
              "v 1 1 0.5\n"
              "vt 1 1\n"
              "f 2/2/1 4/4/1 3/3/1\n");
}

// ---- The show's meshes in memory ---------------------------------------------

TEST(ShowMeshes, PassTheGeneratorsOwnChecks) {
    // An empty string means no problem; otherwise the text itself appears in the failure.
    for (const NamedMesh& nm : buildAllMeshes()) EXPECT_EQ(meshProblems(nm), "") << nm.file;
}

TEST(ShowMeshes, MovementObjectsFollowTheLayoutTable) {
    Mesh m = buildMovement();
    // This has to stop the test on a mismatch, since the loop indexes both tables up to the
    // layout's count.
    ASSERT_EQ(m.objects.size(), static_cast<size_t>(layout::kMovementObjectCount));
    for (int i = 0; i < layout::kMovementObjectCount; ++i) {
        // Ids are the table position plus one. Code that looks up a part by id - 1 depends on
        // this.
        EXPECT_EQ(layout::kMovementParts[i].id, i + 1);
        EXPECT_EQ(m.objects[static_cast<size_t>(i)].name, layout::kMovementParts[i].name);
    }
}

TEST(ShowMeshes, ProblemsAreReportedForAMisnamedMovementObject) {
    NamedMesh nm{"movement.obj", buildMovement()};
    // The report must contain the wrong name itself, so that a failed build says which object to
    // look at.
    nm.mesh.objects[4].name = "spare_wheel";
    EXPECT_NE(meshProblems(nm).find("spare_wheel"), std::string::npos);
}

// ---- The generator as a program ----------------------------------------------

std::string makeTempDir() {
    // mkdtemp replaces the X's in place, so it needs a writable array and not a string literal.
    char tmpl[] = "/tmp/meshgen_test_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    // A null result becomes an empty string, which callers check before use; building a
    // std::string from null is undefined. The caller removes the directory.
    return dir ? dir : "";
}

std::string slurp(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. If the shell did not exit normally the
    // result is -1, which no real exit code from 0 to 255 can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The clean-up works from this list too: rmdir removes only empty directories, so an output not
// named here would leave the temporary directories behind.
const char* const kOutputs[] = {"clock.obj",     "pendulum.obj", "hourhand.obj", "minutehand.obj",
                                "movement.obj",  "cube.obj",     "layout.txt"};

TEST(Generator, TwoRunsWriteIdenticalFiles) {
    std::string a = makeTempDir(), b = makeTempDir();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(run(std::string(MESHGEN_EXE) + " " + a + " > /dev/null"), 0);
    ASSERT_EQ(run(std::string(MESHGEN_EXE) + " " + b + " > /dev/null"), 0);
    for (const char* f : kOutputs) {
        std::string x = slurp(a + "/" + f), y = slurp(b + "/" + f);
        // Two missing files would compare as equal, so the content has to be there first.
        EXPECT_FALSE(x.empty()) << f;
        // Comparing inside EXPECT_TRUE keeps whole mesh files out of the failure message.
        EXPECT_TRUE(x == y) << f << " differs between runs";
        std::remove((a + "/" + f).c_str());
        std::remove((b + "/" + f).c_str());
    }
    rmdir(a.c_str());
    rmdir(b.c_str());
}

TEST(Generator, FailsWithAMessageWhenItCannotWrite) {
    std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    // The parents are missing in a freshly made directory, so opening a file there has to fail.
    // The error text goes to dir itself, which does exist.
    std::string missing = dir + "/no/such/dir";
    std::string err = dir + "/stderr.txt";
    EXPECT_NE(run(std::string(MESHGEN_EXE) + " " + missing + " > /dev/null 2> " + err), 0);
    EXPECT_NE(slurp(err).find("cannot write " + missing + "/clock.obj"), std::string::npos) << slurp(err);
    std::remove(err.c_str());
    rmdir(dir.c_str());
}

TEST(Generator, RejectsAMissingOutputDirectoryArgument) {
    // Exit code 2 is particular to the missing argument; the test above accepts any code but zero.
    EXPECT_EQ(run(std::string(MESHGEN_EXE) + " > /dev/null 2>&1"), 2);
}

}  // namespace
