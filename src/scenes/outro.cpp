// Scene `outro`: The title once more as the last ticks slow down.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene outro() {
    Scene scene = beginScene(
        8.0f, {"shaders/outro.vert", "shaders/outro.frag", "shaders/post.vert", "shaders/intro.post.frag"},
        outroTextures, 1);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}

std::vector<uint32_t> outroTextures(uint32_t program) {
    return loadSceneTextures(program, {{"titleTex", "media/title.png"}});
}
