// The movement's gear train as layout.h documents it and the generator builds
// it: meshing pairs at the right centre distance and in the same layer, rates
// in the ratio of their teeth, the escape wheel one tooth per tick, teeth
// that stay in mesh without cutting into each other as the wheels turn, and
// no wheel running into another wheel, an arbor or a pillar.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "gears.h"
#include "layout.h"
#include "meshes.h"

using namespace meshgen;

namespace layout {
// This sits in namespace layout because GoogleTest looks for PrintTo in the namespace of the type
// it prints.
void PrintTo(const GearMesh& m, std::ostream* os) {
    *os << "object " << m.driverId << " (" << m.driverTeeth << " teeth) drives object " << m.drivenId << " ("
        << m.drivenTeeth << " teeth)";
}
}  // namespace layout

namespace {

// Ids start at 1 and follow the table order. There is no range check, so id 0 would read before
// the table.
const layout::MovementPart& part(int id) { return layout::kMovementParts[id - 1]; }

Vec2 axis(int id) { return {part(id).axisX, part(id).axisY}; }

const TrainGear* findGear(const MovementPlan& p, int objectId, int teeth) {
    // One object can carry several gears, so the tooth count is needed to pick the right one. The
    // result points into p, so the plan must outlive it; null means no such involute gear.
    for (const TrainGear& g : p.gears)
        if (g.objectId == objectId && g.shape.teeth == teeth && g.involute) return &g;
    return nullptr;
}

bool pointInPolygon(Vec2 p, const std::vector<Vec2>& poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[i], b = poly[j];
        // Even-odd rule: each edge crossed to the right of p toggles the flag. Level edges are
        // skipped by the y test, so the division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    // The clamp keeps the nearest point on the segment. For p = (3, 1), a = (0, 0), b = (2, 0), t
    // is 6 / 4 = 1.5 and becomes 1, so the distance is measured to b.
    double t = std::max(0.0, std::min(1.0, dot(p - a, ab) / dot(ab, ab)));
    return length(p - (a + ab * t));
}

double distanceToOutline(Vec2 p, const std::vector<Vec2>& poly) {
    double d = 1e30;
    // The modulo adds the closing edge from the last point to the first. The distance has no sign,
    // so engage asks pointInPolygon for the side.
    for (size_t i = 0; i < poly.size(); ++i) d = std::min(d, distanceToSegment(p, poly[i], poly[(i + 1) % poly.size()]));
    return d;
}

std::vector<Vec2> placed(const GearSpec& g, Vec2 centre, double angle) {
    std::vector<Vec2> out = involuteOutline(g);
    // The gear is turned about its own centre before it is moved; the other order would swing it
    // round the origin.
    for (Vec2& p : out) p = centre + rotate(p, angle);
    return out;
}

struct Engagement {
    double deepest = 0;    // how far a corner of one outline reaches inside the other
    double closest = 1e30; // smallest gap between the outlines
};

// Turns the driver through one tooth pitch, the driven wheel along at the
// tooth ratio, and records the worst overlap and the closest approach.
Engagement engage(const GearSpec& a, Vec2 ca, const GearSpec& b, Vec2 cb) {
    Engagement e;
    for (int k = 0; k < 24; ++k) {
        double ta = 2 * kPi / a.teeth * k / 24.0;
        // Outside gears turn opposite ways, hence the minus. With 40 and 10 teeth a step is 0.375
        // degrees for the driver and -1.5 for the driven wheel, so 24 steps make one pitch on
        // each, 9 and 36 degrees.
        double tb = -ta * a.teeth / b.teeth;
        std::vector<Vec2> pa = placed(a, ca, ta), pb = placed(b, cb, tb);
        // Both directions are needed: a tooth tip of one wheel can be inside the other although no
        // corner of the other is inside the first.
        for (int pass = 0; pass < 2; ++pass) {
            const auto& from = pass ? pa : pb;
            const auto& into = pass ? pb : pa;
            for (Vec2 p : from) {
                double d = distanceToOutline(p, into);
                if (pointInPolygon(p, into))
                    e.deepest = std::max(e.deepest, d);
                else
                    e.closest = std::min(e.closest, d);
            }
        }
    }
    return e;
}

class GearPairs : public testing::TestWithParam<layout::GearMesh> {};

TEST_P(GearPairs, SitAtTheirCentreDistanceInOneLayer) {
    const layout::GearMesh& m = GetParam();
    MovementPlan plan = movementPlan();
    const TrainGear* a = findGear(plan, m.driverId, m.driverTeeth);
    const TrainGear* b = findGear(plan, m.drivenId, m.drivenTeeth);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(a->shape.module, m.module);
    EXPECT_DOUBLE_EQ(b->shape.module, m.module);
    // The pitch radii are half of module times teeth, and their sum is the centre distance: 40 and
    // 10 teeth at module 0.05 give 1.25. The table's axes and the plan's centres are checked
    // separately, since they could drift apart.
    EXPECT_NEAR(length(axis(m.drivenId) - axis(m.driverId)), m.module * (m.driverTeeth + m.drivenTeeth) / 2.0, 2e-6);
    EXPECT_NEAR(length(b->centre - a->centre), m.module * (m.driverTeeth + m.drivenTeeth) / 2.0, 2e-6);
    EXPECT_LT(std::max(a->z0, b->z0), std::min(a->z1, b->z1)) << "the teeth are in different layers";
}

TEST_P(GearPairs, TurnAtRatesInTheRatioOfTheirTeeth) {
    const layout::GearMesh& m = GetParam();
    double ratio = part(m.drivenId).rate / part(m.driverId).rate;
    // The tolerance is relative, one part in 100000 of the ratio.
    EXPECT_NEAR(ratio, -static_cast<double>(m.driverTeeth) / m.drivenTeeth, 1e-5 * m.driverTeeth / m.drivenTeeth);
}

TEST_P(GearPairs, StayInMeshWithoutCuttingIntoEachOther) {
    const layout::GearMesh& m = GetParam();
    MovementPlan plan = movementPlan();
    const TrainGear* a = findGear(plan, m.driverId, m.driverTeeth);
    const TrainGear* b = findGear(plan, m.drivenId, m.drivenTeeth);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Engagement e = engage(a->shape, a->centre, b->shape, b->centre);
    EXPECT_LT(e.deepest, 0.06 * m.module) << "teeth overlap";
    // Wheels standing too far apart would pass the overlap check easily; this bound makes sure
    // that they really reach each other.
    EXPECT_LT(e.closest, 0.15 * m.module) << "the teeth never come near each other";
}

INSTANTIATE_TEST_SUITE_P(Train, GearPairs, testing::ValuesIn(layout::kGearMeshes));

TEST(GearPairs, AHalfPitchOutOfPhaseIsCaught) {
    GearSpec a;
    a.teeth = 40;
    a.module = 0.05;
    GearSpec b;
    b.teeth = 10;
    b.module = 0.05;
    // 25 is half of 40 + 10 teeth, so the centres are 1.25 apart.
    Vec2 ca{0, 0}, cb{a.module * 25, 0};
    b.phase = meshPhase(a, ca, b.teeth, cb);
    EXPECT_LT(engage(a, ca, b, cb).deepest, 0.06 * a.module);
    // Half of the 36 degree pitch, 18 degrees, puts teeth where the gaps were. The overlap must
    // then be at least five times the limit used above, which shows that the limit can tell the
    // two apart.
    b.phase += kPi / b.teeth;
    EXPECT_GT(engage(a, ca, b, cb).deepest, 0.3 * a.module);
}

TEST(Escapement, EscapeWheelAdvancesOneToothPerTick) {
    // The name is checked next, so a renumbered table fails there and not with a puzzling rate.
    const layout::MovementPart& e = part(9);
    EXPECT_STREQ(e.name, "escape_wheel");
    EXPECT_NEAR(std::fabs(e.rate) * layout::kTickSeconds, 2 * kPi / layout::kEscapeTeeth, 1e-6);
    // It turns clockwise seen from +z, the way its teeth lean.
    EXPECT_LT(e.rate, 0);
    const layout::MovementPart& a = part(10);
    EXPECT_STREQ(a.name, "anchor");
    EXPECT_EQ(a.rate, 0);
    EXPECT_GT(a.rockAmplitude, 0);
    // A full rock goes there and back, one tick each way.
    EXPECT_FLOAT_EQ(a.rockPeriod, 2 * layout::kTickSeconds);
}

TEST(Escapement, CentreWheelTurnsOnceAnHourAndTheHourWheelTwelveTimesSlower) {
    // Rates are in radians per second: one turn in 3600 seconds is about 0.001745. The hour wheel
    // has the same sign, so both turn the same way.
    EXPECT_NEAR(part(6).rate, 2 * kPi / 3600, 1e-9);
    EXPECT_NEAR(part(12).rate, part(6).rate / 12, 1e-10);
}

TEST(Layout, StaticPartsDoNotMoveAndMovingOnesSitInsideThePlates) {
    for (const layout::MovementPart& p : layout::kMovementParts) {
        bool moves = p.rate != 0 || p.rockAmplitude != 0;
        std::string name = p.name;
        bool frame = name == "bottom_plate" || name == "top_bridges" || name == "pillars" || name == "escape_cock";
        // This works both ways: a frame part that moves fails, and so does a wheel or anchor left
        // without any motion.
        EXPECT_EQ(moves, !frame) << name;
        // 3.0 and 2.25 are half of the movement's 6.0 by 4.5 footprint.
        EXPECT_LT(std::fabs(p.axisX - layout::kMovementCentre[0]), 3.0) << name;
        EXPECT_LT(std::fabs(p.axisY - layout::kMovementCentre[1]), 2.25) << name;
    }
}

bool meshingPair(const TrainGear& g, const TrainGear& h) {
    // The table lists each pair once as driver and driven, so both orders are tried. Teeth are
    // compared too, because an object can have more than one gear.
    for (const layout::GearMesh& m : layout::kGearMeshes)
        if ((m.driverId == g.objectId && m.driverTeeth == g.shape.teeth && m.drivenId == h.objectId &&
             m.drivenTeeth == h.shape.teeth) ||
            (m.driverId == h.objectId && m.driverTeeth == h.shape.teeth && m.drivenId == g.objectId &&
             m.drivenTeeth == g.shape.teeth))
            return true;
    return false;
}

// The strict comparison lets layers touch: 0 to 1 and 1 to 2 do not count as shared.
bool sameLayer(double a0, double a1, double b0, double b1) { return std::max(a0, b0) < std::min(a1, b1); }

TEST(Layout, WheelsInOneLayerOnlyTouchTheirPartners) {
    MovementPlan p = movementPlan();
    for (size_t i = 0; i < p.gears.size(); ++i)
        for (size_t j = i + 1; j < p.gears.size(); ++j) {
            const TrainGear &g = p.gears[i], &h = p.gears[j];
            if (!sameLayer(g.z0, g.z1, h.z0, h.z1) || meshingPair(g, h)) continue;
            // Gears of the same object are not exempt: on one axis their distance is 0, so they
            // must lie in different layers to pass.
            EXPECT_GT(length(g.centre - h.centre), g.tip + h.tip + 0.01) << g.role << " runs into " << h.role;
        }
}

TEST(Layout, ArborsAndPillarsPassClearOfOtherWheels) {
    MovementPlan p = movementPlan();
    for (const TrainGear& g : p.gears) {
        for (const TrainArbor& a : p.arbors) {
            // A gear naturally surrounds its own arbor, and arbors that end above or below it
            // cannot hit it.
            if (a.objectId == g.objectId || !sameLayer(g.z0, g.z1, a.z0, a.z1)) continue;
            if (length(a.centre - g.centre) < 1e-9) continue;  // a wheel riding on another arbor's pipe
            EXPECT_GT(length(a.centre - g.centre), g.tip + a.radius + 0.01)
                << "the arbor of object " << a.objectId << " runs through the " << g.role;
        }
        // Pillars matter only to gears that reach into the space between the plate and the
        // bridges.
        if (!sameLayer(g.z0, g.z1, p.plateTop, p.bridgeBottom)) continue;
        for (Vec2 c : p.pillars)
            EXPECT_GT(length(c - g.centre), g.tip + p.pillarRadius + 0.01) << "a pillar runs through the " << g.role;
    }
}

}  // namespace
