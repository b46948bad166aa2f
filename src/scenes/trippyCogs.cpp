// Scene `trippyCogs`: Kaleidoscopic cogs on the screen quad; no textures.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene trippyCogs() {
    Scene scene = beginScene(20.0f,
                             {"shaders/trippyCogs.vert", "shaders/trippyCogs.frag", "shaders/post.vert",
                              "shaders/antialias-post.frag"},
                             nullptr, 8);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}
