// The clock movement seen from above: plates, pillars and bridges, the going
// train from the weight-driven great wheel through centre, third and fourth
// wheels to the escape wheel and its anchor, and the motion work (minute and
// hour wheels) on top. Every part that moves is an object of its own, named
// and numbered as in layout.h, so a shader can turn it about its axis.
#include <cmath>
#include <iterator>
#include <string>

#include "gears.h"
#include "layout.h"
#include "meshes.h"

namespace meshgen {

namespace {

// Heights (z) of the layers, bottom to top.
constexpr double kPlate0 = -1.0, kPlate1 = -0.9;
constexpr double kBridge0 = 0.7, kBridge1 = 0.8;
// These two are radii in the xy plane, not heights. The tip radius goes into the plan and from
// there into the outline; the root radius is used directly when the wheel is cut.
constexpr double kEscapeTip = 0.6, kEscapeRoot = 0.5;

// Part ids start at 1 and the table at 0, so id 5 reads entry 4. There is no range check: pass
// only ids that layout.h lists.
Vec2 axisOf(int id) {
    const layout::MovementPart& p = layout::kMovementParts[id - 1];
    return {p.axisX, p.axisY};
}

// The order of the pair matters: (5, 6) finds the entry where 5 drives 6, and (6, 5) does not. A
// pair that is not listed gets the first entry of the table.
const layout::GearMesh& meshBetween(int driver, int driven) {
    for (const auto& g : layout::kGearMeshes)
        if (g.driverId == driver && g.drivenId == driven) return g;
    return layout::kGearMeshes[0];
}

UvMap movementUv() {
    UvMap uv;
    uv.scale = layout::kMovementUvScale;  // a texture repeats every two units: three times across the plates
    return uv;
}

// A toothed wheel or pinion standing on the xy plane at c, from z0 to z1.
void addGear(Mesh& m, const GearSpec& g, Vec2 c, double z0, double z1, const Crossings* x) {
    // Outline, crossings and teeth are all laid out about the origin, and the finished region is
    // moved to c as a whole. The phase in g therefore stays an angle about the gear's own axis.
    std::vector<Vec2> outline = involuteOutline(g);
    // At least 16, so that an 8-leaf pinion does not get a coarse circle; the 72-tooth great wheel
    // gets 72.
    int circle = std::max(16, g.teeth);
    Region r = translated(wheelRegion(outline, rootRadius(g), circle, x), c);
    extrude(m, r, z0, z1, movementUv(), 50.0);
}

void addArbor(Mesh& m, Vec2 c, double z0, double z1, double r) {
    // The profile starts and ends at radius 0, which closes the solid at both ends. The chamfers
    // take 0.02 at each end, so z1 - z0 must be more than 0.04 for the heights to keep rising.
    addLatheAt(m, c,
               {{0, z0}, {r * 0.6, z0}, {r, z0 + 0.02}, {r, z1 - 0.02}, {r * 0.6, z1}, {0, z1}}, 12,
               movementUv());
}

// A turned collet round an arbor, sitting on a wheel's hub.
void addCollet(Mesh& m, Vec2 c, double zBase, double r, double h) {
    // The base is sunk 0.005 below zBase, into the wheel, so that the two faces do not lie in the
    // same plane.
    addLatheAt(m, c,
               {{0, zBase - 0.005}, {r, zBase - 0.005}, {r, zBase + h * 0.6}, {r * 0.78, zBase + h},
                {0, zBase + h}},
               16, movementUv());
}

Crossings spokes(int n, double width, double rim, double hub) {
    Crossings x;
    x.spokes = n;
    x.spokeWidth = width;
    x.rimWidth = rim;
    x.hubRadius = hub;
    // The fillet shrinks with thin spokes, so two of them take at most 0.8 of the spoke's width: a
    // width of 0.07 gives 0.028, and from 0.1 upwards the limit of 0.04 holds.
    x.fillet = std::min(0.04, width * 0.4);
    return x;
}

std::vector<Vec2> roundedRect(double x0, double y0, double x1, double y1, double radius) {
    // The sides run counter-clockwise as long as x0 < x1 and y0 < y1, each one starting where the
    // last ended.
    std::vector<std::vector<Vec2>> sides{{{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}},
                                         {{x1, y1}, {x0, y1}}, {{x0, y1}, {x0, y0}}};
    return filletedLoop(sides, radius, 10);
}

void addStadiumBar(Mesh& m, Vec2 a, Vec2 b, double w, double z0, double z1) {
    extrude(m, makeRegion(stadium(a, b, w, 8)), z0, z1, movementUv());
}

void addBoss(Mesh& m, Vec2 c, double r, double z0, double z1) {
    extrude(m, makeRegion(circleLoop(c, r, 28)), z0, z1, movementUv());
}

// A domed screw head with a slot, standing on z0.
void addScrew(Mesh& m, Vec2 c, double r, double z0) {
    addLatheAt(m, c,
               {{0, z0 - 0.005}, {r, z0 - 0.005}, {r, z0 + 0.012}, {r * 0.8, z0 + 0.03},
                {r * 0.45, z0 + 0.038}, {0, z0 + 0.04}},
               16, movementUv(), 35.0);
}

// Shared by the bottom plate, the bridge frame and the ends of the bars and the cock, so that all
// of them follow when the plate changes size.
const double kPlateX0 = -2.45, kPlateX1 = 3.45, kPlateY0 = -2.2, kPlateY1 = 2.2;

void buildPlate(Mesh& m) {
    beginObject(m, "bottom_plate");
    std::vector<Vec2> outer = roundedRect(kPlateX0, kPlateY0, kPlateX1, kPlateY1, 0.45);
    std::vector<std::vector<Vec2>> holes{
        circleLoop({-1.85, 1.45}, 0.32, 40),
        circleLoop({1.45, 1.6}, 0.26, 36),
        circleLoop({0.75, -1.65}, 0.3, 36),
    };
    extrude(m, makeRegion(outer, holes), kPlate0, kPlate1, movementUv());
    // Brass bushes where the arbors pivot.
    for (int id : {5, 6, 7, 8, 9, 10}) {
        // Parts 11 and 12 get no bush: the minute wheel's arbor starts on top of the bridges, and
        // the hour wheel sits on the axis of the centre wheel.
        Vec2 c = axisOf(id);
        addLatheAt(m, c,
                   {{0, kPlate1 - 0.01}, {0.085, kPlate1 - 0.01}, {0.085, kPlate1 + 0.012},
                    {0.065, kPlate1 + 0.02}, {0, kPlate1 + 0.02}},
                   24, movementUv());
    }
}

// Also copied into the plan by movementPlan, so the positions reported there are the ones built
// here.
const Vec2 kPillars[4] = {{-2.05, -1.8}, {-2.05, 1.8}, {3.05, 1.8}, {3.05, -1.8}};

void buildPillars(Mesh& m) {
    beginObject(m, "pillars");
    // The lower end is sunk 0.01 into the plate. With these heights h is 1.62; the swelling is
    // placed by fractions of h, while the collars keep fixed sizes near the ends.
    double z0 = kPlate1 - 0.01, z1 = kBridge0 + 0.01, h = z1 - z0;
    // A turned baluster: collars at the ends, a swelling in the middle.
    std::vector<Vec2> profile{{0, z0},           {0.14, z0},           {0.14, z0 + 0.05},
                              {0.09, z0 + 0.1},  {0.08, z0 + 0.3 * h}, {0.112, z0 + 0.5 * h},
                              {0.08, z0 + 0.7 * h}, {0.09, z1 - 0.1}, {0.14, z1 - 0.05},
                              {0.14, z1},        {0, z1}};
    for (Vec2 c : kPillars) {
        addLatheAt(m, c, profile, 20, movementUv(), 30.0);
        addScrew(m, c, 0.09, kBridge1);
    }
}

void buildBridges(Mesh& m) {
    beginObject(m, "top_bridges");
    const double inset = 0.22;
    std::vector<Vec2> outer = roundedRect(kPlateX0, kPlateY0, kPlateX1, kPlateY1, 0.45);
    // The inner corner radius is reduced by the inset, 0.45 - 0.22 = 0.23, which keeps both corner
    // arcs on one centre and the frame equally wide all round.
    std::vector<Vec2> inner =
        roundedRect(kPlateX0 + inset, kPlateY0 + inset, kPlateX1 - inset, kPlateY1 - inset, 0.45 - inset);
    extrude(m, makeRegion(outer, {inner}), kBridge0, kBridge1, movementUv());
    Vec2 G = axisOf(5), C = axisOf(6), T = axisOf(7), F = axisOf(8), M = axisOf(11);
    const double w = 0.2;
    // Bars end just inside the frame's outer edge so that they join it.
    addStadiumBar(m, {kPlateX0 + 0.1, -0.55}, G, w, kBridge0, kBridge1);
    addStadiumBar(m, G, {-0.35, kPlateY0 + 0.1}, w, kBridge0, kBridge1);
    addStadiumBar(m, {0.15, kPlateY1 - 0.1}, C, w, kBridge0, kBridge1);
    addStadiumBar(m, C, T, w, kBridge0, kBridge1);
    addStadiumBar(m, T, F, w, kBridge0, kBridge1);
    addStadiumBar(m, F, {1.75, kPlateY0 + 0.1}, w, kBridge0, kBridge1);
    addStadiumBar(m, M, C, w * 0.8, kBridge0, kBridge1);
    // The axes of parts 9 and 10 are missing here because the escape cock carries them.
    for (Vec2 c : {G, C, T, F, M}) {
        // The boss stands 0.015 above the bars so that its top is not level with theirs. The
        // setting below starts at 0.01, inside the boss, for the same reason.
        addBoss(m, c, 0.15, kBridge0, kBridge1 + 0.015);
        // Jewel setting: a chaton ring round each pivot.
        addLatheAt(m, c,
                   {{0, kBridge1 + 0.01}, {0.09, kBridge1 + 0.01}, {0.09, kBridge1 + 0.03},
                    {0.06, kBridge1 + 0.035}, {0, kBridge1 + 0.035}},
                   24, movementUv());
    }
    // Screws holding the bridges down, beside the bosses.
    addScrew(m, G + Vec2{0.0, 0.0} + polar(0.33, kPi), 0.06, kBridge1);
    // Polar offsets are in radians from the pivot. At distance 0.28 a screw of radius 0.06 comes
    // no nearer than 0.22, clear of the boss of radius 0.15.
    addScrew(m, C + polar(0.28, 1.9), 0.06, kBridge1);
    addScrew(m, F + polar(0.3, -1.2), 0.06, kBridge1);
}

void buildEscapeCock(Mesh& m) {
    beginObject(m, "escape_cock");
    Vec2 E = axisOf(9), A = axisOf(10);
    // The cock is 0.04 thicker than the bridges. Its bosses end at 0.85, which leaves the escape
    // arbor, ending at 0.87, visible above them.
    const double z0 = kBridge0, z1 = kBridge1 + 0.04, w = 0.2;
    addStadiumBar(m, {kPlateX1 - 0.1, A.y + 0.1}, A, w, z0, z1);
    addStadiumBar(m, A, E, w, z0, z1);
    addStadiumBar(m, E, {kPlateX1 - 0.1, E.y - 0.35}, w, z0, z1);
    addBoss(m, A, 0.15, z0, z1 + 0.01);
    addBoss(m, E, 0.15, z0, z1 + 0.01);
    addScrew(m, {kPlateX1 - 0.2, A.y + 0.1}, 0.06, z1);
    addScrew(m, {kPlateX1 - 0.2, E.y - 0.33}, 0.06, z1);
}

GearSpec gearShape(int teeth, double module, double phase, int flank) {
    GearSpec g;
    g.teeth = teeth;
    g.module = module;
    g.phase = phase;
    g.flankPoints = flank;
    return g;
}

// Looks a gear up by the exact text of its role, so the strings here and in movementPlan must
// agree; an unknown role gets the first gear. The result refers into the plan, which has to
// outlive it.
const TrainGear& gearOf(const MovementPlan& p, const char* role) {
    for (const TrainGear& g : p.gears)
        if (std::string(g.role) == role) return g;
    return p.gears.front();
}

// Shape, place and heights all come from the plan, so the teeth that are built are the teeth the
// plan describes. A null x leaves the wheel solid, as for the pinions.
void addTrainGear(Mesh& m, const TrainGear& g, const Crossings* x) { addGear(m, g.shape, g.centre, g.z0, g.z1, x); }

void buildGreatWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "great_wheel");
    Vec2 G = axisOf(5);
    Crossings x = spokes(5, 0.12, 0.13, 0.2);
    addTrainGear(m, gearOf(p, "great wheel"), &x);
    // The arbor's heights and radius are repeated in the arbors list of movementPlan. Change both
    // together, here and in the other wheels, or the plan no longer describes the mesh.
    addArbor(m, G, kPlate1, kBridge1 + 0.03, 0.05);
    addCollet(m, G, -0.78, 0.13, 0.04);
    // Ratchet and the chain drum that the weight pulls round.
    Region ratchet = translated(wheelRegion(ratchetOutline(20, 0.5, 0.43, 0.0), 0.43, 40, nullptr), G);
    // The stack rises from the wheel's top at -0.78: the ratchet fills -0.775 to -0.735, and the
    // drum starts at -0.74 so that the two overlap.
    extrude(m, ratchet, -0.775, -0.735, movementUv(), 30.0);
    // Two flanges of radius 0.47 enclose grooves that alternate between 0.36 and 0.4. Heights only
    // rise, and both ends lie on the axis to close the solid.
    std::vector<Vec2> drum{{0, -0.74},   {0.47, -0.74}, {0.47, -0.71}, {0.38, -0.69}, {0.36, -0.64},
                           {0.4, -0.6},  {0.36, -0.56}, {0.4, -0.52},  {0.36, -0.48}, {0.4, -0.44},
                           {0.36, -0.4}, {0.38, -0.35}, {0.47, -0.33}, {0.47, -0.3},  {0, -0.3}};
    addLatheAt(m, G, drum, 36, movementUv(), 50.0);
    // The click: a pawl on the wheel that rides over the ratchet teeth.
    Vec2 pivot = G + polar(0.66, 2.2);
    // The tip ends at radius 0.49, between the ratchet's root at 0.43 and its points at 0.5, so
    // the pawl reaches into the teeth.
    Vec2 tip = G + polar(0.49, 2.2 + 0.55);
    Vec2 dir = normalize(tip - pivot);
    Vec2 side = perpLeft(dir);
    // Counter-clockwise: out along the right side, round the tip, back along the left. The width
    // falls from 0.09 at the pivot to 0.032 at the tip.
    std::vector<Vec2> pawl{pivot - side * 0.045, tip - side * 0.012, tip + dir * 0.02, tip + side * 0.02,
                           pivot + side * 0.045, pivot - dir * 0.05};
    extrude(m, makeRegion(pawl), -0.78, -0.745, movementUv());
    addLatheAt(m, pivot, {{0, -0.78}, {0.04, -0.78}, {0.04, -0.735}, {0.03, -0.725}, {0, -0.725}}, 16,
               movementUv());
}

void buildCentreWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "centre_wheel");
    Vec2 C = axisOf(6);
    addTrainGear(m, gearOf(p, "centre pinion"), nullptr);
    Crossings x = spokes(5, 0.1, 0.11, 0.16);
    addTrainGear(m, gearOf(p, "centre wheel"), &x);
    addCollet(m, C, gearOf(p, "centre wheel").z1, 0.11, 0.035);
    addArbor(m, C, kPlate1, 1.06, 0.045);
    // Cannon pinion above the bridges, with the pipe that carries the minute hand.
    const TrainGear& cannon = gearOf(p, "cannon pinion");
    addTrainGear(m, cannon, nullptr);
    // The pipe is wider than the arbor and ends at 1.12, above the hour wheel's pipe at 1.075, so
    // it shows through the middle of that one.
    addLatheAt(m, C, {{0, cannon.z1}, {0.075, cannon.z1}, {0.075, 1.1}, {0.06, 1.12}, {0, 1.12}}, 20, movementUv());
}

void buildThirdWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "third_wheel");
    Vec2 T = axisOf(7);
    addTrainGear(m, gearOf(p, "third pinion"), nullptr);
    Crossings x = spokes(5, 0.085, 0.09, 0.13);
    addTrainGear(m, gearOf(p, "third wheel"), &x);
    addCollet(m, T, gearOf(p, "third wheel").z1, 0.09, 0.03);
    addArbor(m, T, kPlate1, kBridge1 + 0.03, 0.04);
}

void buildFourthWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "fourth_wheel");
    Vec2 F = axisOf(8);
    addTrainGear(m, gearOf(p, "fourth pinion"), nullptr);
    Crossings x = spokes(4, 0.075, 0.08, 0.11);
    addTrainGear(m, gearOf(p, "fourth wheel"), &x);
    addCollet(m, F, gearOf(p, "fourth wheel").z1, 0.08, 0.03);
    addArbor(m, F, kPlate1, kBridge1 + 0.03, 0.035);
}

void buildEscapeWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "escape_wheel");
    Vec2 E = axisOf(9);
    addTrainGear(m, gearOf(p, "escape pinion"), nullptr);
    // This wheel has module 0 and no involute teeth, so it cannot go through addTrainGear. Its
    // outline is made from the tip and root radii instead, then crossed, moved and extruded as
    // addGear does.
    const TrainGear& w = gearOf(p, "escape wheel");
    Crossings x = spokes(4, 0.07, 0.07, 0.1);
    Region r = translated(wheelRegion(escapeOutline(w.shape.teeth, w.tip, kEscapeRoot, w.shape.phase), kEscapeRoot,
                                      90, &x),
                          E);
    extrude(m, r, w.z0, w.z1, movementUv(), 50.0);
    addCollet(m, E, w.z1, 0.075, 0.03);
    addArbor(m, E, kPlate1, kBridge1 + 0.07, 0.035);
}

void buildAnchor(Mesh& m) {
    beginObject(m, "anchor");
    Vec2 E = axisOf(9), A = axisOf(10);
    const double z0 = 0.54, z1 = 0.6;
    // The direction from the wheel to the anchor's pivot. The bow, pallets, stem and crutch are
    // all placed relative to it, so they turn along when layout.h moves either axis.
    double up = std::atan2(A.y - E.y, A.x - E.x);
    // The pallets stand at up - 45 and up + 45 degrees, 90 apart. That is 7.5 teeth at 12 degrees
    // a tooth, so the angle depends on the escape wheel's tooth count.
    double span = 45.0 * kPi / 180.0;  // pallets 7.5 teeth apart
    // The bow over the wheel, concentric with it.
    std::vector<Vec2> bow;
    int n = 28;
    // The inner radius leaves 0.04 over the tooth tips at 0.6. The extra 0.06 radians at each end
    // cover the pallets, whose half width of 0.035 at radius 0.68 is about 0.051 radians.
    double bowIn = 0.64, bowOut = 0.75, a0 = up - span - 0.06, a1 = up + span + 0.06;
    // Out along the outer arc and back along the inner one makes a single closed loop of 58
    // points.
    for (int i = 0; i <= n; ++i) bow.push_back(E + polar(bowOut, a0 + (a1 - a0) * i / n));
    for (int i = n; i >= 0; --i) bow.push_back(E + polar(bowIn, a0 + (a1 - a0) * i / n));
    extrude(m, makeRegion(bow), z0, z1, movementUv());
    // Pallets reaching in between the teeth, with slanted impulse faces.
    for (int side = -1; side <= 1; side += 2) {
        double a = up + side * span;
        Vec2 radial = polar(1, a), tangent = polar(1, a + kPi / 2);
        double half = 0.035;
        // The pallet starts at 0.68, inside the bow, and ends at 0.53 and 0.55, below the tips at
        // 0.6 but above the roots at 0.5. The side factor shifts the inner end 0.012 towards the
        // middle on both pallets, so they mirror each other.
        std::vector<Vec2> pallet{E + radial * 0.68 - tangent * half, E + radial * 0.68 + tangent * half,
                                 E + radial * 0.53 + tangent * (half - 0.012 * side),
                                 E + radial * 0.55 - tangent * (half + 0.012 * side)};
        extrude(m, makeRegion(pallet), z0, z1, movementUv());
    }
    // Stem from the bow to the pivot, and the hub.
    std::vector<Vec2> stem{E + polar(bowOut - 0.02, up - 0.12), A + polar(0.07, up - kPi / 2),
                           A + polar(0.07, up + kPi / 2), E + polar(bowOut - 0.02, up + 0.12)};
    extrude(m, makeRegion(stem), z0, z1, movementUv());
    addBoss(m, A, 0.1, z0 - 0.01, z1 + 0.01);
    addArbor(m, A, kPlate1, 0.92, 0.035);
    // The crutch above the cock, reaching out to where the pendulum would be.
    Vec2 tipPoint = A + polar(0.9, up + kPi * 0.5);
    addStadiumBar(m, A, tipPoint, 0.07, 0.86, 0.89);
    addBoss(m, A, 0.07, 0.855, 0.9);
    std::vector<Vec2> fork{tipPoint + polar(0.09, up + kPi), tipPoint + polar(0.09, up)};
    addStadiumBar(m, fork[0], fork[1], 0.05, 0.86, 0.89);
}

void buildMinuteWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "minute_wheel");
    Vec2 M = axisOf(11);
    Crossings x = spokes(4, 0.08, 0.09, 0.11);
    addTrainGear(m, gearOf(p, "minute wheel"), &x);
    addTrainGear(m, gearOf(p, "minute pinion"), nullptr);
    // This arbor starts on the bridge instead of the bottom plate, since both gears on it lie
    // above the bridges.
    addArbor(m, M, kBridge1, 1.02, 0.035);
}

void buildHourWheel(Mesh& m, const MovementPlan& p) {
    beginObject(m, "hour_wheel");
    // The wheel itself is placed by the plan on the axis of part 6 and its pipe here on that of
    // part 12, so layout.h must give both parts the same axis.
    Vec2 C = axisOf(12);
    Crossings x = spokes(5, 0.08, 0.09, 0.14);
    const TrainGear& w = gearOf(p, "hour wheel");
    addTrainGear(m, w, &x);
    addLatheAt(m, C,
               {{0, w.z0 - 0.005}, {0.13, w.z0 - 0.005}, {0.13, w.z1 + 0.01}, {0.1, w.z1 + 0.02}, {0.1, 1.06},
                {0.085, 1.075}, {0, 1.075}},
               28, movementUv());
}

}  // namespace

void addLatheAt(Mesh& mesh, Vec2 c, const std::vector<Vec2>& profile, int segments, const UvMap& uv,
                double smoothDeg) {
    // Remembers where the new triangles begin, because the profile is turned about the origin and
    // only what was added may then be moved to c.
    size_t first = mesh.tris.size();
    LatheOptions opt;
    opt.segments = segments;
    opt.smoothDeg = smoothDeg;
    UvMap local = uv;
    // Planar-looking texture placement: offset by the axis so that parts
    // at different places do not all show the same patch.
    local.offset = uv.offset + c * uv.scale;
    lathe(mesh, profile, opt, local);
    transform(mesh, first, translation({c.x, c.y, 0}));
}

MovementPlan movementPlan() {
    Vec2 G = axisOf(5), C = axisOf(6), T = axisOf(7), F = axisOf(8), E = axisOf(9), M = axisOf(11);
    // Both gears of a pair take their module from the same table entry; teeth of different modules
    // would not mesh.
    auto mod = [](int a, int b) { return static_cast<double>(meshBetween(a, b).module); };
    // Each driven pinion or wheel takes the phase that puts it in mesh with
    // its driver at time 0.
    GearSpec great = gearShape(72, mod(5, 6), 0.0, 3);
    // The phase depends on the driver's finished shape, so each driver has to be made before the
    // gear it turns. The tooth count is given twice, to gearShape and to meshPhase, and must be
    // the same in both.
    GearSpec centrePinion = gearShape(8, mod(5, 6), meshPhase(great, G, 8, C), 4);
    GearSpec centre = gearShape(64, mod(6, 7), 0.0, 3);
    GearSpec thirdPinion = gearShape(8, mod(6, 7), meshPhase(centre, C, 8, T), 4);
    GearSpec third = gearShape(48, mod(7, 8), 0.0, 3);
    GearSpec fourthPinion = gearShape(8, mod(7, 8), meshPhase(third, T, 8, F), 4);
    GearSpec fourth = gearShape(40, mod(8, 9), 0.0, 3);
    GearSpec escapePinion = gearShape(8, mod(8, 9), meshPhase(fourth, F, 8, E), 4);
    GearSpec escape = gearShape(layout::kEscapeTeeth, 0, kPi / 2, 0);
    GearSpec cannon = gearShape(10, mod(6, 11), 0.0, 4);
    GearSpec minute = gearShape(30, mod(6, 11), meshPhase(cannon, C, 30, M), 3);
    GearSpec minutePinion = gearShape(8, mod(11, 12), 0.0, 4);
    // The motion work steps down by 30/10 and then 32/8, so the hour wheel makes one turn for
    // every 12 of the cannon pinion.
    GearSpec hour = gearShape(32, mod(11, 12), meshPhase(minutePinion, M, 32, C), 3);

    MovementPlan p;
    auto add = [&p](int id, const char* role, const GearSpec& g, Vec2 c, double z0, double z1) {
        p.gears.push_back({id, role, g, c, z0, z1, tipRadius(g), true});
    };
    add(5, "great wheel", great, G, -0.84, -0.78);
    // Each pinion is taller than the wheel that drives it: this one spans -0.87 to -0.74 round the
    // great wheel's -0.84 to -0.78. Moving a wheel means moving its pinion too.
    add(6, "centre pinion", centrePinion, C, -0.87, -0.74);
    add(6, "centre wheel", centre, C, -0.22, -0.16);
    add(6, "cannon pinion", cannon, C, 0.84, 0.93);
    add(7, "third pinion", thirdPinion, T, -0.25, -0.13);
    add(7, "third wheel", third, T, 0.1, 0.15);
    add(8, "fourth pinion", fourthPinion, F, 0.07, 0.18);
    add(8, "fourth wheel", fourth, F, 0.34, 0.39);
    add(9, "escape pinion", escapePinion, E, 0.31, 0.42);
    // Added by hand because its tip radius cannot be computed from a module of 0, and so that it
    // is marked as not involute.
    p.gears.push_back({9, "escape wheel", escape, E, 0.55, 0.59, kEscapeTip, false});
    add(11, "minute wheel", minute, M, 0.85, 0.9);
    add(11, "minute pinion", minutePinion, M, 0.9, 0.99);
    // The hour wheel clears the cannon pinion, which ends at 0.93 on the same axis, and lies
    // within the minute pinion's 0.9 to 0.99.
    add(12, "hour wheel", hour, C, 0.94, 0.99);

    p.arbors = {{5, G, kPlate1, kBridge1 + 0.03, 0.05},  {6, C, kPlate1, 1.06, 0.045},  {6, C, 0.93, 1.12, 0.075},
                {7, T, kPlate1, kBridge1 + 0.03, 0.04},  {8, F, kPlate1, kBridge1 + 0.03, 0.035},
                {9, E, kPlate1, kBridge1 + 0.07, 0.035}, {10, axisOf(10), kPlate1, 0.92, 0.035},
                {11, M, kBridge1, 1.02, 0.035}};
    p.pillars.assign(std::begin(kPillars), std::end(kPillars));
    // Matches the largest radius in the profile of buildPillars.
    p.pillarRadius = 0.14;
    p.plateTop = kPlate1;
    p.bridgeBottom = kBridge0;
    return p;
}

Mesh buildMovement() {
    Mesh m;
    MovementPlan p = movementPlan();
    // The order of these calls gives the objects their numbers, from bottom_plate as 1 to
    // hour_wheel as 12. axisOf, meshProblems and the preview's colours all rely on it, so a new
    // part must go to the same place here and in layout.h.
    buildPlate(m);
    buildBridges(m);
    buildPillars(m);
    buildEscapeCock(m);
    buildGreatWheel(m, p);
    buildCentreWheel(m, p);
    buildThirdWheel(m, p);
    buildFourthWheel(m, p);
    buildEscapeWheel(m, p);
    buildAnchor(m);
    buildMinuteWheel(m, p);
    buildHourWheel(m, p);
    return m;
}

}  // namespace meshgen
