// The pendulum: a suspension ring round the pivot, a brass rod and a brass
// bob with turned rings, hanging in the plane z = pivot z so that a shader
// swings it about the z axis through the pivot.
#include "layout.h"
#include "meshes.h"

namespace meshgen {

Mesh buildPendulum() {
    Mesh m;
    beginObject(m, "pendulum");
    UvMap uv;
    uv.scale = 0.25;
    uv.offset = {layout::kBandBrass + 0.5, 0.5};
    uv.normalizedU = true;
    uv.uBase = layout::kBandBrass;
    const Vec3 pivot{layout::kPendulumPivot[0], layout::kPendulumPivot[1], layout::kPendulumPivot[2]};
    const double length = layout::kPendulumLength, bob = layout::kBobRadius;

    // Suspension ring, its hole on the pivot axis.
    size_t first = m.tris.size();
    std::vector<Vec2> ringProfile;
    for (int i = 0; i < 10; ++i) {
        double a = 2 * kPi * i / 10;
        ringProfile.push_back({0.055 + 0.014 * std::cos(a), 0.014 * std::sin(a)});
    }
    LatheOptions ring;
    ring.segments = 28;
    ring.closed = true;
    ring.smoothDeg = 60;
    lathe(m, ringProfile, ring, uv);
    transform(m, first, translation(pivot));

    // Rod: turned along its own axis, then laid along -y from the ring down
    // into the bob.
    first = m.tris.size();
    double r = 0.02, top = 0.055, bottom = length - bob * 0.5;
    LatheOptions rod;
    rod.segments = 16;
    lathe(m,
          {{0, top}, {r * 1.6, top}, {r * 1.6, top + 0.05}, {r, top + 0.07}, {r, bottom - 0.05},
           {r * 1.5, bottom - 0.03}, {r * 1.5, bottom}, {0, bottom}},
          rod, uv);
    transform(m, first, translation(pivot) * rotationX(kPi / 2));

    // Bob: a turned brass disc facing the viewer.
    first = m.tris.size();
    LatheOptions disc;
    disc.segments = 64;
    disc.smoothDeg = 35;
    lathe(m,
          {{0, -0.03},
           {bob - 0.02, -0.03},
           {bob, -0.015},
           {bob, 0.006},
           {bob - 0.02, 0.02},
           {bob - 0.05, 0.022},
           {bob - 0.07, 0.032},
           {bob - 0.09, 0.032},
           {bob - 0.11, 0.022},
           {bob * 0.5, 0.03},
           {bob * 0.3, 0.042},
           {bob * 0.14, 0.05},
           {bob * 0.06, 0.05},
           {0, 0.052}},
          disc, uv);
    transform(m, first, translation(pivot + Vec3{0, -length, 0}));
    sortBackToFront(m);
    return m;
}

}  // namespace meshgen
