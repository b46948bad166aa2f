// Where the generated meshes put things and how their parts move: the values
// shaders copy (by value) to place, swing and turn what the meshes hold. The
// generator builds from these numbers and writes them again, with notes, to
// media/layout.txt.
//
// Frame of the clock meshes (clock.obj, pendulum.obj, hourhand.obj,
// minutehand.obj): they share one frame and assemble without transforms.
// +y is up, +z points out of the dial towards the viewer, the dial centre is
// the origin and the dial radius is 1.
//
// Frame of movement.obj: +z is up (the scene's camera orbits above), wheel
// axes are parallel to z, and every object turns about its own axis line
// (axisX, axisY) parallel to z. Positive rates turn counter-clockwise seen
// from +z.
#pragma once

namespace layout {

// ---- Clock ---------------------------------------------------------------
constexpr float kDialCentre[3] = {0.0f, 0.0f, 0.0f};
constexpr float kDialRadius = 1.0f;
constexpr float kDialSurfaceZ = 0.0f;
constexpr float kBezelOuterRadius = 1.13f;
constexpr float kBezelTopZ = 0.08f;

constexpr float kCaseHalfWidth = 1.25f;  // the walls; the roof overhangs them
constexpr float kCaseBottomY = -1.55f;
constexpr float kCaseEavesY = 1.25f;     // where the gable starts
constexpr float kRoofRidgeY = 2.447f;    // top of the ridge beam; the carved bird stands on it
constexpr float kCaseFrontZ = -0.06f;    // the front board the dial sits on
constexpr float kCaseBackZ = -1.2f;
constexpr float kCuckooDoorCentre[2] = {0.0f, 1.6f};  // x, y on the gable
constexpr float kCuckooDoorSize[2] = {0.44f, 0.5f};   // width, height
// Bounds of clock.obj (case, roof, bird, weights on their chains).
constexpr float kClockBoundsMin[3] = {-1.607f, -3.423f, -1.35f};
constexpr float kClockBoundsMax[3] = {1.607f, 2.733f, 0.33f};

// Pendulum: swings about the z axis through the pivot (rotate pendulum.obj
// by the swing angle about that line). Rod from the pivot straight down.
constexpr float kPendulumPivot[3] = {0.0f, -1.4f, -0.5f};
constexpr float kPendulumLength = 2.5f;  // pivot to the bob's centre
constexpr float kBobRadius = 0.38f;
constexpr float kPendulumSwing = 0.12f;  // suggested amplitude, radians, one swing per tick

// Hands: pivot at the dial centre, pointing +y (12 o'clock) at rest. A hand
// showing angle a (clockwise from 12, as seen from the front) is the mesh
// rotated by -a about the z axis.
constexpr float kHourHandLength = 0.55f;
constexpr float kMinuteHandLength = 0.85f;
constexpr float kHourHandZ[2] = {0.025f, 0.037f};    // back and front face
constexpr float kMinuteHandZ[2] = {0.045f, 0.057f};

// The clock meshes carry their material in the integer part of the texture
// coordinate u: floor(vTex.x). Within a band the fraction runs 0..1. On the
// dial (band 0) vTex spans the square around the dial, upright: vTex (0.5, 0.5)
// is the centre, vTex.y = 0 the top of the dial (y = 1), as an image expects.
constexpr int kBandEnamel = 0;   // dial surface
constexpr int kBandBrass = 1;    // bezel, pendulum, door knob, chain, weights' rings
constexpr int kBandWood = 2;     // case body, front board
constexpr int kBandCarving = 3;  // carved leaves, bird, trim
constexpr int kBandRoof = 4;     // roof boards and shingles
constexpr int kBandInk = 5;      // hands, hour markers
constexpr int kBandIron = 6;     // pine-cone weights

// ---- Movement ------------------------------------------------------------
// Texture coordinates are planar: (x, y) * kMovementUvScale on flat faces,
// (distance along the outline, z) * kMovementUvScale on walls and turned
// parts. They run past 0..1, so shaders sample with fract(vTex).
constexpr float kMovementCentre[3] = {0.5f, 0.0f, 0.0f};
constexpr float kMovementUvScale = 0.5f;
constexpr float kTickSeconds = 0.5f;  // 120 beats per minute
constexpr int kEscapeTeeth = 30;      // the escape wheel advances one tooth per tick

// angle(t) = rate * t for turning parts (the train is in mesh at t = 0 and
// stays in mesh for any t, as long as every part uses the same t, e.g. a
// ticking time that steps each half second). Rocking parts:
// angle(t) = rockAmplitude * sin(2 pi t / rockPeriod). Static parts: 0.
struct MovementPart {
    int id;  // object id: the loader numbers "o" lines from 1
    const char* name;
    float axisX, axisY;
    float rate;  // radians per second, positive counter-clockwise from +z
    float rockAmplitude;
    float rockPeriod;
};

constexpr MovementPart kMovementParts[] = {
    {1, "bottom_plate", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
    {2, "top_bridges", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
    {3, "pillars", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
    {4, "escape_cock", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
    {5, "great_wheel", -0.85f, -0.55f, -0.000193925472f, 0.0f, 0.0f},
    {6, "centre_wheel", 0.460643f, 0.367722f, 0.00174532925f, 0.0f, 0.0f},
    {7, "third_wheel", 1.635218f, -0.179991f, -0.013962634f, 0.0f, 0.0f},
    {8, "fourth_wheel", 2.083218f, -0.95595f, 0.0837758041f, 0.0f, 0.0f},
    {9, "escape_wheel", 2.714692f, -0.726112f, -0.41887902f, 0.0f, 0.0f},
    {10, "anchor", 2.714692f, 0.053888f, 0.0f, 0.07f, 1.0f},
    {11, "minute_wheel", -0.197142f, 0.607136f, -0.000581776417f, 0.0f, 0.0f},
    {12, "hour_wheel", 0.460643f, 0.367722f, 0.000145444104f, 0.0f, 0.0f},
};
constexpr int kMovementObjectCount = sizeof(kMovementParts) / sizeof(kMovementParts[0]);

// Which teeth mesh: a wheel on one object drives a pinion (or wheel) on
// another. Both share the module (tooth size), and their axes sit
// module * (teeth + teeth) / 2 apart.
struct GearMesh {
    int driverId;
    int driverTeeth;
    int drivenId;
    int drivenTeeth;
    float module;
};

constexpr GearMesh kGearMeshes[] = {
    {5, 72, 6, 8, 0.04f},    // great wheel drives the centre pinion
    {6, 64, 7, 8, 0.036f},   // centre wheel drives the third pinion
    {7, 48, 8, 8, 0.032f},   // third wheel drives the fourth pinion
    {8, 40, 9, 8, 0.028f},   // fourth wheel drives the escape pinion
    {6, 10, 11, 30, 0.035f}, // cannon pinion (on the centre arbor) drives the minute wheel
    {11, 8, 12, 32, 0.035f}, // minute pinion drives the hour wheel
};

}  // namespace layout
