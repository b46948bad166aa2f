// Scene `cuckoo`: The cuckoo springing out with its two calls.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene cuckoo() {
    Scene scene = beginScene(
        6.0f,
        {"shaders/cuckoo.vert", "shaders/cuckoo.frag", "shaders/post.vert", "shaders/antialias-post.frag"},
        cuckooTextures, 8);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}

std::vector<uint32_t> cuckooTextures(uint32_t program) {
    return loadSceneTextures(program, {{"cuckooTex", "media/cuckoo.png"}});
}
