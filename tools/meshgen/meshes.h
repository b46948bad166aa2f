// The show's meshes, each built from the numbers in layout.h.
#pragma once
#include <string>
#include <vector>

#include "gears.h"
#include "mesh.h"

namespace meshgen {

Mesh buildClock();
Mesh buildPendulum();
Mesh buildHourHand();
Mesh buildMinuteHand();
Mesh buildMovement();
Mesh buildCube();

// The movement's toothed parts and arbors, as built: what meshes with what
// is in layout.h; the heights and tooth phases are here.
struct TrainGear {
    int objectId;
    const char* role;  // "great wheel", "centre pinion", ...
    GearSpec shape;    // involute teeth (for the escape wheel only their count)
    Vec2 centre;
    double z0, z1;
    double tip;        // outermost radius of the teeth
    bool involute;
};

struct TrainArbor {
    int objectId;
    Vec2 centre;
    double z0, z1, radius;
};

struct MovementPlan {
    std::vector<TrainGear> gears;
    std::vector<TrainArbor> arbors;
    std::vector<Vec2> pillars;
    double pillarRadius;
    double plateTop, bridgeBottom;
};

MovementPlan movementPlan();

struct NamedMesh {
    std::string file;  // name inside media/
    Mesh mesh;
};

// Every mesh of the show, in a fixed order.
std::vector<NamedMesh> buildAllMeshes();

// Shared pieces: an arbor (axle) along z at c, and a lathe profile placed at c.
void addLatheAt(Mesh& mesh, Vec2 c, const std::vector<Vec2>& profile, int segments, const UvMap& uv,
                double smoothDeg = 40.0);

}  // namespace meshgen

namespace meshgen {

// Empty when the mesh is fit to write: faces only inside objects, the
// movement's objects as layout.h lists them, and per object no zero-area
// faces or texture areas, normals that agree with the clockwise winding,
// every edge shared with a face on the other side (closed), and a negative
// signed volume (what clockwise winding seen from outside gives).
std::string meshProblems(const NamedMesh& nm);

}  // namespace meshgen
