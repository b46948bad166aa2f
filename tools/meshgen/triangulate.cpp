// Ear clipping over a ring of nodes. Holes are first joined to the outer ring
// through bridges (a cut from the hole's rightmost point to a visible outer
// point, walked in both directions), which leaves one weakly simple polygon.
// Ears are then clipped best-shaped first, which keeps long slivers out of
// the caps: a sliver can flip or vanish once its corners are rounded to the
// precision the files are written with.
#include "triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace meshgen {

namespace {

struct Node {
    uint32_t index;
    Vec2 p;
    int prev = -1, next = -1;
    bool removed = false;
};

double turn(Vec2 a, Vec2 b, Vec2 c) { return cross(b - a, c - b); }

bool same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// Inclusive of the edges, with a margin: a point on (or within rounding of)
// an edge of a candidate ear still blocks it, since the cut would touch it.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, double tol = 0) {
    return cross(b - a, p - a) >= -tol && cross(c - b, p - b) >= -tol && cross(a - c, p - c) >= -tol;
}

struct Ring {
    std::vector<Node> nodes;
    double eps = 0;

    Vec2 at(int i) const { return nodes[i].p; }
    int next(int i) const { return nodes[i].next; }
    int prev(int i) const { return nodes[i].prev; }

    int addLoop(const std::vector<Vec2>& pts, uint32_t firstIndex, bool reverse) {
        int first = static_cast<int>(nodes.size());
        int n = static_cast<int>(pts.size());
        for (int k = 0; k < n; ++k) {
            int src = reverse ? n - 1 - k : k;
            Node node;
            node.index = firstIndex + static_cast<uint32_t>(src);
            node.p = pts[src];
            nodes.push_back(node);
        }
        for (int k = 0; k < n; ++k) {
            nodes[first + k].next = first + (k + 1) % n;
            nodes[first + k].prev = first + (k + n - 1) % n;
        }
        return first;
    }

    // Is the direction from node a towards point q inside the polygon near a?
    bool locallyInside(int a, Vec2 q) const {
        Vec2 pa = at(prev(a)), pb = at(a), pc = at(next(a));
        if (turn(pa, pb, pc) >= 0) return cross(q - pb, pc - pb) <= 0 && cross(pb - pa, q - pb) >= 0;
        return !(cross(q - pb, pc - pb) >= 0 && cross(pb - pa, q - pb) <= 0);
    }

    // Joins the hole ring that contains `m` (its rightmost node) to the ring
    // that contains `start`.
    void bridge(int m, int start) {
        Vec2 mp = at(m);
        double bestX = std::numeric_limits<double>::infinity();
        int hitA = -1;
        int e = start;
        do {
            Vec2 a = at(e), b = at(next(e));
            if ((a.y > mp.y) != (b.y > mp.y)) {
                double x = a.x + (mp.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x >= mp.x && x < bestX) {
                    bestX = x;
                    hitA = e;
                }
            }
            e = next(e);
        } while (e != start);
        if (hitA < 0) return;  // hole outside the outer ring: left out
        Vec2 hit{bestX, mp.y};
        int cand = at(hitA).x > at(next(hitA)).x ? hitA : next(hitA);
        Vec2 cp = at(cand);
        // Another node inside the triangle (m, hit, cand) could hide cand:
        // take the one closest in angle to the ray instead.
        if (!same(cp, hit)) {
            Vec2 t0 = mp, t1 = hit, t2 = cp;
            if (turn(t0, t1, t2) < 0) std::swap(t1, t2);
            double bestAngle = std::atan2(std::fabs(cp.y - mp.y), cp.x - mp.x);
            double bestDist = length(cp - mp);
            int r = start;
            do {
                Vec2 rp = at(r);
                if (r != cand && !same(rp, cp) && rp.x > mp.x && inTriangle(rp, t0, t1, t2)) {
                    double ang = std::atan2(std::fabs(rp.y - mp.y), rp.x - mp.x);
                    double dist = length(rp - mp);
                    if (ang < bestAngle || (ang == bestAngle && dist < bestDist)) {
                        bestAngle = ang;
                        bestDist = dist;
                        cand = r;
                    }
                }
                r = next(r);
            } while (r != start);
        }
        // Bridges already made leave copies of a point; use the copy whose
        // corner the new cut actually enters.
        Vec2 target = at(cand);
        int r = start;
        do {
            if (same(at(r), target) && locallyInside(r, mp)) {
                cand = r;
                break;
            }
            r = next(r);
        } while (r != start);

        int pn = next(cand), mprev = prev(m);
        Node m2 = nodes[m], p2 = nodes[cand];
        int im2 = static_cast<int>(nodes.size());
        int ip2 = im2 + 1;
        nodes.push_back(m2);
        nodes.push_back(p2);
        nodes[cand].next = m;
        nodes[m].prev = cand;
        nodes[mprev].next = im2;
        nodes[im2].prev = mprev;
        nodes[im2].next = ip2;
        nodes[ip2].prev = im2;
        nodes[ip2].next = pn;
        nodes[pn].prev = ip2;
    }

    bool isEar(int b) const {
        int a = prev(b), c = next(b);
        Vec2 pa = at(a), pb = at(b), pc = at(c);
        if (turn(pa, pb, pc) <= eps) return false;
        for (int p = next(c); p != a; p = next(p)) {
            Vec2 pp = at(p);
            if (same(pp, pa) || same(pp, pb) || same(pp, pc)) continue;
            if (turn(at(prev(p)), pp, at(next(p))) > eps) continue;  // only reflex points can block
            if (inTriangle(pp, pa, pb, pc, eps * 1e4)) return false;
        }
        return true;
    }

    // 1 for an equilateral triangle, towards 0 for slivers.
    double quality(int b) const {
        Vec2 pa = at(prev(b)), pb = at(b), pc = at(next(b));
        double area2 = turn(pa, pb, pc);
        double sq = dot(pb - pa, pb - pa) + dot(pc - pb, pc - pb) + dot(pa - pc, pa - pc);
        return sq > 0 ? 2.0 * std::sqrt(3.0) * area2 / sq : 0;
    }

    void unlink(int b) {
        int a = prev(b), c = next(b);
        nodes[a].next = c;
        nodes[c].prev = a;
        nodes[b].removed = true;
    }
};

// Lawson flips towards the Delaunay triangulation: an edge shared by two
// triangles that form a convex quad is swapped for the other diagonal when
// the far corner lies inside the first triangle's circumcircle. Loop edges
// belong to one triangle only and so never move.
void improve(std::vector<std::array<uint32_t, 3>>& tris, const std::vector<Vec2>& pts) {
    auto key = [](uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; };
    for (int pass = 0; pass < 64; ++pass) {
        std::unordered_map<uint64_t, std::pair<size_t, int>> owner;  // directed edge -> (triangle, corner)
        owner.reserve(tris.size() * 3);
        for (size_t t = 0; t < tris.size(); ++t)
            for (int k = 0; k < 3; ++k) owner[key(tris[t][k], tris[t][(k + 1) % 3])] = {t, k};
        std::vector<char> touched(tris.size(), 0);
        bool flipped = false;
        for (size_t t = 0; t < tris.size(); ++t) {
            if (touched[t]) continue;
            for (int k = 0; k < 3; ++k) {
                uint32_t a = tris[t][k], b = tris[t][(k + 1) % 3], c = tris[t][(k + 2) % 3];
                auto it = owner.find(key(b, a));
                if (it == owner.end()) continue;
                size_t u = it->second.first;
                if (u == t || touched[u]) continue;
                uint32_t d = tris[u][(it->second.second + 2) % 3];
                Vec2 pa = pts[a], pb = pts[b], pc = pts[c], pd = pts[d];
                // Convex quad: c and d on opposite sides of the other diagonal.
                if (turn(pc, pd, pa) <= 0 || turn(pd, pc, pb) <= 0) continue;
                Vec2 da = pa - pd, db = pb - pd, dc = pc - pd;
                double det = (da.x * da.x + da.y * da.y) * cross(db, dc) -
                             (db.x * db.x + db.y * db.y) * cross(da, dc) +
                             (dc.x * dc.x + dc.y * dc.y) * cross(da, db);
                double scale = dot(da, da) + dot(db, db) + dot(dc, dc);
                if (det <= 1e-12 * scale * scale) continue;
                tris[t] = {c, a, d};
                tris[u] = {d, b, c};
                touched[t] = touched[u] = 1;
                flipped = true;
                break;
            }
        }
        if (!flipped) break;
    }
}

}  // namespace

double signedArea(const std::vector<Vec2>& loop) {
    double a = 0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) a += cross(loop[i], loop[(i + 1) % n]);
    return 0.5 * a;
}

std::vector<std::array<uint32_t, 3>> triangulate(const std::vector<Vec2>& outer,
                                                 const std::vector<std::vector<Vec2>>& holes) {
    std::vector<std::array<uint32_t, 3>> out;
    if (outer.size() < 3) return out;
    Ring ring;
    double extent = 0;
    for (Vec2 p : outer) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    ring.eps = 1e-14 * std::max(1.0, extent * extent);

    int start = ring.addLoop(outer, 0, signedArea(outer) < 0);
    uint32_t firstIndex = static_cast<uint32_t>(outer.size());
    struct HoleStart {
        int node;
        double x;
    };
    std::vector<HoleStart> starts;
    for (const auto& hole : holes) {
        if (hole.size() >= 3) {
            int first = ring.addLoop(hole, firstIndex, signedArea(hole) > 0);
            int best = first;
            for (int k = 0; k < static_cast<int>(hole.size()); ++k) {
                Vec2 p = ring.at(first + k), q = ring.at(best);
                if (p.x > q.x || (p.x == q.x && p.y > q.y)) best = first + k;
            }
            starts.push_back({best, ring.at(best).x});
        }
        firstIndex += static_cast<uint32_t>(hole.size());
    }
    std::stable_sort(starts.begin(), starts.end(),
                     [](const HoleStart& a, const HoleStart& b) { return a.x > b.x; });
    for (const HoleStart& h : starts) ring.bridge(h.node, start);

    int count = 1;
    for (int p = ring.next(start); p != start; p = ring.next(p)) ++count;

    std::vector<char> ear(ring.nodes.size(), 0);
    std::vector<double> q(ring.nodes.size(), 0);
    auto refresh = [&](int b) {
        ear[b] = ring.isEar(b);
        q[b] = ear[b] ? ring.quality(b) : 0;
    };
    int p = start;
    for (int k = 0; k < count; ++k, p = ring.next(p)) refresh(p);

    int cursor = start;
    while (count > 3) {
        int best = -1;
        int b = cursor;
        for (int k = 0; k < count; ++k, b = ring.next(b))
            if (ear[b] && (best < 0 || q[b] > q[best])) best = b;
        if (best < 0) {
            // No proper ear: drop a flat or doubled-back corner if there is
            // one, otherwise force the most convex corner so that the loop ends.
            int flat = -1, convex = -1;
            double most = -std::numeric_limits<double>::infinity();
            b = cursor;
            for (int k = 0; k < count; ++k, b = ring.next(b)) {
                double t = turn(ring.at(ring.prev(b)), ring.at(b), ring.at(ring.next(b)));
                if (std::fabs(t) <= ring.eps) {
                    flat = b;
                    break;
                }
                if (t > most) {
                    most = t;
                    convex = b;
                }
            }
            if (flat >= 0) {
                // A flat corner counts as reflex in the ear tests, so it may
                // have blocked any ear: look at every corner again.
                cursor = ring.next(flat);
                ring.unlink(flat);
                --count;
                int r = cursor;
                for (int k = 0; k < count; ++k, r = ring.next(r)) refresh(r);
                continue;
            }
            best = convex;
        }
        int a = ring.prev(best), c = ring.next(best);
        if (turn(ring.at(a), ring.at(best), ring.at(c)) > ring.eps)
            out.push_back({ring.nodes[a].index, ring.nodes[best].index, ring.nodes[c].index});
        ring.unlink(best);
        --count;
        cursor = c;
        refresh(a);
        refresh(c);
    }
    int a = cursor, b2 = ring.next(a), c = ring.next(b2);
    if (turn(ring.at(a), ring.at(b2), ring.at(c)) > ring.eps)
        out.push_back({ring.nodes[a].index, ring.nodes[b2].index, ring.nodes[c].index});
    std::vector<Vec2> pts = outer;
    for (const auto& h : holes) pts.insert(pts.end(), h.begin(), h.end());
    improve(out, pts);
    return out;
}

}  // namespace meshgen
