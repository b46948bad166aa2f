// The real scenes with the generated media and our shaders, from the run
// directory: every binder loads its PNGs in order into the samplers it names,
// every scene program and post program links, and each scene's set-up, frame
// and teardown leave no GPU object behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/texture.h"
#include "driver/show.h"
#include "gl_env.h"
#include "gpu/program.h"
#include "scene_support.h"
#include "scenes/scenes.h"

// Test names and failure messages show a scene by its name.
void PrintTo(const PlayEntry& entry, std::ostream* os) { *os << entry.name; }

namespace {

struct BinderRow {
    const char* name;
    TextureBinder* binder;
    std::vector<const char*> samplers;
};

void PrintTo(const BinderRow& row, std::ostream* os) { *os << row.name; }

const std::vector<BinderRow> kBinders = {
    {"intro", introTextures, {"titleTex"}},
    {"weights", weightsTextures, {"metalTex", "noiseTex"}},
    {"escapement", escapementTextures, {"noiseTex"}},
    {"movementScene", movementSceneTextures, {"metalTex", "metalNormalTex", "metalSpecTex"}},
    {"cuckoo", cuckooTextures, {"cuckooTex"}},
    {"trees", treesTextures, {"noiseTex"}},
    {"clockface", clockfaceTextures, {"titleTex"}},
    {"outro", outroTextures, {"titleTex"}},
    {"scene1", scene1Textures, {"unoTex", "dosTex"}},
    {"scene3", scene3Textures, {"cubeTex", "normalTex"}},
};

// A program whose samplers are all active, declared in the reverse of load
// order so that locations and load order cannot agree by accident.
ProgramNames samplerProgram(const std::vector<const char*>& samplers) {
    std::string frag = "#version 110\n";
    for (auto it = samplers.rbegin(); it != samplers.rend(); ++it)
        frag += std::string("uniform sampler2D ") + *it + ";\n";
    frag += "void main() { vec4 c = vec4(0.0);\n";
    for (const char* s : samplers) frag += std::string("c += texture2D(") + s + ", vec2(0.5));\n";
    frag += "gl_FragColor = c; }\n";
    const ProgramNames names = buildProgram("#version 110\nvoid main() { gl_Position = vec4(0.0); }\n", frag);
    EXPECT_TRUE(checkLinkStatus(names.program));
    return names;
}

class Binders : public testing::TestWithParam<BinderRow> {
  protected:
    void SetUp() override { resetGlState(); }
};

TEST_P(Binders, LoadEveryTextureIntoItsSamplerInOrder) {
    const BinderRow& row = GetParam();
    WorkingDirectory cwd(ORVALITH_RUN_DIR);
    const ProgramNames names = samplerProgram(row.samplers);
    const uint32_t program = names.program;
    testing::internal::CaptureStdout();
    const std::vector<uint32_t> textures = row.binder(program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "every PNG of the scene loads";
    ASSERT_EQ(textures.size(), row.samplers.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(textures[i], static_cast<uint32_t>(glGetUniformLocation(program, row.samplers[i])))
            << row.samplers[i];
        // Location 0 names the default texture object, which glIsTexture
        // does not count; an image on the named texture shows the upload.
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_GT(width, 0) << row.samplers[i];
    }
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteProgram(program);
    glDeleteShader(names.vertexShader);
    glDeleteShader(names.fragmentShader);
    resetTextureUnits();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Binders, testing::ValuesIn(kBinders),
                         [](const testing::TestParamInfo<BinderRow>& info) {
                             return std::string(info.param.name);
                         });

class RealScenes : public testing::TestWithParam<PlayEntry> {
  protected:
    void SetUp() override { resetGlState(); }
};

TEST_P(RealScenes, LinkCleanlyAndLeaveNothingBehind) {
    WorkingDirectory cwd(ORVALITH_RUN_DIR);
    ScreenConfig screen;
    screen.width = 160;
    screen.height = 90;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SceneRun run = setUpScene(GetParam().factory, 1, screen);
    drawSceneFrame(run, 0.5f, 160, 90);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "") << "no file is missing and every program links";
    EXPECT_EQ(err, "");

    const uint32_t names[] = {run.vertexBuffer, run.indexBuffer,          run.program.program,
                              run.post.program, run.post.framebuffers[0], run.post.framebuffers[1]};
    tearDownScene(run);
    glUseProgram(0);
    for (uint32_t name : names) {
        EXPECT_FALSE(glIsBuffer(name) || glIsProgram(name) || glIsFramebuffer(name)) << name;
    }
    for (GLuint name = 1; name < 4096; ++name) {
        ASSERT_FALSE(glIsBuffer(name) || glIsTexture(name) || glIsProgram(name) || glIsShader(name) ||
                     glIsFramebuffer(name) || glIsRenderbuffer(name))
            << "GL object " << name << " outlived its scene";
    }
}

std::vector<PlayEntry> allScenes() {
    std::vector<PlayEntry> all(scenes, scenes + 10);
    all.insert(all.end(), testScenes, testScenes + 2);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RealScenes, testing::ValuesIn(allScenes()),
                         [](const testing::TestParamInfo<PlayEntry>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
