// Test scene `scene3`: a normal-mapped cube placed at (1, 0, 0) through its
// world position. Not in the play table; complete so that it could be.
#include "assets/objloader.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene scene3() {
    Scene scene = beginScene(142000.0f, {"scene3.vert", "scene3.frag", "post.vert", "antialias-post.frag"},
                             scene3Textures, 1);
    loadObj("media/cube.obj", scene.vertices, scene.indices, Float3{1, 0, 0}, -1);
    return scene;
}

std::vector<uint32_t> scene3Textures(uint32_t program) {
    return loadSceneTextures(program, {{"cubeTex", "media/cube.png"}, {"normalTex", "media/testnormal.png"}});
}
