// The PNG decoder behind the texture loader: Debian's stb_image, compiled once
// here. PNG only, because the show needs no other format and the other
// decoders have a history of security bugs.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
// No OpenGL implementation takes a texture wider or taller than this, so a
// larger header is rejected before the decoder allocates memory for it.
#define STBI_MAX_DIMENSIONS (1 << 15)
#include <stb_image.h>
