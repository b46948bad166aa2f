// PNG texture loader and the process-wide counter of the texture unit that
// uploads go through. A texture is named after its sampler: the uniform's
// location doubles as the texture object's name.
#include "assets/texture.h"

#include <stb_image.h>

#include <iostream>

#include "assets/fileobserver.h"
#include "common/gl.h"

namespace {

// Starts at 2 for the first scene; resetTextureUnits sets it to 0 for every
// later one. Which unit an upload uses does not matter for drawing, since the
// frame binds every texture to its own unit again.
int32_t nextTextureUnit = 2;

// A failed load returns kFailedTexture, location -1 as an unsigned value.
// Setting the uniform at -1 is ignored by OpenGL, and binding or deleting
// this name in a compatibility context touches no texture of the scene. 0
// would not do: location 0 can be a real sampler.

}  // namespace

uint32_t loadTexture(std::string path, std::string uniformName, uint32_t program) {
    int width = 0;
    int height = 0;
    int nrChannels = 0;
    reportFileOpen(AssetKind::Texture, path);
    // The upload always describes the pixels as four 8-bit channels, so the
    // decoder is asked for exactly that: a grey or RGB file then gives a
    // buffer as long as the upload reads.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &nrChannels, 4);
    uint32_t tex = kFailedTexture;
    if (!pixels) {
        std::cout << "Failed to load texture" << std::endl;
    } else {
        tex = static_cast<uint32_t>(glGetUniformLocation(program, uniformName.c_str()));
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nextTextureUnit));
        // Never generated: in a compatibility context binding the name
        // creates the texture object.
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // Stored without alpha: the shaders sample it as opaque colour.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        ++nextTextureUnit;
    }
    stbi_image_free(pixels);
    return tex;
}

void resetTextureUnits() { nextTextureUnit = 0; }

int32_t currentTextureUnit() { return nextTextureUnit; }
