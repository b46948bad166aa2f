// PNG texture loader. Textures are named after their sampler uniforms: the
// value returned is both the uniform's location and the texture's GL name.
#pragma once
#include <cstdint>
#include <string>

// What loadTexture returns when the file cannot be decoded: location -1 as an
// unsigned value, which the frame binds, sets and deletes harmlessly.
constexpr uint32_t kFailedTexture = 0xFFFFFFFFu;

uint32_t loadTexture(std::string path, std::string uniformName, uint32_t program);

// Sets the process-wide upload unit counter back to 0 (it starts at 2).
void resetTextureUnits();

// The unit the next successful upload goes through (for tests and diagnostics).
int32_t currentTextureUnit();
