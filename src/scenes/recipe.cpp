// Shared steps of the scene factories and binders (see recipe.h).
#include "scenes/recipe.h"

#include "assets/textfile.h"
#include "assets/texture.h"

Scene beginScene(float duration, const SceneFiles& files, TextureBinder* loadTextures, int32_t postPasses) {
    Scene scene;
    scene.duration = duration;
    scene.vertexShader = readText(files.vertexShader);
    scene.fragmentShader = readText(files.fragmentShader);
    scene.post_vert = readText(files.post_vert);
    scene.post_frag = readText(files.post_frag);
    scene.loadTextures = loadTextures;
    scene.postPasses = postPasses;
    return scene;
}

std::vector<uint32_t> loadSceneTextures(uint32_t program, std::initializer_list<SamplerFile> samplers) {
    std::vector<uint32_t> textures;
    textures.reserve(samplers.size());
    for (const SamplerFile& sampler : samplers) {
        textures.push_back(loadTexture(sampler.path, sampler.uniformName, program));
    }
    return textures;
}
