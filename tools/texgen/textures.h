// The textures of the show: one function per picture, and the catalogue that
// names each file under media/ with the function that paints it. The sizes
// live in the catalogue; every function paints at whatever size it is given.
#pragma once
#include <string>
#include <vector>

#include "image.h"

// The word "Orvalith" in the given font, light on black. R and G carry the
// antialiased letter coverage (so the letters look warm-neutral as they
// are), B a wide soft glow of the letters for halos. Empty image and
// *error set when the font cannot be used.
Rgba8Image makeTitle(const std::string& fontPath, int width, int height, std::string* error);

// Brushed brass, horizontal brushing, tiles.
Rgba8Image makeBrushedBrass(int size);

// Three unrelated tileable noises, each stretched over 0..255: R value-noise
// fBm, G gradient-noise fBm at a finer scale, B cellular (distance to the
// nearest cell point).
Rgba8Image makeNoise(int size);

// One scratched brass material, all from one height field, tiles.
struct ScratchedMetal {
  Field height;      // 0 is the undamaged surface, grooves and dents below
  Field scratches;   // 0..1, how much bare metal the scratches expose
  Rgba8Image color;
  Rgba8Image normal;
  Rgba8Image specular;  // grey; scratches are duller than the polished surface
};
ScratchedMetal makeScratchedMetal(int size);

// A carved-wood cuckoo calling, on pure black; the bird itself never is.
Rgba8Image makeCuckoo(int size);

// Test scene pictures: two patterns for a blend, a crate face, a rivet
// normal map (tiles).
Rgba8Image makeUnoTex(int size);
Rgba8Image makeDosTex(int size);
Rgba8Image makeCrateFace(int size);
Rgba8Image makeRivetNormals(int size);

struct TexgenOptions {
  std::string fontPath;
};

struct OutputImage {
  std::string path;  // relative to the media directory
  Rgba8Image image;
};

// One unit of work: some pictures that are painted together.
struct Recipe {
  const char* name;
  bool (*make)(const TexgenOptions& options, std::vector<OutputImage>* out, std::string* error);
};
const std::vector<Recipe>& textureRecipes();

// Paints every recipe on `threads` threads and writes the PNGs under
// mediaDir (creating it and its subfolders). Returns false on the first
// failure, with the reason in *error; *written counts the files.
bool generateTextures(const std::string& mediaDir, const TexgenOptions& options, int threads, int* written,
                      std::string* error);
