// Colour-indexed PNGs for the contact sheet: 256 colours chosen for the image
// (median cut) and error diffusion to hide the steps. A sheet of film-grained
// renders shrinks to a third of its full-colour size, small enough to keep in
// the repository, and still reads as the show at thumbnail size.
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> palette;  // RGB triples, at most 256 of them
    std::vector<uint8_t> indices;  // width * height, top row first
};

IndexedImage quantizeImage(const Image& image, int colours = 256);

// PNG file contents (colour type 3); empty when the image is empty.
std::vector<uint8_t> encodeIndexedPng(const IndexedImage& image);
