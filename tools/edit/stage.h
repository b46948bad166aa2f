// The scene on the editor's stage: set up from the files on disk through the
// program's own setUpScene, drawn with drawSceneFrame, torn down with
// tearDownScene, and set up again from the new text when its files change.
//
// GL state. Factories change state that later scenes inherit (intro turns the
// depth test off, movementScene on again), and a scene must be set up in the
// state the show gives it, which is what the capture tool does by replaying
// the earlier factories in a fresh window. The editor jumps back and forth,
// so it keeps those states on the compatibility context's attribute stacks
// (server and client): the window's initial state at the bottom, then the
// state after the factories of scenes 0..p for each scene p reached so far.
// A move back pops to the state it needs; a move forward replays only the
// factories it has not seen. Eleven entries fit the sixteen every OpenGL
// driver must offer.
//
// Reloading. Textures are named after their sampler locations, so a second
// set-up of the same scene would take over the first one's texture names:
// the old scene cannot stay alive beside the new one. Instead the old one is
// torn down, the new text set up, and its shaders checked; when one does not
// compile or link, that set-up is torn down again and the last text that
// worked (kept in memory) is set up in its place, so the last good picture
// plays on while the files are broken.
#pragma once
#include <string>
#include <vector>

#include "assets/fileobserver.h"
#include "driver/show.h"

// A scene of the editor: an entry of the play table (position 0..9) or a
// test scene, played as the only entry of a table of its own (position -1).
struct StageScene {
    const PlayEntry* entry = nullptr;
    int position = -1;
    int cameraNumber = 1;
};

struct ShaderProblem {
    std::string file;  // the file as the scene opened it, e.g. "shaders/intro.frag"
    std::string what;  // "does not compile", "cannot be read", ...
    std::string log;   // the compiler's or linker's log
};

struct StageReport {
    std::vector<ShaderProblem> problems;  // empty: every shader compiled and linked
    bool fellBack = false;                // the last good text plays instead
};

class Stage {
public:
    // Saves the window's initial state; the context must be current.
    void begin(const ScreenConfig& screen);
    // Tears down whatever plays and sets `scene` up from the files on disk.
    StageReport enter(const StageScene& scene);
    // The current scene again from the files on disk, falling back to its
    // last good text when the new one is broken.
    StageReport reload();
    void draw(float time, int width, int height) const;
    // Tears the scene down and puts the window's initial state back.
    void end();

    const StageScene& scene() const { return scene_; }
    // Whether the files on disk hold a broken shader (the picture may be the
    // last good one).
    bool broken() const { return broken_; }
    // Every file the scene's last set-up read (texts, meshes, textures), as
    // the program opened them, each once.
    const std::vector<std::string>& files() const { return files_; }

private:
    StageReport build(const StageScene& scene, bool fallBack);
    Scene prepare(const StageScene& scene);
    void setUp(const Scene& scene);
    void tearDown();
    void pushState(int key);
    void popState();
    void restoreTop();
    std::vector<ShaderProblem> check() const;
    static void observe(AssetKind kind, const std::string& path, void* self);

    ScreenConfig screen_;
    StageScene scene_;
    SceneRun run_;
    bool running_ = false;
    bool broken_ = false;
    bool hasLastGood_ = false;
    Scene lastGood_;
    // Keys of the saved states, bottom first: -1 the window's, p >= 0 after
    // factories 0..p, -2 after a test scene's factory.
    std::vector<int> saved_;
    // What the loaders opened during the current set-up, in order.
    std::vector<std::pair<AssetKind, std::string>> opened_;
    std::string shaderFiles_[4];  // vertex, fragment, post vertex, post fragment
    std::vector<std::string> files_;
};
