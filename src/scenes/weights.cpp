// Scene `weights`: The weights that drive the clock, painted by the fragment shader on the screen quad.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene weights() {
    Scene scene = beginScene(
        10.0f,
        {"shaders/weights.vert", "shaders/weights.frag", "shaders/post.vert", "shaders/antialias-post.frag"},
        weightsTextures, 8);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}

std::vector<uint32_t> weightsTextures(uint32_t program) {
    return loadSceneTextures(program, {{"metalTex", "media/metal.png"}, {"noiseTex", "media/noise.png"}});
}
