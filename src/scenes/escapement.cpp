// Scene `escapement`: The anchor and escape wheel in close-up, painted on the screen quad.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene escapement() {
    Scene scene = beginScene(12.0f,
                             {"shaders/escapement.vert", "shaders/escapement.frag", "shaders/post.vert",
                              "shaders/antialias-post.frag"},
                             escapementTextures, 8);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}

std::vector<uint32_t> escapementTextures(uint32_t program) {
    return loadSceneTextures(program, {{"noiseTex", "media/noise.png"}});
}
