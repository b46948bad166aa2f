// Software rasteriser for the preview sheet: orthographic views, a depth
// buffer, Lambert shading with the files' own normals, and the program's
// culling rule (triangles that reach the screen counter-clockwise are
// dropped).
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "layout.h"

namespace meshgen {

namespace {

// Draws the meshes into one PNG, a row per mesh plus a row with the clock put together, and a
// column per view. The rows are collected first, since their number sets the image size, and each
// cell is then drawn on its own. Drawing a cell takes two passes over the triangles: one finds the
// bounds that fix scale and depth range, the other projects, culls and shades. The cells share one
// colour and one depth buffer but touch only their own square.
struct View {
    Vec3 toViewer;  // direction from the object towards the eye
    Vec3 upHint;
};

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    // Distance along the view direction, growing towards the eye, so the larger value is the
    // nearer one.
    std::vector<float> depth;
};

// objectIndex counts from 1, in the order buildMovement makes its objects.
Vec3 materialColour(const std::string& file, int objectIndex, Vec2 uv) {
    if (file == "movement.obj") {
        if (objectIndex <= 4) return {0.78, 0.62, 0.3};    // plates, bridges, pillars, cock
        if (objectIndex == 10) return {0.55, 0.6, 0.7};    // anchor (steel)
        return {0.93, 0.77, 0.36};                         // wheels
    }
    if (file == "cube.obj") return {0.6, 0.7, 0.85};
    // The whole part of u picks the material band. A value outside the known bands comes out
    // magenta, so that it stands out on the sheet.
    switch (static_cast<int>(std::floor(uv.x))) {
        case layout::kBandEnamel: return {0.95, 0.91, 0.81};
        case layout::kBandBrass: return {0.85, 0.67, 0.25};
        case layout::kBandWood: return {0.45, 0.28, 0.15};
        case layout::kBandCarving: return {0.58, 0.38, 0.2};
        case layout::kBandRoof: return {0.3, 0.18, 0.1};
        case layout::kBandInk: return {0.12, 0.12, 0.16};
        case layout::kBandIron: return {0.35, 0.3, 0.28};
        default: return {1, 0, 1};
    }
}

// Holds only a pointer to the mesh, so the list given to writePreview must stay in place until
// drawing is done.
struct Item {
    const Mesh* mesh;
    std::string file;
    Affine place;
};

void drawCell(Image& img, int ox, int oy, int size, const std::vector<Item>& items, const View& view) {
    Vec3 fwd = normalize(view.toViewer);
    // Builds a right-handed basis with fwd pointing at the eye: for a view from +z with +y as the
    // hint, right is +x and up is +y. The hint must not be parallel to toViewer, or the cross
    // product vanishes.
    Vec3 right = normalize(cross(view.upHint, fwd));
    Vec3 up = cross(fwd, right);
    // Fit the view to the bounds of everything drawn.
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
    for (const Item& it : items)
        for (const Tri& t : it.mesh->tris)
            for (const Corner& c : t.c) {
                Vec3 p = apply(it.place, c.p);
                double x = dot(p, right), y = dot(p, up);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    double d0 = 1e30, d1 = -1e30;
    for (const Item& it : items)
        for (const Tri& t : it.mesh->tris)
            for (const Corner& c : t.c) {
                double d = dot(apply(it.place, c.p), fwd);
                d0 = std::min(d0, d);
                d1 = std::max(d1, d);
            }
    // The larger extent decides, so proportions are kept, and 8 percent is added as a margin. In a
    // cell of 270 pixels an extent of 2 gives a span of 2.16 and a scale of 125.
    double span = std::max(x1 - x0, y1 - y0) * 1.08;
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    double scale = size / span;
    Vec3 light = normalize(right * -0.4 + up * 0.6 + fwd * 0.7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            size_t i = static_cast<size_t>((oy + y) * img.w + ox + x);
            // Minus infinity lies behind everything, so the first triangle to cover a pixel is
            // accepted.
            img.depth[i] = -std::numeric_limits<float>::infinity();
            uint8_t bg = ((x / 20 + y / 20) % 2) ? 34 : 40;
            img.rgb[i * 3] = bg;
            img.rgb[i * 3 + 1] = bg;
            img.rgb[i * 3 + 2] = static_cast<uint8_t>(bg + 12);
        }
    for (const Item& it : items) {
        const Mesh& m = *it.mesh;
        // Moves forward along with t instead of searching anew, which relies on the objects being
        // in order of firstTri.
        size_t object = 0;
        for (size_t t = 0; t < m.tris.size(); ++t) {
            while (object + 1 < m.objects.size() && m.objects[object + 1].firstTri <= t) ++object;
            const Tri& tri = m.tris[t];
            double sx[3], sy[3], sz[3];
            Vec3 n[3];
            for (int k = 0; k < 3; ++k) {
                Vec3 p = apply(it.place, tri.c[k].p);
                Affine rot = it.place;
                // Normals are directions, so they take the rotation of the placement but not its
                // shift.
                rot.t = {0, 0, 0};
                n[k] = normalize(apply(rot, tri.c[k].n));
                sx[k] = (dot(p, right) - cx) * scale + size / 2.0;
                sy[k] = (dot(p, up) - cy) * scale + size / 2.0;
                sz[k] = dot(p, fwd);
            }
            // Twice the signed area with y pointing up. The corners (0,0), (0,1), (1,0) run
            // clockwise and give -1, so they are kept.
            double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            // The equals sign also drops triangles seen edge-on, which would otherwise cause a
            // division by zero in the weights below.
            if (area >= 0) continue;  // counter-clockwise on screen: culled, as the program does
            Vec3 col = materialColour(it.file, static_cast<int>(object) + 1, tri.c[0].uv);
            int bx0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
            int bx1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            int by0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
            int by1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
            for (int py = by0; py <= by1; ++py)
                for (int px = bx0; px <= bx1; ++px) {
                    double qx = px + 0.5, qy = py + 0.5;
                    // Weights of the corners at the pixel's centre. Inside a clockwise triangle
                    // both the edge term and area are negative, so the quotient is positive; one
                    // negative weight means the centre lies outside.
                    double w0 = ((sx[2] - sx[1]) * (qy - sy[1]) - (sy[2] - sy[1]) * (qx - sx[1])) / area;
                    double w1 = ((sx[0] - sx[2]) * (qy - sy[2]) - (sy[0] - sy[2]) * (qx - sx[2])) / area;
                    double w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    float z = static_cast<float>(w0 * sz[0] + w1 * sz[1] + w2 * sz[2]);
                    // Projection has y going up and image rows go down, so the row is flipped
                    // within the cell.
                    int row = oy + (size - 1 - py);
                    size_t i = static_cast<size_t>(row * img.w + ox + px);
                    // On equal depth the triangle drawn first stays.
                    if (z <= img.depth[i]) continue;
                    img.depth[i] = z;
                    Vec3 nn = normalize(n[0] * w0 + n[1] * w1 + n[2] * w2);
                    double lambert = std::max(0.0, dot(nn, light));
                    // Brightens surfaces that turn away from the eye: nothing is added when facing
                    // it, and up to 0.25 at the edge.
                    double rim = std::pow(1 - std::max(0.0, dot(nn, fwd)), 3) * 0.25;
                    // Farther parts darker, so that layers facing the same way part.
                    double cue = d1 > d0 ? 0.55 + 0.45 * (z - d0) / (d1 - d0) : 1.0;
                    // The light terms can add up to 1.25, which is why the channels are capped at
                    // 255 before the cast. The depth cue scales them from 0.55 at the farthest
                    // point to 1 at the nearest.
                    double shade = (0.25 + 0.75 * lambert + rim) * cue;
                    Vec3 c = col * shade;
                    img.rgb[i * 3] = static_cast<uint8_t>(std::min(255.0, c.x * 255));
                    img.rgb[i * 3 + 1] = static_cast<uint8_t>(std::min(255.0, c.y * 255));
                    img.rgb[i * 3 + 2] = static_cast<uint8_t>(std::min(255.0, c.z * 255));
                }
        }
    }
}

}  // namespace

bool writePreview(const std::vector<NamedMesh>& meshes, const std::string& path, int cell, int onlyView) {
    const View clockViews[4] = {{{0, 0, 1}, {0, 1, 0}},
                                {{1, 0, 0}, {0, 1, 0}},
                                {{0, 1, 0}, {0, 0, -1}},
                                {{0.7, 0.5, 1.2}, {0, 1, 0}}};
    const View movementViews[4] = {{{0, 0, 1}, {0, 1, 0}},
                                   {{0, -1, 0}, {0, 0, 1}},
                                   {{1, 0, 0}, {0, 0, 1}},
                                   {{0.55, -0.75, 0.9}, {0, 0, 1}}};
    std::vector<std::vector<Item>> rows;
    std::vector<bool> isMovement;
    for (const NamedMesh& nm : meshes) {
        // In its own row a mesh is drawn as it was built, with no pose applied.
        rows.push_back({{&nm.mesh, nm.file, Affine{}}});
        isMovement.push_back(nm.file == "movement.obj");
    }
    std::vector<Item> assembled;
    for (const NamedMesh& nm : meshes) {
        Affine place;
        // Show the hands at ten past ten and the pendulum out at one side.
        if (nm.file == "hourhand.obj") place = rotationZ(-(10 + 10 / 60.0) * kPi / 6);
        // Negative angles turn clockwise as seen from +z. Ten minutes are -60 degrees here, and
        // the hour hand stands at -305, a sixth of an hour past ten.
        if (nm.file == "minutehand.obj") place = rotationZ(-10 * kPi / 30);
        if (nm.file == "pendulum.obj") {
            Vec3 p{layout::kPendulumPivot[0], layout::kPendulumPivot[1], layout::kPendulumPivot[2]};
            // Read from right to left: the pivot is moved to the origin, the swing is applied, and
            // the pivot is moved back. Without the two shifts the pendulum would turn about the
            // origin.
            place = translation(p) * rotationZ(layout::kPendulumSwing) * translation(-p);
        }
        // The movement and the cube appear only in their own rows.
        if (nm.file != "movement.obj" && nm.file != "cube.obj") assembled.push_back({&nm.mesh, nm.file, place});
    }
    if (!assembled.empty()) {
        rows.push_back(assembled);
        isMovement.push_back(false);
    }

    // A value from 0 to 3 gives a sheet with that single column; anything else gives all four
    // views.
    int firstView = onlyView >= 0 && onlyView < 4 ? onlyView : 0;
    int views = onlyView >= 0 && onlyView < 4 ? 1 : 4;
    Image img;
    img.w = cell * views;
    // The six meshes of buildAllMeshes and the assembled clock make seven rows, so four views with
    // a cell of 200 give an image of 800 by 1400.
    img.h = cell * static_cast<int>(rows.size());
    img.rgb.assign(static_cast<size_t>(img.w * img.h * 3), 0);
    img.depth.assign(static_cast<size_t>(img.w * img.h), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int v = 0; v < views; ++v)
            drawCell(img, v * cell, static_cast<int>(r) * cell, cell, rows[r],
                     isMovement[r] ? movementViews[firstView + v] : clockViews[firstView + v]);
    return stbi_write_png(path.c_str(), img.w, img.h, 3, img.rgb.data(), img.w * 3) != 0;
}

}  // namespace meshgen
