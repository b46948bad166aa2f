// The post-processing chain on a real context: what createPostChain builds,
// the order in which the passes read and write the two framebuffers (shown
// by a post shader that writes its pass number and what it read), the final
// draw into the window, the depth-test state around the passes, and the
// release of the chain's targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/backgroundquad.h"
#include "gl_env.h"
#include "gpu/geometry.h"
#include "gpu/postchain.h"
#include "gpu/program.h"

namespace {

const char* const kPostVert =
    "#version 110\n"
    "attribute vec2 v_coord;\n"
    "varying vec2 f_texcoord;\n"
    "void main() {\n"
    "    gl_Position = vec4(v_coord, 0.0, 1.0);\n"
    "    f_texcoord = (v_coord + 1.0) / 2.0;\n"
    "}\n";

// Red: which pass wrote the pixel (10 per pass, starting at 10). Green and
// blue: the red and green of the image it read, so every pixel also names
// the pass before it.
const char* const kRevealingFrag =
    "#version 110\n"
    "uniform sampler2D fbo_tex;\n"
    "uniform int iPass;\n"
    "uniform float iTime;\n"
    "varying vec2 f_texcoord;\n"
    "void main() {\n"
    "    vec4 src = texture2D(fbo_tex, f_texcoord);\n"
    "    gl_FragColor = vec4(float(iPass + 1) * 10.0 / 255.0, src.r, src.g, 1.0);\n"
    "}\n";

const char* const kTimeFrag =
    "#version 110\n"
    "uniform sampler2D fbo_tex;\n"
    "uniform int iPass;\n"
    "uniform float iTime;\n"
    "varying vec2 f_texcoord;\n"
    "void main() {\n"
    "    gl_FragColor = vec4(iTime, texture2D(fbo_tex, f_texcoord).r, float(iPass) * 10.0 / 255.0, 1.0);\n"
    "}\n";

// The scene image every test starts from.
const uint8_t kSceneColour[3] = {200, 0, 0};

struct Rgb {
    int r, g, b;
};

Scene postScene(const char* fragment) {
    Scene scene;
    scene.post_vert = kPostVert;
    scene.post_frag = fragment;
    return scene;
}

std::string printed(const std::vector<uint8_t>& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Every probed pixel of the bound read framebuffer holds `expected`.
void expectEverywhere(const char* where, int width, int height, Rgb expected) {
    const int probes[5][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {width / 2, height / 2}};
    for (const auto& xy : probes) {
        const std::vector<uint8_t> p = readPixels(xy[0], xy[1], 1, 1);
        EXPECT_TRUE(p[0] == expected.r && p[1] == expected.g && p[2] == expected.b)
            << where << " at " << xy[0] << "," << xy[1] << " holds " << printed(p) << ", expected "
            << expected.r << "," << expected.g << "," << expected.b;
    }
}

GLuint solidTexture(uint8_t value) {
    const uint8_t pixel[4] = {value, value, value, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    return texture;
}

GLuint depthAttachment(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return static_cast<GLuint>(name);
}

void deleteProgramOf(const PostChain& post) {
    glDeleteProgram(post.program);
    glDeleteShader(post.vertShader);
    glDeleteShader(post.fragShader);
}

class PostChainTest : public testing::Test {
protected:
    void SetUp() override {
        resetGlState();
        glfwGetFramebufferSize(testWindow(), &windowWidth_, &windowHeight_);
    }
    void TearDown() override {
        if (scene_.program != 0) {
            glDeleteProgram(scene_.program);
            glDeleteShader(scene_.vertexShader);
            glDeleteShader(scene_.fragmentShader);
            glDeleteBuffers(1, &sceneVertices_);
            glDeleteBuffers(1, &sceneIndices_);
        }
    }

    PostChain create(const Scene& scene, int width, int height) {
        ScreenConfig screen;
        screen.width = width;
        screen.height = height;
        testing::internal::CaptureStdout();
        PostChain post = createPostChain(screen, scene);
        createOutput_ = testing::internal::GetCapturedStdout();
        return post;
    }

    // What the frame does before the passes: the background quad painted in
    // the scene colour into the first framebuffer, over a white clear, with
    // the depth test as the scene's factory left it.
    void drawScene(const PostChain& post) {
        if (scene_.program == 0) {
            std::vector<Vertex> vertices;
            std::vector<uint32_t> indices;
            appendBackgroundQuad(vertices, indices);
            sceneVertices_ = createBuffer(GL_ARRAY_BUFFER, vertices);
            sceneIndices_ = createBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
            const std::string colour = std::to_string(kSceneColour[0] / 255.0) + ", " +
                                       std::to_string(kSceneColour[1] / 255.0) + ", " +
                                       std::to_string(kSceneColour[2] / 255.0);
            scene_ = buildProgram("#version 110\nattribute vec3 vPos;\n"
                                  "void main() { gl_Position = vec4(vPos, 1.0); }\n",
                                  "#version 110\nvoid main() { gl_FragColor = vec4(" + colour + ", 1.0); }\n");
            ASSERT_TRUE(checkLinkStatus(scene_.program));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[0]);
        glBindTexture(GL_TEXTURE_2D, post.colorTextures[0]);
        glViewport(0, 0, windowWidth_, windowHeight_);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(scene_.program);
        glBindBuffer(GL_ARRAY_BUFFER, sceneVertices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sceneIndices_);
        setVertexAttribute(glGetAttribLocation(scene_.program, "vPos"), 3, true);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }

    int windowWidth_ = 0, windowHeight_ = 0;
    std::string createOutput_;
    ProgramNames scene_;
    GLuint sceneVertices_ = 0, sceneIndices_ = 0;
};

// The targets have the configured screen's size, not the window's (160x90).
TEST_F(PostChainTest, CreatesTwoTargetsOfTheScreenSize) {
    const PostChain post = create(postScene(kTimeFrag), 64, 40);
    EXPECT_EQ(createOutput_, "");

    GLint activeTexture = 0, boundTexture = 0, boundRenderbuffer = 0, boundFramebuffer = -1, boundArray = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &boundRenderbuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundArray);
    EXPECT_EQ(static_cast<GLuint>(boundTexture), post.colorTextures[1]);
    EXPECT_EQ(boundFramebuffer, 0);
    EXPECT_EQ(boundArray, 0);

    GLuint renderbuffers[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, post.colorTextures[i]);
        const struct {
            GLenum level;
            GLint expected;
        } levelChecks[] = {{GL_TEXTURE_WIDTH, 64}, {GL_TEXTURE_HEIGHT, 40}, {GL_TEXTURE_INTERNAL_FORMAT, GL_RGBA}};
        for (const auto& c : levelChecks) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, c.level, &value);
            EXPECT_EQ(value, c.expected) << std::hex << c.level;
        }
        const struct {
            GLenum parameter;
            GLint expected;
        } parameterChecks[] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                               {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                               {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                               {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
        for (const auto& c : parameterChecks) {
            glGetTexParameteriv(GL_TEXTURE_2D, c.parameter, &value);
            EXPECT_EQ(value, c.expected) << std::hex << c.parameter;
        }

        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[i]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
        EXPECT_EQ(static_cast<GLuint>(value), post.colorTextures[i]);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &value);
        EXPECT_EQ(value, GL_RENDERBUFFER);
        renderbuffers[i] = depthAttachment(post.framebuffers[i]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &value);
        EXPECT_EQ(value, 64);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &value);
        EXPECT_EQ(value, 40);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &value);
        EXPECT_GT(value, 0);
    }
    EXPECT_NE(renderbuffers[0], renderbuffers[1]);
    EXPECT_NE(post.framebuffers[0], post.framebuffers[1]);
    EXPECT_NE(post.colorTextures[0], post.colorTextures[1]);
    EXPECT_EQ(static_cast<GLuint>(boundRenderbuffer), renderbuffers[1]);

    // The quad: four corners in strip order, nothing more.
    glBindBuffer(GL_ARRAY_BUFFER, post.quadVbo);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    ASSERT_EQ(size, 32);
    float corners[8] = {};
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 32, corners);
    const float expected[8] = {-1, 1, 1, 1, -1, -1, 1, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;

    EXPECT_EQ(post.fboTexLocation, glGetUniformLocation(post.program, "fbo_tex"));
    EXPECT_EQ(post.vCoordLocation, glGetAttribLocation(post.program, "v_coord"));
    EXPECT_EQ(post.iTimeLocation, glGetUniformLocation(post.program, "iTime"));
    EXPECT_EQ(post.iPassLocation, glGetUniformLocation(post.program, "iPass"));
    for (int32_t location : {post.fboTexLocation, post.vCoordLocation, post.iTimeLocation, post.iPassLocation}) {
        EXPECT_NE(location, -1);
    }

    PostChain released = post;
    releasePostChainTargets(released);
    deleteProgramOf(post);
}

struct PassCase {
    const char* name;
    int32_t passes;
    bool depthTest;  // as the scene's factory left it
    Rgb window;
    Rgb first;   // framebuffer 0 afterwards
    Rgb second;  // framebuffer 1 afterwards; r < 0 when never written
};

class Passes : public PostChainTest, public testing::WithParamInterface<PassCase> {};

TEST_P(Passes, PingPongThenRepeatLastPassIntoWindow) {
    const PassCase& c = GetParam();
    const PostChain post = create(postScene(kRevealingFrag), 64, 40);
    if (c.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    drawScene(post);

    // Decoys on both units: a pass that samples a unit it did not bind its
    // source to reads grey 123.
    const GLuint decoy = solidTexture(123);
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, decoy);
    }

    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    runPostPasses(post, c.passes, 1.5f);
    glEndQuery(GL_PRIMITIVES_GENERATED);

    EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_DEPTH_TEST)), c.depthTest) << "depth test state not restored";
    GLint program = 0, framebuffer = -1, viewport[4] = {};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<GLuint>(program), post.program);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(viewport[2], windowWidth_);
    EXPECT_EQ(viewport[3], windowHeight_);
    // Every quad draw is two triangles: one per pass and one into the window.
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    EXPECT_EQ(primitives, 2u * static_cast<GLuint>(std::max(c.passes, 0) + 1));
    // The final draw left the last pass's source and number in place.
    const int32_t last = std::max(c.passes - 1, 0);
    GLint activeTexture = 0, boundTexture = 0, iPass = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetUniformiv(post.program, post.iPassLocation, &iPass);
    EXPECT_EQ(activeTexture, GL_TEXTURE0 + last % 2);
    EXPECT_EQ(static_cast<GLuint>(boundTexture), post.colorTextures[last % 2]);
    EXPECT_EQ(iPass, last);

    expectEverywhere("window", windowWidth_, windowHeight_, c.window);
    glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[0]);
    expectEverywhere("framebuffer 0", 64, 40, c.first);
    if (c.second.r >= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[1]);
        expectEverywhere("framebuffer 1", 64, 40, c.second);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glDeleteTextures(1, &decoy);
    PostChain released = post;
    releasePostChainTargets(released);
    deleteProgramOf(post);
}

const Rgb kScene = {kSceneColour[0], kSceneColour[1], kSceneColour[2]};

INSTANTIATE_TEST_SUITE_P(
    Order, Passes,
    testing::Values(
        // Pass 0 reads the scene and writes framebuffer 1; the window repeats it.
        PassCase{"OnePass", 1, false, {10, 200, 0}, kScene, {10, 200, 0}},
        PassCase{"TwoPasses", 2, false, {20, 10, 200}, {20, 10, 200}, {10, 200, 0}},
        // Pass 7 reads framebuffer 1 (pass 6's image) and writes framebuffer 0;
        // the window gets pass 7 again from the same source.
        PassCase{"EightPasses", 8, false, {80, 70, 60}, {80, 70, 60}, {70, 60, 50}},
        // Neither framebuffer's depth gets in the way of the passes: the
        // second one's is never cleared, the first one's holds the scene.
        PassCase{"OnePassDepthTested", 1, true, {10, 200, 0}, kScene, {10, 200, 0}},
        PassCase{"EightPassesDepthTested", 8, true, {80, 70, 60}, {80, 70, 60}, {70, 60, 50}},
        // No pass: the window shows the scene image through the program once.
        PassCase{"NoPass", 0, true, {10, 200, 0}, kScene, {-1, 0, 0}},
        PassCase{"NegativePasses", -3, false, {10, 200, 0}, kScene, {-1, 0, 0}}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// Every frame reuses the chain: the second frame's passes see the second
// frame's scene, not what the first frame left behind.
TEST_F(PostChainTest, RepeatedFramesGiveTheSameImage) {
    const PostChain post = create(postScene(kRevealingFrag), 64, 40);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        drawScene(post);
        runPostPasses(post, 8, 0.0f);
        expectEverywhere("window", windowWidth_, windowHeight_, {80, 70, 60});
    }
    PostChain released = post;
    releasePostChainTargets(released);
    deleteProgramOf(post);
}

TEST_F(PostChainTest, SceneTimeReachesITime) {
    const PostChain post = create(postScene(kTimeFrag), 64, 40);
    drawScene(post);
    runPostPasses(post, 2, 0.6f);
    // 0.6 of full red; green shows that pass 1 read pass 0's image.
    expectEverywhere("window", windowWidth_, windowHeight_, {153, 153, 10});
    PostChain released = post;
    releasePostChainTargets(released);
    deleteProgramOf(post);
}

// Sizes no framebuffer can have: the message once, on a line of its own, and
// a chain that can still be run and released without harm.
TEST_F(PostChainTest, ImpossibleScreenSizeReportsIncompleteFramebuffer) {
    const int sizes[][2] = {{0, 0}, {64, 0}, {-5, 10}, {1 << 20, 16}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        PostChain post = create(postScene(kRevealingFrag), size[0], size[1]);
        EXPECT_EQ(createOutput_, "ERROR::FRAMEBUFFER:: Framebuffer is not complete!\n");
        runPostPasses(post, 8, 0.0f);
        releasePostChainTargets(post);
        deleteProgramOf(post);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

// A post program that does not link is reported, and the chain still runs.
TEST_F(PostChainTest, UnlinkedPostProgramIsReportedAndStillRuns) {
    PostChain post = create(postScene(""), 64, 40);
    EXPECT_FALSE(createOutput_.empty());
    EXPECT_EQ(createOutput_.find("ERROR::FRAMEBUFFER"), std::string::npos);
    EXPECT_FALSE(glIsProgram(post.program));
    drawScene(post);
    runPostPasses(post, 8, 0.0f);
    while (glGetError() != GL_NO_ERROR) {
    }
    releasePostChainTargets(post);
    deleteProgramOf(post);
}

TEST_F(PostChainTest, ReleaseDeletesEveryTargetAndKeepsTheProgram) {
    PostChain post = create(postScene(kRevealingFrag), 64, 40);
    const PostChain before = post;
    const GLuint renderbuffers[2] = {depthAttachment(post.framebuffers[0]), depthAttachment(post.framebuffers[1])};
    ASSERT_TRUE(glIsRenderbuffer(renderbuffers[0]) && glIsRenderbuffer(renderbuffers[1]));

    // A framebuffer of someone else's stays bound.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    releasePostChainTargets(post);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(glIsFramebuffer(before.framebuffers[i]));
        EXPECT_FALSE(glIsTexture(before.colorTextures[i]));
        EXPECT_FALSE(glIsRenderbuffer(renderbuffers[i]));
        EXPECT_EQ(post.framebuffers[i], 0u);
        EXPECT_EQ(post.colorTextures[i], 0u);
    }
    EXPECT_FALSE(glIsBuffer(before.quadVbo));
    EXPECT_EQ(post.quadVbo, 0u);
    // The program and its shaders belong to the scene's own teardown.
    EXPECT_TRUE(glIsProgram(post.program));
    EXPECT_TRUE(glIsShader(post.vertShader));
    EXPECT_TRUE(glIsShader(post.fragShader));

    // Releasing again finds nothing to delete.
    releasePostChainTargets(post);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteFramebuffers(1, &other);
    deleteProgramOf(post);
}

// Releasing while one of the chain's framebuffers is bound leaves the window's
// framebuffer bound rather than a deleted name.
TEST_F(PostChainTest, ReleaseWhileBoundFallsBackToWindow) {
    PostChain post = create(postScene(kRevealingFrag), 64, 40);
    glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[1]);
    releasePostChainTargets(post);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    deleteProgramOf(post);
}

}  // namespace
