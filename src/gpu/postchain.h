// Post-processing chain: two framebuffers that a scene image ping-pongs
// through under the scene's post program, then one draw into the window.
#pragma once
#include <cstdint>

#include "common/screenconfig.h"
#include "common/scene.h"

struct PostChain {
    uint32_t fragShader = 0;
    uint32_t vertShader = 0;
    uint32_t program = 0;
    uint32_t quadVbo = 0;
    uint32_t colorTextures[2] = {0, 0};
    uint32_t framebuffers[2] = {0, 0};
    int32_t fboTexLocation = -1;
    int32_t vCoordLocation = -1;
    int32_t iTimeLocation = -1;
    int32_t iPassLocation = -1;
};

PostChain createPostChain(const ScreenConfig& screen, const Scene& scene);
void runPostPasses(const PostChain& post, int32_t passes, float time);

// Deletes the framebuffers, their colour textures and depth renderbuffers and
// the quad buffer. The shaders and program are deleted by the scene's end.
void releasePostChainTargets(PostChain& post);
