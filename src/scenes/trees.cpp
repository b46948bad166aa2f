// Scene `trees`: The forest the clock was carved from, at dusk becoming night.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene trees() {
    Scene scene = beginScene(
        31.5f,
        {"shaders/trees.vert", "shaders/trees.frag", "shaders/post.vert", "shaders/antialias-post.frag"},
        treesTextures, 8);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}

std::vector<uint32_t> treesTextures(uint32_t program) {
    return loadSceneTextures(program, {{"noiseTex", "media/noise.png"}});
}
