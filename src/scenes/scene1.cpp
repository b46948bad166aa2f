// Test scene `scene1`: two textures blended over a screen quad that the factory
// writes itself. Not in the play table; complete so that it could be.
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene scene1() {
    // Folder-less paths: the test scenes read their shaders from the top of
    // the run directory.
    Scene scene = beginScene(142000.0f, {"scene1.vert", "scene1.frag", "post.vert", "antialias-post.frag"},
                             scene1Textures, 1);
    Vertex corners[4];
    corners[0].pos = {-1, -1, 0};
    corners[0].tex = {0, 1};
    corners[1].pos = {-1, 1, 0};
    corners[1].tex = {0, 0};
    corners[2].pos = {1, 1, 0};
    corners[2].tex = {1.8f, 0};
    corners[3].pos = {1, -1, 0};
    corners[3].tex = {1.8f, 1};
    scene.vertices.assign(corners, corners + 4);
    scene.indices = {0, 1, 2, 2, 3, 0};
    return scene;
}

std::vector<uint32_t> scene1Textures(uint32_t program) {
    return loadSceneTextures(program, {{"unoTex", "media/unoTex.png"}, {"dosTex", "media/dosTex.png"}});
}
