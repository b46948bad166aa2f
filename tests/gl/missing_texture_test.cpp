// A scene whose texture file is missing still draws a defined picture: the
// sampler of the lost texture reads opaque black from its own unit, the same
// on every frame, and never the framebuffer the scene is being drawn into.
// Built through the real binder recipe and the driver's set-up and frame.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "assets/backgroundquad.h"
#include "assets/texture.h"
#include "driver/show.h"
#include "gl_env.h"
#include "scene_support.h"
#include "scenes/recipe.h"

namespace {

// The lost texture at half strength over a quarter grey: 64 when it reads
// black, 191 if it read the white the frame clears its target to, anything
// else for garbage. The good texture shows in the right tenth of the picture.
const char* const kSceneFrag = R"(#version 120
uniform sampler2D goodTex;
uniform sampler2D lostTex;
varying vec2 uv;
void main() {
    vec3 lost = texture2D(lostTex, uv).rgb * 0.5 + 0.25;
    gl_FragColor = vec4(uv.x > 1.62 ? texture2D(goodTex, vec2(0.5)).rgb : lost, 1.0);
}
)";
const char* const kSceneVert = R"(#version 120
attribute vec3 vPos;
attribute vec2 vTex;
varying vec2 uv;
void main() { uv = vTex; gl_Position = vec4(vPos.xy, 0.0, 1.0); }
)";
const char* const kPostVert = R"(#version 120
attribute vec2 v_coord;
varying vec2 uv;
void main() { uv = v_coord * 0.5 + 0.5; gl_Position = vec4(v_coord, 0.0, 1.0); }
)";
const char* const kPostFrag = R"(#version 120
uniform sampler2D fbo_tex;
varying vec2 uv;
void main() { gl_FragColor = vec4(texture2D(fbo_tex, uv).rgb, 1.0); }
)";

std::vector<uint32_t> lostTextureBinder(uint32_t program) {
    return loadSceneTextures(program, {{"goodTex", "good.png"}, {"lostTex", "absent.png"}});
}

Scene lostTextureScene() {
    Scene scene = beginScene(100.0f, {"scene.vert", "scene.frag", "post.vert", "post.frag"}, lostTextureBinder, 1);
    appendBackgroundQuad(scene.vertices, scene.indices);
    return scene;
}

// Fills both of the chain's targets with one colour, as an earlier frame or
// scene might have left them.
void paintTargets(const PostChain& post, float r, float g, float b) {
    for (GLuint fb : post.framebuffers) {
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST(MissingTexture, SamplerReadsOpaqueBlackWhateverTheTargetsHeld) {
    resetGlState();
    const std::string dir = makeScratchDir();
    WorkingDirectory cwd(dir);
    writeFile(dir, "scene.vert", kSceneVert);
    writeFile(dir, "scene.frag", kSceneFrag);
    writeFile(dir, "post.vert", kPostVert);
    writeFile(dir, "post.frag", kPostFrag);
    const uint8_t green[4] = {20, 200, 40, 255};
    ASSERT_NE(stbi_write_png((dir + "/good.png").c_str(), 1, 1, 4, green, 4), 0);

    int width = 0, height = 0;
    glfwGetFramebufferSize(testWindow(), &width, &height);
    ScreenConfig screen;
    screen.width = width;
    screen.height = height;
    testing::internal::CaptureStdout();
    SceneRun run = setUpScene(lostTextureScene, 2, screen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load texture\n");
    ASSERT_EQ(run.textures.size(), 2u);
    EXPECT_EQ(run.textures[1], kFailedTexture);

    std::vector<std::vector<uint8_t>> frames;
    const float paints[2][3] = {{1.0f, 0.0f, 1.0f}, {0.0f, 0.3f, 1.0f}};
    for (const auto& paint : paints) {
        paintTargets(run.post, paint[0], paint[1], paint[2]);
        drawSceneFrame(run, 1.0f, width, height);
        glReadBuffer(GL_BACK);
        frames.push_back(readPixels(0, 0, width, height));
    }
    EXPECT_EQ(frames[0], frames[1]) << "the picture depends on what the targets held before";

    const size_t middle = (static_cast<size_t>(height / 2) * width + width / 4) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(frames[0][middle + c], 64, 1) << "channel " << c;
    const size_t right = (static_cast<size_t>(height / 2) * width + width - 2) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(frames[0][right + c], green[c]) << "the good texture, channel " << c;

    tearDownScene(run);
}

}  // namespace
