// Tooth outlines and wheel blanks: involute wheels and pinions, ratchet-like
// escape teeth, and the rim/crossings/hub region a wheel is cut from.
#pragma once
#include <vector>

#include "geom.h"
#include "mesh.h"

namespace meshgen {

struct GearSpec {
    int teeth = 0;
    double module = 0;
    double phase = 0;       // angle of tooth 0's centre line
    double addendum = 1.0;  // in modules
    double dedendum = 1.25;
    int flankPoints = 4;
};

double pitchRadius(const GearSpec& g);
double rootRadius(const GearSpec& g);
double tipRadius(const GearSpec& g);  // after any trimming of pointed tips

// Involute teeth (20 degree pressure angle), counter-clockwise about the origin.
std::vector<Vec2> involuteOutline(const GearSpec& g);

// Escape wheel teeth: slender teeth whose tips lean towards decreasing angle,
// the way the wheel turns (clockwise seen from +z).
std::vector<Vec2> escapeOutline(int teeth, double tipR, double rootR, double phase);

// Saw teeth for the ratchet of the great wheel: radial faces towards
// decreasing angle.
std::vector<Vec2> ratchetOutline(int teeth, double tipR, double rootR, double phase);

// Phase for wheel 2 so that it meshes with wheel 1 at time 0, centres c1, c2.
// Rolling both by rates in the ratio -z1/z2 keeps them in mesh.
double meshPhase(const GearSpec& g1, Vec2 c1, int teeth2, Vec2 c2);

struct Crossings {
    int spokes = 5;
    double spokeWidth = 0.1;
    double rimWidth = 0.1;  // from the root circle to the windows
    double hubRadius = 0.15;
    double fillet = 0.03;
};

// The blank of a wheel: the toothed band down to a circle just inside the
// root, and either a solid centre or crossings (spokes round windows).
Region wheelRegion(const std::vector<Vec2>& outline, double rootR, int circlePoints,
                   const Crossings* crossings);

// A loop made of pieces that meet end to start (the last meets the first),
// with each meeting corner rounded off over `d` along both pieces.
std::vector<Vec2> filletedLoop(const std::vector<std::vector<Vec2>>& pieces, double d, int segments);

std::vector<Vec2> circleLoop(Vec2 c, double r, int n, double phase = 0);
// A bar of width w between two points with round ends.
std::vector<Vec2> stadium(Vec2 a, Vec2 b, double w, int endSegments);

Region translated(Region r, Vec2 by);

}  // namespace meshgen
