// The show: the play table, and one scene's set-up, frame and teardown as
// functions that both the live program and our offline tools call.
#pragma once
#include <cstdint>
#include <vector>

#include "common/screenconfig.h"
#include "common/gl.h"
#include "gpu/postchain.h"
#include "gpu/program.h"
#include "common/scene.h"

struct PlayEntry {
    const char* name;
    SceneFactory* factory;
};

// The ten scenes in play order; a scene's camera number is its position + 1.
extern const PlayEntry scenes[10];
// Complete scenes that the play table does not hold.
extern const PlayEntry testScenes[2];

// Everything the driver holds for the scene that is playing.
struct SceneRun {
    Scene scene;
    int32_t cameraNumber = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    ProgramNames program;
    int32_t mvpLocation = -1;
    // "vPos", "vTex", "vWorldPos", "vNor", "vTan", "vBitan", "vObjId".
    int32_t attributeLocations[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t iTimeLocation = -1;
    std::vector<uint32_t> textures;
    PostChain post;
};

// From switching multisampling on and calling the factory to building the
// post chain; the scene's clock starts when this returns.
SceneRun setUpScene(SceneFactory* factory, int32_t cameraNumber, const ScreenConfig& screen);

// One frame at scene time `time`: the scene into the chain's first
// framebuffer through a viewport of width x height, the post passes, and the
// final draw into the window's framebuffer (left bound).
void drawSceneFrame(const SceneRun& run, float time, int width, int height);

// Deletes every GPU object of the scene and resets the texture unit counter.
void tearDownScene(SceneRun& run);

// A show played one frame at a time: the live program's loop, and a browser's
// frame callback, which cannot block, step the same state.
struct ShowPlayer {
    const PlayEntry* table = nullptr;
    int count = 0;
    ScreenConfig screen;
    // Position of the next scene to build; while a scene plays, its position
    // plus one, which is its camera number.
    int32_t counter = 0;
    bool playing = false;  // `run` holds a set-up scene
    SceneRun run;
    float start = 0;  // the playing scene's clock start, seconds on glfwGetTime
};

ShowPlayer startShow(const ScreenConfig& screen, const PlayEntry* table, int count);

// Brings the show to its next frame and draws it into the window's
// framebuffer: a scene whose time is up (or every scene, once the window is
// asked to close) is torn down and the next one set up, its clock starting
// when its set-up ends. Returns false, with nothing left set up, when the
// show is over; true after drawing a frame, which the caller presents.
bool stepShow(ShowPlayer& player, GLFWwindow* window);

// Plays `count` entries of `table` in order until the last one ends or the
// window is asked to close.
void playShow(GLFWwindow* window, const ScreenConfig& screen, const PlayEntry* table, int count);
