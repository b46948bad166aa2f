// Scene `clockface`: The clock seen whole: pendulum swinging, hands sweeping, three camera shots.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/objloader.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene clockface() {
    Scene scene = beginScene(47.0f,
                             {"shaders/clockface.vert", "shaders/clockface.frag", "shaders/post.vert",
                              "shaders/antialias-post.frag"},
                             clockfaceTextures, 8);
    // No background quad: where the meshes leave gaps the clear colour shows.
    loadObj("media/clock.obj", scene.vertices, scene.indices, 1);
    loadObj("media/pendulum.obj", scene.vertices, scene.indices, 2);
    loadObj("media/hourhand.obj", scene.vertices, scene.indices, 3);
    loadObj("media/minutehand.obj", scene.vertices, scene.indices, 4);
    return scene;
}

std::vector<uint32_t> clockfaceTextures(uint32_t program) {
    return loadSceneTextures(program, {{"titleTex", "media/title.png"}});
}
