// The list of the show's meshes and the checks each passes before it is
// written.
#include "meshes.h"

#include <cstring>
#include <sstream>

#include "layout.h"

namespace meshgen {

// Gathers the generated meshes under their output file names and tests a finished one for faults
// in its geometry. The builders run one after another and the list keeps that order. A check walks
// the objects of one mesh in sequence, measures each one's run of triangles and appends a line per
// fault to a text, which stays empty when nothing is wrong.
std::vector<NamedMesh> buildAllMeshes() {
    std::vector<NamedMesh> all;
    all.push_back({"clock.obj", buildClock()});
    all.push_back({"pendulum.obj", buildPendulum()});
    all.push_back({"hourhand.obj", buildHourHand()});
    all.push_back({"minutehand.obj", buildMinuteHand()});
    all.push_back({"movement.obj", buildMovement()});
    all.push_back({"cube.obj", buildCube()});
    return all;
}

std::string meshProblems(const NamedMesh& nm) {
    std::ostringstream out;
    const Mesh& m = nm.mesh;
    if (m.objects.empty() || m.objects.front().firstTri != 0) out << nm.file << ": faces before the first object\n";
    if (nm.file == "movement.obj") {
        if (m.objects.size() != static_cast<size_t>(layout::kMovementObjectCount))
            out << nm.file << ": " << m.objects.size() << " objects, layout.h lists "
                << layout::kMovementObjectCount << "\n";
        // Stops at the shorter of the two lists, so a wrong count is still followed by the names
        // that can be compared.
        for (size_t i = 0; i < m.objects.size() && i < static_cast<size_t>(layout::kMovementObjectCount); ++i)
            if (m.objects[i].name != layout::kMovementParts[i].name)
                out << nm.file << ": object " << i + 1 << " is " << m.objects[i].name << ", layout.h says "
                    << layout::kMovementParts[i].name << "\n";
    }
    for (size_t o = 0; o < m.objects.size(); ++o) {
        size_t b = m.objects[o].firstTri;
        // An object stores no end: it runs to the next object's firstTri, and the last one to the
        // end of tris. With firsts 0 and 40 and 100 triangles, the runs are [0, 40) and [40, 100).
        size_t e = o + 1 < m.objects.size() ? m.objects[o + 1].firstTri : m.tris.size();
        MeshCheck c = checkMesh(m, b, e);
        std::string where = nm.file + " (" + m.objects[o].name + ")";
        if (c.triangles == 0) out << where << ": no faces\n";
        if (c.degeneratePositions) out << where << ": " << c.degeneratePositions << " zero-area faces\n";
        if (c.degenerateUvs) out << where << ": " << c.degenerateUvs << " faces with zero texture area\n";
        if (c.normalDisagreements)
            out << where << ": " << c.normalDisagreements << " corner normals against the winding\n";
        if (c.openEdges) out << where << ": " << c.openEdges << " open edges\n";
        if (c.signedVolume >= 0) out << where << ": signed volume " << c.signedVolume << " is not negative\n";
    }
    return out.str();
}

}  // namespace meshgen
