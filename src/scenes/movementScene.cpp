// Scene `movementScene`: The whole clock movement as a mesh, each wheel turning by its object id.
// Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/objloader.h"
#include "common/gl.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene movementScene() {
    Scene scene = beginScene(63.0f,
                             {"shaders/movementScene.vert", "shaders/movementScene.frag", "shaders/post.vert",
                              "shaders/movementScene.post.frag"},
                             movementSceneTextures, 1);
    // No background quad; the file numbers its own objects by its "o" lines.
    loadObj("./media/movement.obj", scene.vertices, scene.indices, -1);
    glEnable(GL_DEPTH_TEST);  // on from here to the end of the show
    return scene;
}

std::vector<uint32_t> movementSceneTextures(uint32_t program) {
    return loadSceneTextures(program, {{"metalTex", "media/Metal/Metal_scratched_003_COLOR.png"},
                                       {"metalNormalTex", "media/Metal/Metal_scratched_003_NRM.png"},
                                       {"metalSpecTex", "media/Metal/Metal_scratched_003_SPEC.png"}});
}
