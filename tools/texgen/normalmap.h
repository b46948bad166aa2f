// Tangent-space normal maps from height fields.
//
// Encoding: RGB = normal * 0.5 + 0.5, +z out of the surface. Green follows
// the OpenGL convention (Y+): a normal that leans towards the image's top
// row has green above 128. The demo's texture coordinate t grows downwards
// (t = 0 is the top row), so a shader that builds its frame from the mesh's
// d(position)/dt bitangent negates it to get this map's +Y.
#pragma once
#include "image.h"

struct Normal {
  float x, y, z;
};

// Normal of the height field at a pixel from central differences. strength
// converts height units into pixels of displacement. Wraps at the borders
// when the field tiles, otherwise clamps.
Normal normalFromHeight(const Field& height, int x, int y, float strength, bool wrap);

Rgba8Image normalMapFromHeight(const Field& height, float strength, bool wrap);
