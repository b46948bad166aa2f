// meshgen: writes the show's meshes and media/layout.txt, or renders a
// preview sheet of the meshes.
//
//   meshgen OUTDIR                 the OBJ files and layout.txt into OUTDIR
//   meshgen --preview FILE.png     silhouettes of every mesh, a few views each
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "layouttext.h"
#include "meshes.h"
#include "objwrite.h"
#include "preview.h"

using namespace meshgen;

// Turns the command line into one of two jobs: drawing a preview sheet, or checking and writing
// the meshes followed by the layout text. Both start from the list buildAllMeshes returns. In the
// writing job a bad mesh or a failed write clears a flag and the work goes on, so one run reports
// all the failures it meets. The exit code is 0 for success, 1 for a failure and 2 for wrong
// arguments.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) {
        std::vector<NamedMesh> meshes = buildAllMeshes();
        if (!writePreview(meshes, argv[2])) {
            std::fprintf(stderr, "meshgen: cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("meshgen: preview written to %s\n", argv[2]);
        return 0;
    }
    // The count is tested first, so argv[1] exists when its first character is read. Refusing a
    // leading dash keeps a mistyped option, or --preview without a file, from being taken as a
    // directory name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: meshgen OUTDIR | meshgen --preview FILE.png\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    std::string dir = argv[1];
    std::vector<NamedMesh> meshes = buildAllMeshes();
    size_t triangles = 0;
    bool ok = true;
    for (const NamedMesh& nm : meshes) {
        std::string problems = meshProblems(nm);
        if (!problems.empty()) {
            std::fprintf(stderr, "meshgen: %s", problems.c_str());
            ok = false;
            continue;
        }
        triangles += nm.mesh.tris.size();
        std::string path = dir + "/" + nm.file;
        if (!writeFile(path, objText(nm.mesh))) {
            std::fprintf(stderr, "meshgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    std::string layoutPath = dir + "/layout.txt";
    if (!writeFile(layoutPath, layoutText())) {
        std::fprintf(stderr, "meshgen: cannot write %s\n", layoutPath.c_str());
        ok = false;
    }
    // Files written before a failure stay in place; just the summary is withheld.
    if (!ok) return 1;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("meshgen: %zu meshes, %zu triangles, written to %s in %.0f ms\n", meshes.size(), triangles,
                dir.c_str(), ms);
    return 0;
}
