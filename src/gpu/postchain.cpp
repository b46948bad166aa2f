// The post-processing chain of one scene: two framebuffers with colour
// textures and depth renderbuffers, the full-screen quad, the post program and
// its locations; the per-frame ping-pong passes and the draw into the window;
// and the release of the chain's targets at the scene's end.
#include "gpu/postchain.h"

#include <iostream>

#include "common/gl.h"
#include "gpu/program.h"

namespace {

// Triangle-strip corners of the full-screen quad, wound clockwise so that the
// front-face culling keeps them.
const GLfloat fbo_vertices[] = {
    -1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f,
};

// The depth renderbuffer attached to the bound framebuffer, or 0.
GLuint attachedDepthRenderbuffer() {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER) return 0;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

}  // namespace

PostChain createPostChain(const ScreenConfig& screen, const Scene& scene) {
    PostChain post;
    glGenFramebuffers(2, post.framebuffers);
    glGenTextures(2, post.colorTextures);
    // The targets have the configured screen size, whatever size the window
    // really got.
    for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[i]);
        glBindTexture(GL_TEXTURE_2D, post.colorTextures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, screen.width, screen.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, post.colorTextures[i], 0);

        // Not kept in the record: releasePostChainTargets finds it again
        // through the framebuffer's depth attachment.
        GLuint depthrenderbuffer = 0;
        glGenRenderbuffers(1, &depthrenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthrenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, screen.width, screen.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthrenderbuffer);
    }
    // Checked once, on the framebuffer still bound: the second one.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cout << "ERROR::FRAMEBUFFER:: Framebuffer is not complete!" << std::endl;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const ProgramNames names = buildProgram(scene.post_vert, scene.post_frag);
    post.vertShader = names.vertexShader;
    post.fragShader = names.fragmentShader;
    post.program = names.program;

    glGenBuffers(1, &post.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, post.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(fbo_vertices), fbo_vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    post.fboTexLocation = glGetUniformLocation(post.program, "fbo_tex");
    post.vCoordLocation = glGetAttribLocation(post.program, "v_coord");
    post.iTimeLocation = glGetUniformLocation(post.program, "iTime");
    post.iPassLocation = glGetUniformLocation(post.program, "iPass");
    checkLinkStatus(post.program);
    return post;
}

void runPostPasses(const PostChain& post, int32_t passes, float time) {
    // The passes are image copies, not geometry: a depth test would compare
    // the quad against depth buffers that nothing clears (the second
    // framebuffer's never is) and drop whole passes. The scene keeps the
    // depth state its factory chose, so it is put back before returning.
    const GLboolean depthTestWasOn = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);

    glUseProgram(post.program);
    const GLuint vCoord = static_cast<GLuint>(post.vCoordLocation);
    glEnableVertexAttribArray(vCoord);
    glBindBuffer(GL_ARRAY_BUFFER, post.quadVbo);
    glVertexAttribPointer(vCoord, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUniform1f(post.iTimeLocation, time);

    // Pass k reads the image pass k - 1 wrote (the scene image for k = 0) on
    // unit k mod 2 and writes the other framebuffer.
    for (int32_t k = 0; k < passes; ++k) {
        const int32_t source = k % 2;
        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[(k + 1) % 2]);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(source));
        glBindTexture(GL_TEXTURE_2D, post.colorTextures[source]);
        glUniform1i(post.fboTexLocation, source);
        glUniform1i(post.iPassLocation, k);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    if (passes <= 0) {
        // No pass ran, so nothing has chosen a source yet: show the scene
        // image through the post program once rather than whatever the
        // program's uniforms still hold from an earlier frame.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, post.colorTextures[0]);
        glUniform1i(post.fboTexLocation, 0);
        glUniform1i(post.iPassLocation, 0);
    }

    // The window gets the last pass once more, computed straight into it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (depthTestWasOn) glEnable(GL_DEPTH_TEST);
}

void releasePostChainTargets(PostChain& post) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint depthRenderbuffers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (post.framebuffers[i] == 0 || !glIsFramebuffer(post.framebuffers[i])) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[i]);
        depthRenderbuffers[i] = attachedDepthRenderbuffer();
    }
    const GLuint previous = static_cast<GLuint>(bound);
    const bool previousGoes = previous != 0 && (previous == post.framebuffers[0] || previous == post.framebuffers[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, previousGoes ? 0 : previous);

    glDeleteFramebuffers(2, post.framebuffers);
    glDeleteTextures(2, post.colorTextures);
    glDeleteRenderbuffers(2, depthRenderbuffers);
    glDeleteBuffers(1, &post.quadVbo);
    post.framebuffers[0] = post.framebuffers[1] = 0;
    post.colorTextures[0] = post.colorTextures[1] = 0;
    post.quadVbo = 0;
}
