// Scene `intro`: Opening: a pendulum swinging in the dark, the clock dimly lit, the title fading in, then the
// camera pulls back. Its look lives in its shader files; this file says which files and geometry it uses.
#include "assets/backgroundquad.h"
#include "assets/objloader.h"
#include "common/gl.h"
#include "scenes/recipe.h"
#include "scenes/scenes.h"

Scene intro() {
    Scene scene = beginScene(
        15.6f, {"shaders/intro.vert", "shaders/intro.frag", "shaders/post.vert", "shaders/intro.post.frag"},
        introTextures, 1);
    appendBackgroundQuad(scene.vertices, scene.indices);
    loadObj("media/pendulum.obj", scene.vertices, scene.indices, 1);
    loadObj("media/clock.obj", scene.vertices, scene.indices, 2);
    glDisable(GL_DEPTH_TEST);  // stays off for the following scenes too
    return scene;
}

std::vector<uint32_t> introTextures(uint32_t program) {
    return loadSceneTextures(program, {{"titleTex", "media/title.png"}});
}
