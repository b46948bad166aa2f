// Scene `raymarchedCogs`: Ray-marched brass gears on the screen quad; no textures.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene raymarchedCogs() {
    Scene scene = beginScene(22.5f,
                             {"shaders/raymarchedCogs.vert", "shaders/raymarchedCogs.frag",
                              "shaders/post.vert", "shaders/antialias-post.frag"},
                             nullptr, 8);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}
