// The steps every scene factory and texture binder share: reading the four
// shader texts (in their fixed order, before any geometry is built) and
// loading a scene's textures in order into its program.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/scene.h"

struct SceneFiles {
    const char* vertexShader;
    const char* fragmentShader;
    const char* post_vert;
    const char* post_frag;
};

// A Scene with its timing, shader texts, binder and passes filled in and its
// geometry still empty.
Scene beginScene(float duration, const SceneFiles& files, TextureBinder* loadTextures, int32_t postPasses);

struct SamplerFile {
    const char* uniformName;
    const char* path;
};

// One entry per sampler, in order, whether or not its file loaded.
std::vector<uint32_t> loadSceneTextures(uint32_t program, std::initializer_list<SamplerFile> samplers);
