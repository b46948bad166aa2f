// The unit cube of the normal-mapping test scene: side 1 about the origin,
// each face with its own 0..1 texture square, upright on the side faces.
#include "meshes.h"

namespace meshgen {

Mesh buildCube() {
    Mesh m;
    beginObject(m, "cube");
    struct Face {
        Vec3 n, u, v;  // u x v = n, so the corner order below is counter-clockwise from outside
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Face& f : faces) {
        auto corner = [&](double s, double t) {
            Vec3 p = f.n * 0.5 + f.u * (s - 0.5) + f.v * (t - 0.5);
            return Corner{p, {s, t}, f.n};
        };
        addQuad(m, corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1));
    }
    return m;
}

}  // namespace meshgen
