// Shared steps of the scene factories and binders (see recipe.h).
#include "scenes/recipe.h"

#include "assets/textfile.h"
#include "assets/texture.h"
#include "common/gl.h"

namespace {

// A sampler whose texture failed to load keeps its default unit, 0, where
// the post chain keeps the frame's own render target: the scene would read
// the image it is drawing. Point it instead at the unit the frame binds its
// list entry to (2 + position). That entry is the failure value, a name with
// no image, which samples as opaque black on every driver. Only this
// failure path makes GL calls; a good load leaves the program as it was.
void pointFailedSamplerAtItsUnit(uint32_t program, const char* uniformName, GLint unit) {
    const GLint location = glGetUniformLocation(program, uniformName);
    if (location < 0) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(program);
    glUniform1i(location, unit);
    glUseProgram(static_cast<GLuint>(current));
}

}  // namespace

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
        const uint32_t texture = loadTexture(sampler.path, sampler.uniformName, program);
        if (texture == kFailedTexture) {
            pointFailedSamplerAtItsUnit(program, sampler.uniformName, static_cast<GLint>(2 + textures.size()));
        }
        textures.push_back(texture);
    }
    return textures;
}
