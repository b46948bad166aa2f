// Wheel and pinion outlines. Wheels of a pair share a module (tooth size), so
// teeth cut here mesh when the centres sit module * (z1 + z2) / 2 apart.
#include "gears.h"

#include <algorithm>
#include <cmath>

#include "triangulate.h"

namespace meshgen {

namespace {

const double kPressure = 20.0 * kPi / 180.0;

double involute(double a) { return std::tan(a) - a; }

// Half the angular thickness of a tooth at radius r.
double halfThickness(const GearSpec& g, double r) {
    double rp = pitchRadius(g), rb = rp * std::cos(kPressure);
    double rr = std::max(r, rb);
    double ar = std::acos(std::min(1.0, rb / rr));
    return kPi / (2.0 * g.teeth) + involute(kPressure) - involute(ar);
}

double wrapAngle(double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// Triangles between two counter-clockwise loops around the origin whose
// polar angles never decrease: the outer (teeth) and an inner circle.
void ringStrip(Region& r, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner) {
    uint32_t ob = static_cast<uint32_t>(r.points.size());
    r.points.insert(r.points.end(), outer.begin(), outer.end());
    uint32_t ib = static_cast<uint32_t>(r.points.size());
    r.points.insert(r.points.end(), inner.begin(), inner.end());
    size_t n = outer.size(), m = inner.size();
    double a0 = std::atan2(outer[0].y, outer[0].x);
    auto rel = [&](Vec2 p) { return wrapAngle(std::atan2(p.y, p.x) - a0); };
    // Inner start: the last inner point at or before the outer start.
    size_t j0 = 0;
    double best = -1;
    for (size_t j = 0; j < m; ++j) {
        double a = rel(inner[j]);
        double back = a == 0 ? 0 : 2 * kPi - a;  // how far before the outer start
        if (best < 0 || back < best) {
            best = back;
            j0 = j;
        }
    }
    std::vector<double> oa(n + 1), ia(m + 1);
    for (size_t i = 0; i <= n; ++i) {
        double a = i == 0 ? 0 : rel(outer[i % n]);
        if (i == n || (i > 0 && a < oa[i - 1] - kPi)) a += 2 * kPi;
        oa[i] = a;
    }
    for (size_t j = 0; j <= m; ++j) {
        double a = rel(inner[(j0 + j) % m]);
        if (j == 0 && a > 0) a -= 2 * kPi;
        if (j > 0 && a < ia[j - 1] - kPi) a += 2 * kPi;
        ia[j] = a;
    }
    auto ccw = [&](uint32_t a, uint32_t b, uint32_t c) {
        return cross(r.points[b] - r.points[a], r.points[c] - r.points[a]) > 0;
    };
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        bool stepOuter = j == m || (i < n && oa[i + 1] <= ia[j + 1]);
        uint32_t vi = ob + static_cast<uint32_t>(i % n);
        uint32_t vj = ib + static_cast<uint32_t>((j0 + j) % m);
        // A radial stretch of the outline is only seen the right way round
        // from one side: take the other step when this one would fold over.
        if (i < n && j < m) {
            uint32_t no = ob + static_cast<uint32_t>((i + 1) % n);
            uint32_t ni = ib + static_cast<uint32_t>((j0 + j + 1) % m);
            if (stepOuter && !ccw(vj, vi, no) && ccw(vj, vi, ni)) stepOuter = false;
            else if (!stepOuter && !ccw(vj, vi, ni) && ccw(vj, vi, no)) stepOuter = true;
        }
        if (stepOuter) {
            r.tris.push_back({vj, vi, ob + static_cast<uint32_t>((i + 1) % n)});
            ++i;
        } else {
            r.tris.push_back({vj, vi, ib + static_cast<uint32_t>((j0 + j + 1) % m)});
            ++j;
        }
    }
}

bool anglesNeverDecrease(const std::vector<Vec2>& loop) {
    double total = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        Vec2 a = loop[i], b = loop[(i + 1) % loop.size()];
        double d = std::atan2(cross(a, b), dot(a, b));
        if (d < -1e-12) return false;
        total += d;
    }
    return std::fabs(total - 2 * kPi) < 1e-6;
}

std::vector<Vec2> trimStart(const std::vector<Vec2>& pl, double d) {
    double left = d;
    for (size_t i = 0; i + 1 < pl.size(); ++i) {
        double seg = length(pl[i + 1] - pl[i]);
        if (seg > left) {
            std::vector<Vec2> out{pl[i] + (pl[i + 1] - pl[i]) * (left / seg)};
            out.insert(out.end(), pl.begin() + static_cast<std::ptrdiff_t>(i) + 1, pl.end());
            return out;
        }
        left -= seg;
    }
    return {pl.back()};
}

std::vector<Vec2> trimEnd(const std::vector<Vec2>& pl, double d) {
    std::vector<Vec2> rev(pl.rbegin(), pl.rend());
    rev = trimStart(rev, d);
    return {rev.rbegin(), rev.rend()};
}

}  // namespace

double pitchRadius(const GearSpec& g) { return g.module * g.teeth / 2.0; }
double rootRadius(const GearSpec& g) { return pitchRadius(g) - g.dedendum * g.module; }

double tipRadius(const GearSpec& g) {
    double ra = pitchRadius(g) + g.addendum * g.module;
    // Small pinions come to a point before the full addendum: stop where the
    // tip is still a fifth of a module wide.
    double minHalf = 0.1 * g.module;
    while (halfThickness(g, ra) * ra < minHalf && ra > pitchRadius(g)) ra -= 0.01 * g.module;
    return ra;
}

std::vector<Vec2> involuteOutline(const GearSpec& g) {
    double rp = pitchRadius(g), rb = rp * std::cos(kPressure);
    double rf = rootRadius(g), ra = tipRadius(g);
    // The involute starts at the base circle; below it the flank runs
    // radially down to the root. A radial stretch shorter than a few
    // hundredths of a module is left out (it would only make slivers).
    double rs = rb - rf < 0.15 * g.module ? rf : rb;
    int fp = std::max(2, g.flankPoints);
    std::vector<double> radii;
    for (int i = 0; i < fp; ++i) radii.push_back(rs + (ra - rs) * i / (fp - 1));
    std::vector<Vec2> out;
    double pitch = 2 * kPi / g.teeth;
    for (int k = 0; k < g.teeth; ++k) {
        double c = g.phase + pitch * k;
        double gapMid = c - pitch / 2;
        double footHalf = halfThickness(g, rs);
        out.push_back(polar(rf, gapMid));
        if (rf < rs - 1e-9) out.push_back(polar(rf, c - footHalf));
        for (double r : radii) out.push_back(polar(r, c - halfThickness(g, r)));
        for (auto it = radii.rbegin(); it != radii.rend(); ++it) out.push_back(polar(*it, c + halfThickness(g, *it)));
        if (rf < rs - 1e-9) out.push_back(polar(rf, c + footHalf));
    }
    return out;
}

std::vector<Vec2> escapeOutline(int teeth, double tipR, double rootR, double phase) {
    std::vector<Vec2> out;
    double pitch = 2 * kPi / teeth;
    double depth = tipR - rootR;
    for (int k = 0; k < teeth; ++k) {
        double t = phase + pitch * k;
        // Leading face from the root up to the tip, leaning forward.
        out.push_back(polar(rootR, t - 0.02 * pitch));
        out.push_back(polar(rootR + depth * 0.55, t - 0.1 * pitch));
        out.push_back(polar(tipR, t - 0.22 * pitch));
        out.push_back(polar(tipR - depth * 0.05, t - 0.12 * pitch));  // the locking corner
        // Back of the tooth, a long concave slope down to the next root.
        for (int i = 1; i <= 3; ++i) {
            double s = i / 4.0;
            double r = tipR - depth * (0.05 + 0.95 * std::pow(s, 0.6));
            out.push_back(polar(r, t - 0.12 * pitch + s * 0.55 * pitch));
        }
        out.push_back(polar(rootR, t + 0.45 * pitch));
        out.push_back(polar(rootR, t + 0.7 * pitch));
    }
    return out;
}

std::vector<Vec2> ratchetOutline(int teeth, double tipR, double rootR, double phase) {
    std::vector<Vec2> out;
    double pitch = 2 * kPi / teeth;
    for (int k = 0; k < teeth; ++k) {
        double t = phase + pitch * k;
        out.push_back(polar(rootR, t));
        out.push_back(polar(tipR, t + 0.04 * pitch));
        for (int i = 1; i <= 2; ++i) {
            double s = i / 3.0;
            out.push_back(polar(tipR - (tipR - rootR) * s * s, t + 0.04 * pitch + s * 0.9 * pitch));
        }
    }
    return out;
}

double meshPhase(const GearSpec& g1, Vec2 c1, int teeth2, Vec2 c2) {
    Vec2 d = c2 - c1;
    double beta = std::atan2(d.y, d.x);
    double p1 = 2 * kPi / g1.teeth, p2 = 2 * kPi / teeth2;
    double f1 = (beta - g1.phase) / p1;
    f1 -= std::floor(f1);
    double f2 = 0.5 - f1;
    f2 -= std::floor(f2);
    return beta + kPi - p2 * f2;
}

std::vector<Vec2> circleLoop(Vec2 c, double r, int n, double phase) {
    std::vector<Vec2> out;
    for (int i = 0; i < n; ++i) out.push_back(c + polar(r, phase + 2 * kPi * i / n));
    return out;
}

std::vector<Vec2> stadium(Vec2 a, Vec2 b, double w, int endSegments) {
    Vec2 d = b - a;
    double ang = std::atan2(d.y, d.x);
    std::vector<Vec2> out;
    int n = std::max(2, endSegments);
    for (int i = 0; i <= n; ++i) out.push_back(b + polar(w / 2, ang - kPi / 2 + kPi * i / n));
    for (int i = 0; i <= n; ++i) out.push_back(a + polar(w / 2, ang + kPi / 2 + kPi * i / n));
    return out;
}

std::vector<Vec2> filletedLoop(const std::vector<std::vector<Vec2>>& pieces, double d, int segments) {
    std::vector<Vec2> out;
    size_t n = pieces.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& cur = pieces[i];
        const auto& nxt = pieces[(i + 1) % n];
        std::vector<Vec2> body = trimEnd(trimStart(cur, d), d);
        out.insert(out.end(), body.begin(), body.end());
        Vec2 a = body.back(), corner = cur.back(), b = trimStart(nxt, d).front();
        for (int s = 1; s < segments; ++s) {
            double t = double(s) / segments;
            out.push_back(a * ((1 - t) * (1 - t)) + corner * (2 * t * (1 - t)) + b * (t * t));
        }
    }
    return out;
}

namespace {

// A disc as a fan from its centre.
Region discRegion(double r, int n) {
    Region d;
    d.points = circleLoop({0, 0}, r, n);
    d.loops.push_back(d.points);
    d.points.push_back({0, 0});
    uint32_t mid = static_cast<uint32_t>(n);
    for (uint32_t i = 0; i < mid; ++i) d.tris.push_back({mid, i, (i + 1) % mid});
    return d;
}

// The corner where a spoke side meets a circle, filled with a concave curve
// of radius about `f`: the piece reaches a little into both the spoke and
// the ring, which it overlaps.
Region fillet(Vec2 corner, Vec2 alongSpoke, Vec2 alongCircle, Vec2 intoMaterial, double f) {
    std::vector<Vec2> pts{corner + intoMaterial * (0.35 * f), corner + alongSpoke * f};
    for (int i = 1; i < 4; ++i) {
        double t = i / 4.0;
        Vec2 a = corner + alongSpoke * f, b = corner + alongCircle * f;
        pts.push_back(a * ((1 - t) * (1 - t)) + corner * (2 * t * (1 - t)) + b * (t * t));
    }
    pts.push_back(corner + alongCircle * f);
    return makeRegion(pts);
}

}  // namespace

Region wheelRegion(const std::vector<Vec2>& outline, double rootR, int circlePoints,
                   const Crossings* x) {
    Region r;
    double ringR = x ? rootR - x->rimWidth : rootR * 0.85;
    std::vector<Vec2> circle = circleLoop({0, 0}, ringR, circlePoints);
    if (anglesNeverDecrease(outline)) {
        ringStrip(r, outline, circle);
    } else {
        Region band = makeRegion(outline, {circle});
        r.points = band.points;
        r.tris = band.tris;
    }
    r.loops.push_back(outline);
    if (!x) {
        // Solid centre: a fan, sharing the band's inner circle.
        Region centre = discRegion(ringR, circlePoints);
        centre.loops.clear();
        appendRegion(r, centre);
        return r;
    }
    // Crossings: the band's inner edge is a wall of its own (the windows'
    // outer edge), and the spokes, the hub and the fillets are separate
    // pieces overlapping it, flush with its faces.
    std::vector<Vec2> inner(circle.rbegin(), circle.rend());
    r.loops.push_back(inner);
    double r1 = x->hubRadius, w = x->spokeWidth, f = x->fillet;
    Region hub = discRegion(r1, std::max(12, circlePoints / 2));
    appendRegion(r, hub);
    for (int k = 0; k < x->spokes; ++k) {
        double a = 2 * kPi * k / x->spokes;
        Vec2 dir = polar(1, a), side = perpLeft(dir);
        double in = r1 * 0.5, out = ringR + 0.3 * x->rimWidth;
        appendRegion(r, makeRegion({dir * in - side * (w / 2), dir * out - side * (w / 2), dir * out + side * (w / 2),
                                    dir * in + side * (w / 2)}));
        if (f <= 0) continue;
        for (int s = -1; s <= 1; s += 2) {
            Vec2 edge = side * (s * w / 2);
            // Where the spoke side meets the ring and the hub.
            double tr = std::sqrt(std::max(0.0, ringR * ringR - w * w / 4));
            double th = std::sqrt(std::max(0.0, r1 * r1 - w * w / 4));
            Vec2 cr = dir * tr + edge, ch = dir * th + edge;
            Vec2 awayFromSpoke = side * static_cast<double>(s);
            Vec2 ringTangent = normalize(perpLeft(cr) * static_cast<double>(s));
            Vec2 hubTangent = normalize(perpLeft(ch) * static_cast<double>(s));
            appendRegion(r, fillet(cr, dir * -1.0, ringTangent, normalize(dir - awayFromSpoke), f));
            appendRegion(r, fillet(ch, dir, hubTangent, normalize(dir * -1.0 - awayFromSpoke), f));
        }
    }
    return r;
}

Region translated(Region r, Vec2 by) {
    for (Vec2& p : r.points) p = p + by;
    for (auto& loop : r.loops)
        for (Vec2& p : loop) p = p + by;
    return r;
}

}  // namespace meshgen
