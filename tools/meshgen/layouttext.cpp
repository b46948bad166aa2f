// Writes layout.h's values out with notes on how the shaders use them.
#include "layouttext.h"

#include <cstdio>

#include "layout.h"

namespace meshgen {

namespace {

// The header's values are floats: seven significant digits give them back
// without the noise of their binary expansion.
std::string num(double v) {
    // At most fourteen characters come out, as in -1.234567e-308, so 32 bytes hold any finite
    // value. The g format also drops trailing zeros, which lets ids and tooth counts share this
    // function: 3.0 prints as 3. From 1e7 upwards it changes to exponent form.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}

}  // namespace

// Builds the whole text in memory and leaves the writing to the caller. The numbers follow their
// constants on the next run, but the prose around them (axis directions, material names, how
// angles are applied) is fixed here and has to be edited by hand when the meshes change.
std::string layoutText() {
    using namespace layout;
    std::string t;
    // Adds the newline itself, so an empty string gives a blank line and the text ends with a line
    // break.
    auto line = [&t](const std::string& s) { t += s + "\n"; };
    line("# Orvalith mesh layout (generated with the meshes; values from tools/meshgen/layout.h)");
    line("");
    line("## Clock frame: clock.obj, pendulum.obj, hourhand.obj, minutehand.obj");
    line("+y up, +z out of the dial towards the viewer; loaded together without transforms they form the clock.");
    line("dial centre " + num(kDialCentre[0]) + " " + num(kDialCentre[1]) + " " + num(kDialCentre[2]) +
         ", dial radius " + num(kDialRadius) + ", dial surface z " + num(kDialSurfaceZ));
    line("bezel outer radius " + num(kBezelOuterRadius) + ", bezel top z " + num(kBezelTopZ));
    // The left wall is the half width behind a literal minus sign, so 1.2 reads as -1.2..1.2. This
    // relies on the constant being positive.
    line("case: walls x -" + num(kCaseHalfWidth) + ".." + num(kCaseHalfWidth) + ", bottom y " + num(kCaseBottomY) +
         ", eaves y " + num(kCaseEavesY) + ", roof ridge y " + num(kRoofRidgeY) + ", front board z " +
         num(kCaseFrontZ) + ", back z " + num(kCaseBackZ));
    line("cuckoo door centre " + num(kCuckooDoorCentre[0]) + " " + num(kCuckooDoorCentre[1]) + ", size " +
         num(kCuckooDoorSize[0]) + " x " + num(kCuckooDoorSize[1]));
    line("clock.obj bounds " + num(kClockBoundsMin[0]) + " " + num(kClockBoundsMin[1]) + " " + num(kClockBoundsMin[2]) +
         " .. " + num(kClockBoundsMax[0]) + " " + num(kClockBoundsMax[1]) + " " + num(kClockBoundsMax[2]) +
         " (the weights hang below the case)");
    line("clock.obj faces are ordered back to front (rising z), for drawing without the depth test.");
    line("");
    line("pendulum pivot " + num(kPendulumPivot[0]) + " " + num(kPendulumPivot[1]) + " " + num(kPendulumPivot[2]) +
         " (swing = rotation about the z axis through this point)");
    line("pendulum length (pivot to bob centre) " + num(kPendulumLength) + ", bob radius " + num(kBobRadius) +
         ", suggested swing " + num(kPendulumSwing) + " rad, one swing per tick of " + num(kTickSeconds) + " s");
    line("");
    // A positive turn about z is counter-clockwise for a viewer on the +z side, hence the minus.
    // For 3 o'clock a is pi/2, and turning +y by -pi/2 gives +x, the viewer's right.
    line("hands: pivot at the dial centre, pointing +y (12 o'clock) at rest; to show angle a clockwise from 12,");
    line("rotate the mesh by -a about the z axis. hour hand length " + num(kHourHandLength) + ", z " +
         num(kHourHandZ[0]) + ".." + num(kHourHandZ[1]) + "; minute hand length " + num(kMinuteHandLength) + ", z " +
         num(kMinuteHandZ[0]) + ".." + num(kMinuteHandZ[1]));
    line("");
    // A u of 2.25, for instance, means band 2 at 0.25 across it.
    line("materials: floor(vTex.x) is the material band, fract(vTex.x) and vTex.y the coordinate inside it:");
    line("  " + num(kBandEnamel) + " enamel dial (vTex covers the dial's square upright: (0.5, 0.5) centre, y = 0 top)");
    line("  " + num(kBandBrass) + " brass   " + num(kBandWood) + " wood   " + num(kBandCarving) + " carving   " +
         num(kBandRoof) + " roof   " + num(kBandInk) + " ink (hands, batons)   " + num(kBandIron) +
         " iron (weights)");
    line("");
    line("## Movement frame: movement.obj");
    line("+z up; wheel axes parallel to z; centre " + num(kMovementCentre[0]) + " " + num(kMovementCentre[1]) + " " +
         num(kMovementCentre[2]) + ". Object ids count the \"o\" lines from 1 (loadObj with id -1).");
    line("turning: angle(t) = rate * t about the line (axis x, axis y) parallel to z; positive = counter-clockwise");
    line("seen from +z. The train is in mesh at t = 0 and stays in mesh for any t shared by all parts (for a");
    // Teeth and tick are constants of their own, while the rates below come from kMovementParts.
    // The sentence holds as long as the escape wheel's rate is 2 pi / (teeth * tick): 15 teeth and
    // a tick of 1 s would need about 0.4189 rad/s.
    line("ticking look use the same stepped time everywhere). The escape wheel (" + num(kEscapeTeeth) +
         " teeth) advances one tooth per tick of " + num(kTickSeconds) + " s.");
    line("rocking: angle(t) = amplitude * sin(2 pi t / period). Static parts: rate 0.");
    line("");
    // These column names must keep the order of the fields in the loop below. Columns are split by
    // single spaces, so a part name with a space in it would shift the rest of its row.
    line("id name axis_x axis_y rate_rad_per_s rock_amplitude_rad rock_period_s");
    for (const MovementPart& p : kMovementParts)
        line(num(p.id) + " " + p.name + " " + num(p.axisX) + " " + num(p.axisY) + " " + num(p.rate) + " " +
             num(p.rockAmplitude) + " " + num(p.rockPeriod));
    line("");
    // Two meshing wheels share one module, and for external gears the axes lie module * (sum of
    // teeth) / 2 apart: with module 0.1, 60 and 12 teeth need 3.6.
    line("meshing pairs: driver_id driver_teeth driven_id driven_teeth module");
    for (const GearMesh& g : kGearMeshes)
        line(num(g.driverId) + " " + num(g.driverTeeth) + " " + num(g.drivenId) + " " + num(g.drivenTeeth) + " " +
             num(g.module));
    line("");
    line("texture coordinates (movement): planar, (x, y) * " + num(kMovementUvScale) +
         " on flat faces, (distance along the outline, z) * " + num(kMovementUvScale) + " on");
    line("walls and turned parts; they run past 0..1, so sample with fract(vTex).");
    line("");
    line("## cube.obj");
    line("cube of side 1 about the origin, one object \"cube\", each face textured 0..1, upright on the sides.");
    return t;
}

}  // namespace meshgen
