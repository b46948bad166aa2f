// The clock's hour and minute hands: blued-steel Breguet hands (a tapering
// shaft, an open "moon" ring, a pointed tip and a counterweight tail), flat
// plates lying just in front of the dial, pivot at the dial centre and
// pointing to 12 at rest.
#include <cmath>

#include "gears.h"
#include "layout.h"
#include "meshes.h"

namespace meshgen {

namespace {

UvMap inkUv() {
    UvMap uv;
    uv.scale = 0.25;
    uv.offset = {layout::kBandInk + 0.5, 0.5};
    uv.normalizedU = true;
    uv.uBase = layout::kBandInk;
    return uv;
}

struct HandShape {
    double length;
    double shaftBase, shaftTop;  // half widths of the shaft at the hub and at the moon
    double moonY, moonOuter, moonInner;
    double tipHalf;              // half width where the tip leaves the moon
    double tailLength, tailDisc;
    double hubRadius;
    double z0, z1;
    double hubTop;
};

void addHand(Mesh& m, const HandShape& h) {
    UvMap uv = inkUv();
    double moonBottom = h.moonY - h.moonOuter * 0.92;
    double moonTop = h.moonY + h.moonOuter * 0.92;
    // Shaft from below the hub into the moon ring.
    std::vector<Vec2> shaft{{-h.shaftBase, -0.02}, {h.shaftBase, -0.02}, {h.shaftTop, moonBottom + 0.01},
                            {-h.shaftTop, moonBottom + 0.01}};
    extrude(m, makeRegion(shaft), h.z0, h.z1, uv);
    // The moon: an open ring.
    extrude(m, makeRegion(circleLoop({0, h.moonY}, h.moonOuter, 40), {circleLoop({0, h.moonY}, h.moonInner, 32)}),
            h.z0, h.z1, uv);
    // Tip: slightly concave sides up to the point.
    std::vector<Vec2> tip{{-h.tipHalf, moonTop - 0.012}, {h.tipHalf, moonTop - 0.012}};
    int n = 6;
    for (int i = 1; i < n; ++i) {
        double t = double(i) / n;
        double w = h.tipHalf * (1 - t) * (1 - 0.35 * t);
        tip.push_back({w, moonTop + (h.length - moonTop) * t});
    }
    tip.push_back({0, h.length});
    for (int i = n - 1; i >= 1; --i) {
        double t = double(i) / n;
        double w = h.tipHalf * (1 - t) * (1 - 0.35 * t);
        tip.push_back({-w, moonTop + (h.length - moonTop) * t});
    }
    extrude(m, makeRegion(tip), h.z0, h.z1, uv);
    // Tail and its counterweight disc.
    std::vector<Vec2> tail{{-h.shaftBase * 0.8, 0.0}, {-h.shaftBase * 0.5, -h.tailLength},
                           {h.shaftBase * 0.5, -h.tailLength}, {h.shaftBase * 0.8, 0.0}};
    extrude(m, makeRegion(tail), h.z0, h.z1, uv);
    extrude(m, makeRegion(circleLoop({0, -h.tailLength}, h.tailDisc, 28)), h.z0, h.z1, uv);
    // Hub: the boss round the pivot, standing from the dial up past the plate.
    addLatheAt(m, {0, 0},
               {{0, 0.002}, {h.hubRadius * 0.7, 0.002}, {h.hubRadius * 0.7, h.z0}, {h.hubRadius, h.z0 + 0.001},
                {h.hubRadius, h.hubTop - 0.006}, {h.hubRadius * 0.8, h.hubTop}, {0, h.hubTop}},
               32, uv, 35.0);
}

}  // namespace

Mesh buildHourHand() {
    Mesh m;
    beginObject(m, "hourhand");
    HandShape h;
    h.length = layout::kHourHandLength;
    h.shaftBase = 0.026;
    h.shaftTop = 0.014;
    h.moonY = 0.36;
    h.moonOuter = 0.075;
    h.moonInner = 0.048;
    h.tipHalf = 0.03;
    h.tailLength = 0.1;
    h.tailDisc = 0.03;
    h.hubRadius = 0.06;
    h.z0 = layout::kHourHandZ[0];
    h.z1 = layout::kHourHandZ[1];
    h.hubTop = h.z1 + 0.004;
    addHand(m, h);
    sortBackToFront(m);
    return m;
}

Mesh buildMinuteHand() {
    Mesh m;
    beginObject(m, "minutehand");
    HandShape h;
    h.length = layout::kMinuteHandLength;
    h.shaftBase = 0.022;
    h.shaftTop = 0.01;
    h.moonY = 0.62;
    h.moonOuter = 0.05;
    h.moonInner = 0.031;
    h.tipHalf = 0.02;
    h.tailLength = 0.16;
    h.tailDisc = 0.034;
    h.hubRadius = 0.045;
    h.z0 = layout::kMinuteHandZ[0];
    h.z1 = layout::kMinuteHandZ[1];
    h.hubTop = h.z1 + 0.012;
    addHand(m, h);
    sortBackToFront(m);
    return m;
}

}  // namespace meshgen
