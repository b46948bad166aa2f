// The clock: a Black Forest cuckoo clock case (house-shaped body, shingled
// gable roof with carved bargeboards, a carved bird on the ridge, leaves on
// the front board, a skirt with a heart cut-out), the enamel dial with its
// hour batons, the brass bezel, the cuckoo door in the gable, and the two
// pine-cone weights on their chains. The dial centre is the origin; the
// pendulum and the hands are meshes of their own in the same frame.
//
// The faces are written back to front (by z), because one scene draws this
// mesh with the depth test off.
#include <cmath>

#include "gears.h"
#include "layout.h"
#include "meshes.h"

namespace meshgen {

namespace {

UvMap bandUv(int band, double scale = 0.25) {
    UvMap uv;
    uv.scale = scale;
    uv.offset = {band + 0.5, 0.5};
    uv.normalizedU = true;
    uv.uBase = band;
    return uv;
}

std::function<Vec2(double, double)> bandSurfaceUv(int band) {
    return [band](double u, double v) { return Vec2{band + 0.01 + 0.98 * u, 0.05 + 0.9 * v}; };
}

// Moves each edge of a convex counter-clockwise polygon inwards by d.
std::vector<Vec2> insetConvex(const std::vector<Vec2>& poly, double d) {
    size_t n = poly.size();
    std::vector<Vec2> out;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a0 = poly[(i + n - 1) % n], a1 = poly[i], b1 = poly[(i + 1) % n];
        Vec2 da = normalize(a1 - a0), db = normalize(b1 - a1);
        Vec2 pa = a0 + perpLeft(da) * d, pb = a1 + perpLeft(db) * d;
        // Intersection of pa + s*da and pb + t*db.
        double den = cross(da, db);
        double s = cross(pb - pa, db) / den;
        out.push_back(pa + da * s);
    }
    return out;
}

Affine placeOnPlane(Vec2 origin2, Vec3 axisX, Vec3 axisY, Vec3 axisZ, double z) {
    Affine a;
    Vec3 cols[3] = {axisX, axisY, axisZ};
    for (int c = 0; c < 3; ++c) {
        a.m[0][c] = cols[c].x;
        a.m[1][c] = cols[c].y;
        a.m[2][c] = cols[c].z;
    }
    a.t = {origin2.x, origin2.y, z};
    return a;
}

struct Roof {
    double theta;  // slope
    double yApex;  // top of the gable (underside of the roof at the ridge)
    double thick;
    double length;  // along the slope, apex to the eaves' edge
    double zBack, zFront;
};

Roof roof() {
    Roof r;
    double rise = 2.22 - layout::kCaseEavesY;
    r.theta = std::atan2(rise, layout::kCaseHalfWidth);
    r.yApex = 2.22;
    r.thick = 0.1;
    r.length = std::hypot(rise, layout::kCaseHalfWidth) + 0.32;
    r.zBack = layout::kCaseBackZ - 0.13;
    r.zFront = 0.3;
    return r;
}

std::vector<Vec2> housePentagon() {
    const double w = layout::kCaseHalfWidth;
    return {{-w, layout::kCaseBottomY}, {w, layout::kCaseBottomY}, {w, layout::kCaseEavesY}, {0, roof().yApex},
            {-w, layout::kCaseEavesY}};
}

void addBody(Mesh& m) {
    // The body, and a raised border round the front board.
    std::vector<Vec2> house = housePentagon();
    extrude(m, makeRegion(house), layout::kCaseBackZ, layout::kCaseFrontZ, bandUv(layout::kBandWood));
    extrude(m, makeRegion(insetConvex(house, 0.015), {insetConvex(house, 0.1)}), layout::kCaseFrontZ - 0.01,
            layout::kCaseFrontZ + 0.03, bandUv(layout::kBandCarving));
    // Skirt under the body with a wavy lower edge and a heart cut out of it.
    const double w = layout::kCaseHalfWidth, y0 = layout::kCaseBottomY + 0.02;
    std::vector<Vec2> skirt{{w, y0}, {-w, y0}};
    int n = 48;
    for (int i = 0; i <= n; ++i) {
        double x = -w + 2 * w * i / n;
        double t = x / w;
        double y = layout::kCaseBottomY - 0.1 - 0.17 * std::pow(std::cos(t * kPi / 2), 2) -
                   0.035 * std::fabs(std::sin(t * kPi * 2.5));
        skirt.push_back({x, y});
    }
    std::vector<Vec2> heart;
    Vec2 hc{0, layout::kCaseBottomY - 0.13};
    for (int i = 0; i < 40; ++i) {
        double a = 2 * kPi * i / 40;
        // The classic heart curve, scaled to the skirt.
        double x = 16 * std::pow(std::sin(a), 3);
        double y = 13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a);
        heart.push_back(hc + Vec2{x, y} * 0.0048);
    }
    extrude(m, makeRegion(skirt, {heart}), layout::kCaseFrontZ - 0.06, layout::kCaseFrontZ + 0.02,
            bandUv(layout::kBandCarving));
}

// Roof slabs, shingle rows, ridge cap and the carved boards under the eaves.
void addRoof(Mesh& m) {
    Roof r = roof();
    UvMap roofUv = bandUv(layout::kBandRoof);
    for (int side = -1; side <= 1; side += 2) {
        Vec2 d{side * std::cos(r.theta), -std::sin(r.theta)};
        Vec2 nrm{side * std::sin(r.theta), std::cos(r.theta)};
        Vec2 A{0, r.yApex}, B = A + d * r.length, C = B + nrm * r.thick;
        Vec2 D{0, r.yApex + r.thick / std::cos(r.theta)};
        extrude(m, makeRegion({A, B, C, D}), r.zBack, r.zFront, roofUv);

        // Shingles: rows laid on the slab, each higher row lapping over the
        // one below with a scalloped lower edge.
        double topLength = r.length + r.thick * std::tan(r.theta);
        const int rows = 7, scallops = 9;
        const double lap = 0.06, ts = 0.03, stepUp = 0.008;
        double h = (topLength + 0.03 - lap) / rows;
        Affine frame = placeOnPlane(D, {0, 0, 1}, {d.x, d.y, 0}, {nrm.x, nrm.y, 0}, 0);
        for (int k = 0; k < rows; ++k) {
            double a0 = k * h, a1 = (k + 1) * h;
            double zb = r.zBack - 0.01, zf = r.zFront + 0.01;
            std::vector<Vec2> outline{{zb, a0}, {zf, a0}, {zf, a1}};
            double w = (zf - zb) / scallops;
            for (int s = 0; s < scallops; ++s)
                for (double q : {0.2, 0.5, 0.8, 1.0}) {
                    double x = zf - (s + q) * w;
                    double y = a1 + lap * std::sin(kPi * q) * (q == 1.0 ? 0.0 : 1.0);
                    outline.push_back({x, y});
                }
            size_t first = m.tris.size();
            double c0 = (rows - 1 - k) * stepUp;
            extrude(m, makeRegion(outline), c0, c0 + ts, roofUv);
            transform(m, first, frame);
        }

        // Bargeboard: a carved board hanging under the roof's front edge.
        const double bw = 0.11, drop = 0.035;
        double sStart = bw * std::tan(r.theta), sEnd = r.length - 0.03;
        std::vector<Vec2> board{A, A + d * sEnd, A + d * sEnd - nrm * bw};
        int pendants = 8;
        double span = (sEnd - sStart) / pendants;
        for (int p = 0; p < pendants; ++p)
            for (double q : {0.15, 0.35, 0.5, 0.65, 0.85, 1.0}) {
                double s = sEnd - (p + q) * span;
                double depth = q == 1.0 ? 0.0 : drop * std::sin(kPi * q);
                board.push_back(A + d * s - nrm * (bw + depth));
            }
        board.back() = Vec2{0, r.yApex - bw / std::cos(r.theta)};
        extrude(m, makeRegion(board), 0.19, 0.27, bandUv(layout::kBandCarving));
    }
    // Ridge cap: a round beam along the ridge.
    double ridge = r.yApex + r.thick / std::cos(r.theta) + 0.05;
    size_t first = m.tris.size();
    LatheOptions beam;
    beam.segments = 20;
    lathe(m, {{0, r.zBack - 0.02}, {0.05, r.zBack - 0.02}, {0.05, r.zFront + 0.03}, {0, r.zFront + 0.03}}, beam,
          roofUv);
    transform(m, first, translation({0, ridge, 0}));
}

// A carved bird standing on the front end of the ridge.
void addBird(Mesh& m) {
    Roof r = roof();
    double base = r.yApex + r.thick / std::cos(r.theta) + 0.09;
    UvMap uv = bandUv(layout::kBandCarving);
    const double z0 = 0.08, z1 = 0.17;
    auto ellipse = [](Vec2 c, double rx, double ry, double tilt, int n) {
        std::vector<Vec2> out;
        for (int i = 0; i < n; ++i) {
            double a = 2 * kPi * i / n;
            out.push_back(c + rotate(Vec2{rx * std::cos(a), ry * std::sin(a)}, tilt));
        }
        return out;
    };
    extrude(m, makeRegion(ellipse({0, base + 0.12}, 0.16, 0.09, 0.25, 36)), z0, z1, uv);   // body
    extrude(m, makeRegion(circleLoop({0.15, base + 0.23}, 0.065, 28)), z0, z1, uv);        // head
    extrude(m, makeRegion({{0.2, base + 0.25}, {0.29, base + 0.225}, {0.2, base + 0.21}}), z0 + 0.02, z1 - 0.02,
            uv);                                                                           // beak
    extrude(m, makeRegion({{-0.1, base + 0.07}, {-0.33, base + 0.02}, {-0.35, base + 0.08}, {-0.12, base + 0.14}}),
            z0 + 0.01, z1 - 0.01, uv);                                                     // tail
    extrude(m, makeRegion(ellipse({-0.03, base + 0.14}, 0.12, 0.05, 0.35, 28)), z1 - 0.01, z1 + 0.025,
            uv);                                                                           // wing
    extrude(m, makeRegion({{-0.03, base - 0.1}, {0.05, base - 0.1}, {0.04, base + 0.06}, {-0.02, base + 0.06}}),
            z0 + 0.02, z1 - 0.02, uv);                                                     // perch
    // Eye: a small brass bead.
    addLatheAt(m, {0.165, base + 0.245}, {{0, z1 - 0.01}, {0.014, z1 - 0.01}, {0.014, z1 + 0.004}, {0, z1 + 0.01}},
               12, bandUv(layout::kBandBrass));
}

// A carved leaf lying on the front board: a pillow-shaped blade with a
// sunken midrib and lobed edges, flat underneath.
struct LeafPlacement {
    Vec2 at;
    double angle;  // direction of the midrib, from the stalk to the tip
    double length, width;
    double tilt;   // roll about the midrib
};

void addLeaf(Mesh& m, const LeafPlacement& p) {
    const double L = p.length, W = p.width, H = 0.045;
    auto halfWidth = [&](double u) {
        if (u <= 0 || u >= 1) return 0.0;  // stalk and tip close to a point
        double base = std::pow(std::sin(kPi * u), 0.75) * (1 - 0.35 * u);
        double lobes = 1 + 0.22 * std::pow(std::fabs(std::sin(kPi * 3.5 * u)), 2.0) * (u > 0.1 ? 1 : 0);
        return W * 0.5 * base * lobes;
    };
    auto top = [&](double u, double v) {
        double s = 2 * v - 1;
        double w = halfWidth(u);
        double bulge = (1 - s * s) * std::pow(std::sin(kPi * u), 0.5);
        double rib = 0.35 * std::exp(-std::pow(s / 0.15, 2.0));
        double curl = 0.4 * u * u;  // the tip lifts off the board
        return Vec3{u * L, s * w, H * bulge * (1 - rib + curl)};
    };
    auto bottom = [&](double u, double v) {
        double s = 1 - 2 * v;
        return Vec3{u * L, s * halfWidth(u), 0.0};
    };
    size_t first = m.tris.size();
    SurfaceGrid g;
    g.nu = 12;
    g.nv = 4;
    surface(m, g, top, bandSurfaceUv(layout::kBandCarving));
    surface(m, g, bottom, bandSurfaceUv(layout::kBandCarving));
    // Top and bottom share the outline, where the bulge is zero.
    transform(m, first,
              translation({p.at.x, p.at.y, layout::kCaseFrontZ + 0.005}) * rotationZ(p.angle) * rotationX(p.tilt));
}

void addLeaves(Mesh& m) {
    std::vector<LeafPlacement> leaves;
    for (int side = -1; side <= 1; side += 2) {
        double s = side;
        // Angles for the right-hand side, mirrored for the left.
        auto dir = [side](double a) { return side > 0 ? a : kPi - a; };
        // Lower corners: a spray of three.
        leaves.push_back({{s * 0.72, -1.42}, dir(0.35), 0.5, 0.2, 0.15 * s});
        leaves.push_back({{s * 0.8, -1.45}, dir(1.0), 0.42, 0.18, -0.1 * s});
        leaves.push_back({{s * 0.55, -1.38}, dir(0.05), 0.4, 0.17, 0.1 * s});
        // Upper corners: two leaves each beside the dial.
        leaves.push_back({{s * 1.02, 0.8}, dir(1.35), 0.42, 0.17, 0.12 * s});
        leaves.push_back({{s * 0.98, 0.85}, dir(2.3), 0.36, 0.15, -0.12 * s});
        // Gable: one leaf each side of the door, reaching up the slope.
        leaves.push_back({{s * 0.38, 1.36}, dir(0.45), 0.38, 0.15, 0.1 * s});
    }
    // Under the dial: a small bunch in the middle.
    leaves.push_back({{0.0, -1.5}, kPi / 2 + 0.9, 0.32, 0.14, 0.1});
    leaves.push_back({{0.0, -1.5}, kPi / 2 - 0.9, 0.32, 0.14, -0.1});
    leaves.push_back({{0.0, -1.52}, kPi / 2, 0.3, 0.14, 0.0});
    for (const LeafPlacement& p : leaves) addLeaf(m, p);
}

void addDial(Mesh& m) {
    // The enamel: texture coordinates span the dial's square, upright.
    UvMap dialUv;
    dialUv.scale = 0.495;
    dialUv.offset = {layout::kBandEnamel + 0.5, 0.5};
    dialUv.normalizedU = true;
    dialUv.uBase = layout::kBandEnamel;
    std::vector<Vec2> rim = circleLoop({0, 0}, layout::kDialRadius, 96);
    Region disc;
    disc.points = rim;
    disc.points.push_back({0, 0});
    uint32_t mid = static_cast<uint32_t>(rim.size());
    for (uint32_t i = 0; i < rim.size(); ++i) disc.tris.push_back({mid, i, (i + 1) % mid});
    disc.loops.push_back(rim);
    extrude(m, disc, layout::kCaseFrontZ, layout::kDialSurfaceZ, dialUv);

    // Hour batons, doubled at twelve.
    UvMap ink = bandUv(layout::kBandInk);
    for (int k = 0; k < 12; ++k) {
        double a = kPi / 2 - k * kPi / 6;
        Vec2 radial = polar(1, a), across = perpLeft(radial);
        std::vector<double> offsets = k == 0 ? std::vector<double>{-0.03, 0.03} : std::vector<double>{0.0};
        double half = k == 0 ? 0.013 : (k % 3 == 0 ? 0.022 : 0.015);
        for (double off : offsets) {
            Vec2 c = across * off;
            std::vector<Vec2> baton{c + radial * 0.78 - across * half, c + radial * 0.78 + across * half,
                                    c + radial * 0.93 + across * half, c + radial * 0.93 - across * half};
            extrude(m, makeRegion(baton), layout::kDialSurfaceZ - 0.002, layout::kDialSurfaceZ + 0.008, ink);
        }
    }
    // A small ring of minute dots just inside the batons.
    for (int k = 0; k < 60; ++k) {
        if (k % 5 == 0) continue;
        Vec2 c = polar(0.89, kPi / 2 - k * kPi / 30);
        extrude(m, makeRegion(circleLoop(c, 0.009, 6)), layout::kDialSurfaceZ - 0.002,
                layout::kDialSurfaceZ + 0.004, ink);
    }
}

void addBezel(Mesh& m) {
    const double ro = layout::kBezelOuterRadius, top = layout::kBezelTopZ;
    std::vector<Vec2> ring{{0.975, layout::kCaseFrontZ + 0.01}, {ro, layout::kCaseFrontZ + 0.01},
                           {ro, top - 0.05},                    {ro - 0.02, top - 0.015},
                           {ro - 0.05, top},                    {ro - 0.08, top - 0.004},
                           {ro - 0.11, top - 0.025},            {0.99, 0.025},
                           {0.975, 0.004}};
    LatheOptions opt;
    opt.segments = 72;
    opt.closed = true;
    opt.smoothDeg = 50;
    lathe(m, ring, opt, bandUv(layout::kBandBrass));
}

// An arched opening: straight sides, round top.
std::vector<Vec2> archLoop(Vec2 centre, double halfWidth, double height, int arcPoints) {
    double bottom = centre.y - height / 2;
    double spring = centre.y + height / 2 - halfWidth;  // where the arch starts
    std::vector<Vec2> out{{centre.x - halfWidth, bottom}, {centre.x + halfWidth, bottom}};
    for (int i = 0; i <= arcPoints; ++i)
        out.push_back(Vec2{centre.x, spring} + polar(halfWidth, kPi * i / arcPoints));
    return out;
}

void addDoor(Mesh& m) {
    Vec2 c{layout::kCuckooDoorCentre[0], layout::kCuckooDoorCentre[1]};
    double hw = layout::kCuckooDoorSize[0] / 2, h = layout::kCuckooDoorSize[1];
    const double frame = 0.06, zf = layout::kCaseFrontZ;
    extrude(m, makeRegion(archLoop(c, hw + frame, h + 2 * frame, 20), {archLoop(c, hw, h, 20)}), zf - 0.01, zf + 0.05,
            bandUv(layout::kBandCarving));
    // Two closed leaves, a hair apart, each with a brass knob.
    double lw = hw - 0.004, lh = h - 0.008, gap = 0.006;
    double bottom = c.y - lh / 2, spring = c.y + lh / 2 - lw;
    for (int side = -1; side <= 1; side += 2) {
        std::vector<Vec2> leaf{{gap, bottom}, {lw, bottom}};
        double aEnd = std::acos(gap / lw);
        for (int i = 0; i <= 10; ++i) leaf.push_back(Vec2{0, spring} + polar(lw, aEnd * i / 10));
        for (Vec2& p : leaf) p = {c.x + side * p.x, p.y};
        extrude(m, makeRegion(leaf), zf - 0.01, zf + 0.02, bandUv(layout::kBandWood));
        addLatheAt(m, {c.x + side * 0.045, c.y - 0.02},
                   {{0, zf + 0.01}, {0.016, zf + 0.01}, {0.016, zf + 0.03}, {0.008, zf + 0.04}, {0, zf + 0.041}}, 12,
                   bandUv(layout::kBandBrass));
    }
}

// A chain of oval links hanging from the case down to a pine-cone weight.
void addWeight(Mesh& m, double x) {
    const double z = -0.25, top = layout::kCaseBottomY + 0.05, pitch = 0.072;
    const int links = 16;
    for (int k = 0; k < links; ++k) {
        size_t first = m.tris.size();
        const double lx = 0.02, ly = 0.04, rt = 0.008;
        auto link = [&](double u, double v) {
            double phi = 2 * kPi * u, psi = 2 * kPi * v;
            Vec3 c{lx * std::cos(phi), ly * std::sin(phi), 0};
            Vec3 t = normalize(Vec3{-lx * std::sin(phi), ly * std::cos(phi), 0});
            Vec3 out{t.y, -t.x, 0};
            return c + out * (rt * std::cos(psi)) + Vec3{0, 0, rt * std::sin(psi)};
        };
        SurfaceGrid g;
        g.nu = 8;
        g.nv = 4;
        g.wrapU = g.wrapV = true;
        surface(m, g, link, bandSurfaceUv(layout::kBandBrass));
        Affine place = translation({x, top - k * pitch, z});
        if (k % 2) place = place * rotationY(kPi / 2);
        transform(m, first, place);
    }
    // The cone: rows of scales round a rounded spindle, hanging from a ring.
    double coneTop = top - links * pitch + 0.01, len = 0.78, rmax = 0.13;
    size_t first = m.tris.size();
    auto cone = [&](double u, double v) {
        double phi = 2 * kPi * u;
        double rows = 8;
        double row = v * rows;
        double within = row - std::floor(row);
        double env = v <= 0 || v >= 1 ? 0.0 : std::pow(std::sin(kPi * v), 0.55) * (1 - 0.3 * v) * (1 + 0.15 * (1 - v));
        // Each row of scales swells out and tucks back in under the next.
        double swell = within < 0.75 ? smoothstep(0.0, 0.75, within) : 1 - smoothstep(0.75, 1.0, within);
        double scale = 0.84 + 0.16 * swell + 0.05 * std::cos(phi * 9 + std::floor(row) * kPi);
        double r = rmax * env * scale;
        return Vec3{r * std::cos(phi), -v * len, r * std::sin(phi)};
    };
    SurfaceGrid g;
    g.nu = 18;
    g.nv = 32;
    g.wrapU = true;
    surface(m, g, cone, bandSurfaceUv(layout::kBandIron));
    transform(m, first, translation({x, coneTop, z}));
}

}  // namespace

Mesh buildClock() {
    Mesh m;
    beginObject(m, "clock");
    addBody(m);
    addRoof(m);
    addBird(m);
    addLeaves(m);
    addDial(m);
    addBezel(m);
    addDoor(m);
    addWeight(m, -0.55);
    addWeight(m, 0.55);
    sortBackToFront(m);
    return m;
}

}  // namespace meshgen
