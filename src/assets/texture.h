// PNG texture loader. Textures are named after their sampler uniforms: the
// value returned is both the uniform's location and the texture's GL name.
#pragma once
#include <cstdint>
#include <string>

uint32_t loadTexture(std::string path, std::string uniformName, uint32_t program);

// Sets the process-wide upload unit counter back to 0 (it starts at 2).
void resetTextureUnits();

// The unit the next successful upload goes through (for tests and diagnostics).
int32_t currentTextureUnit();
