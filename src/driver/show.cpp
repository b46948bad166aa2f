// The demo sequencer: the play table and each scene's life from set-up through
// its frames to teardown. The live loop paces itself by the buffer swap and
// reads the scene time afresh from the clock every frame.
#include "driver/show.h"

#include "assets/texture.h"
#include "camera/camera.h"
#include "gpu/geometry.h"
#include "scenes/scenes.h"

const PlayEntry scenes[10] = {
    {"intro", intro},           {"weights", weights},
    {"escapement", escapement}, {"raymarchedCogs", raymarchedCogs},
    {"trippyCogs", trippyCogs}, {"movementScene", movementScene},
    {"cuckoo", cuckoo},         {"trees", trees},
    {"clockface", clockface},   {"outro", outro},
};

const PlayEntry testScenes[2] = {
    {"scene1", scene1},
    {"scene3", scene3},
};

namespace {

// The last texture a binder loads samples opaque yellow outside 0..1.
const float borderColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};

const char* const attributeNames[7] = {"vPos", "vTex", "vWorldPos", "vNor", "vTan", "vBitan", "vObjId"};
const int32_t attributeComponents[7] = {3, 2, 3, 3, 3, 3, 1};

}  // namespace

SceneRun setUpScene(SceneFactory* factory, int32_t cameraNumber, const ScreenConfig& screen) {
    glEnable(GL_MULTISAMPLE);
    SceneRun run;
    run.scene = factory();
    run.cameraNumber = cameraNumber;

    // Both stay bound: every draw of the scene uses the index buffer through
    // this binding, and nothing rebinds it while the scene plays.
    run.vertexBuffer = createBuffer(GL_ARRAY_BUFFER, run.scene.vertices);
    run.indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, run.scene.indices);

    run.program = buildProgram(run.scene.vertexShader, run.scene.fragmentShader);
    const GLuint program = run.program.program;
    run.mvpLocation = glGetUniformLocation(program, "MVP");
    for (int i = 0; i < 7; ++i) run.attributeLocations[i] = glGetAttribLocation(program, attributeNames[i]);
    run.iTimeLocation = glGetUniformLocation(program, "iTime");

    if (run.scene.loadTextures) run.textures = run.scene.loadTextures(program);

    // Lands on the texture left bound on the active unit: after a binder, the
    // last one it loaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColor);

    checkLinkStatus(program);
    run.post = createPostChain(screen, run.scene);
    return run;
}

void drawSceneFrame(const SceneRun& run, float time, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, run.post.framebuffers[0]);
    glBindTexture(GL_TEXTURE_2D, run.post.colorTextures[0]);
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    mat4 mvp;
    computeMVP(mvp, time, run.cameraNumber);

    glUseProgram(run.program.program);
    glUniformMatrix4fv(run.mvpLocation, 1, GL_FALSE, &mvp[0][0]);
    glUniform1f(run.iTimeLocation, time);
    for (size_t i = 0; i < run.textures.size(); ++i) {
        glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, run.textures[i]);
        glUniform1i(static_cast<GLint>(run.textures[i]), static_cast<GLint>(i + 2));
    }

    glBindBuffer(GL_ARRAY_BUFFER, run.vertexBuffer);
    for (int i = 0; i < 7; ++i) setVertexAttribute(run.attributeLocations[i], attributeComponents[i], i == 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.scene.indices.size()), GL_UNSIGNED_INT, nullptr);

    runPostPasses(run.post, run.scene.postPasses, time);
}

void tearDownScene(SceneRun& run) {
    resetTextureUnits();
    if (!run.textures.empty()) {
        glDeleteTextures(static_cast<GLsizei>(run.textures.size()), run.textures.data());
    }
    glDeleteProgram(run.program.program);
    glDeleteBuffers(1, &run.vertexBuffer);
    glDeleteBuffers(1, &run.indexBuffer);
    glDeleteShader(run.program.vertexShader);
    glDeleteShader(run.program.fragmentShader);
    glDeleteShader(run.post.vertShader);
    glDeleteShader(run.post.fragShader);
    glDeleteProgram(run.post.program);
    // A new chain is built for every scene, so its targets go with the scene.
    releasePostChainTargets(run.post);
    run = SceneRun();
}

ShowPlayer startShow(const ScreenConfig& screen, const PlayEntry* table, int count) {
    ShowPlayer player;
    player.table = table;
    player.count = count;
    player.screen = screen;
    return player;
}

bool stepShow(ShowPlayer& player, GLFWwindow* window) {
    for (;;) {
        if (!player.playing) {
            if (glfwWindowShouldClose(window) || player.counter >= player.count) return false;
            player.run = setUpScene(player.table[player.counter].factory, player.counter + 1, player.screen);
            ++player.counter;
            player.start = static_cast<float>(glfwGetTime());
            player.playing = true;
        }
        // A close request ends the scene after the frame already presented.
        if (!glfwWindowShouldClose(window)) {
            const float time = static_cast<float>(glfwGetTime()) - player.start;
            // A frame whose time equals the duration is still drawn.
            if (time <= player.run.scene.duration) {
                int width = 0, height = 0;
                glfwGetFramebufferSize(window, &width, &height);
                drawSceneFrame(player.run, time, width, height);
                return true;
            }
        }
        tearDownScene(player.run);
        player.playing = false;
    }
}

void playShow(GLFWwindow* window, const ScreenConfig& screen, const PlayEntry* table, int count) {
    ShowPlayer player = startShow(screen, table, count);
    while (stepShow(player, window)) {
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
}
