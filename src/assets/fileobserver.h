// An optional observer of the data files the loaders open: shader texts,
// PNG textures and OBJ meshes. The live program sets none, and then telling
// it costs one test of a null pointer. Tools that must know which files a
// scene reads (the editor, which reloads a scene when one of them changes)
// set one; the scenes keep naming their files in their own code only.
#pragma once
#include <string>

enum class AssetKind { Text, Texture, Mesh };

// Called with the path exactly as the loader got it, just before the loader
// tries to open it, so a file that is missing is reported as well.
using FileObserver = void (*)(AssetKind kind, const std::string& path, void* context);

// Replaces the observer; null stops observing. Not thread-safe: set it while
// nothing is loading.
void setFileObserver(FileObserver observer, void* context);

// What the loaders call.
void reportFileOpen(AssetKind kind, const std::string& path);
