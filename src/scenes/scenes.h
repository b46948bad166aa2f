// The catalogue: every scene's factory and texture binder. Each scene lives in
// a source file of its own, named after the stem of its shader files.
#pragma once
#include "common/scene.h"

Scene intro();
std::vector<uint32_t> introTextures(uint32_t program);
Scene weights();
std::vector<uint32_t> weightsTextures(uint32_t program);
Scene escapement();
std::vector<uint32_t> escapementTextures(uint32_t program);
Scene raymarchedCogs();
Scene trippyCogs();
Scene movementScene();
std::vector<uint32_t> movementSceneTextures(uint32_t program);
Scene cuckoo();
std::vector<uint32_t> cuckooTextures(uint32_t program);
Scene trees();
std::vector<uint32_t> treesTextures(uint32_t program);
Scene clockface();
std::vector<uint32_t> clockfaceTextures(uint32_t program);
Scene outro();
std::vector<uint32_t> outroTextures(uint32_t program);

// Test scenes: complete, but not in the play table.
Scene scene1();
std::vector<uint32_t> scene1Textures(uint32_t program);
Scene scene3();
std::vector<uint32_t> scene3Textures(uint32_t program);
