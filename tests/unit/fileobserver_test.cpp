// The loaders' file observer: every loader tells it the path it is about to
// open, missing files included, in order and with its kind; with none set
// (the live program) the loaders behave as before.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/fileobserver.h"
#include "assets/objloader.h"
#include "assets/textfile.h"
#include "assets/texture.h"

namespace {

using Opened = std::vector<std::pair<AssetKind, std::string>>;

void record(AssetKind kind, const std::string& path, void* context) {
    static_cast<Opened*>(context)->push_back({kind, path});
}

// Missing files only: a texture that fails to decode makes no GL call, so
// no context is needed.
void loadMissingFiles() {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::ostringstream quiet;
    auto* out = std::cout.rdbuf(quiet.rdbuf());
    auto* err = std::cerr.rdbuf(quiet.rdbuf());
    readText("no-such-dir/scene.vert");
    loadObj("no-such-dir/clock.obj", vertices, indices, 1);
    loadTexture("no-such-dir/noise.png", "noiseTex", 0);
    readText("no-such-dir/scene.frag");
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
}

TEST(FileObserver, HearsEveryLoaderInOrder) {
    Opened opened;
    setFileObserver(record, &opened);
    loadMissingFiles();
    setFileObserver(nullptr, nullptr);
    const Opened expected = {{AssetKind::Text, "no-such-dir/scene.vert"},
                             {AssetKind::Mesh, "no-such-dir/clock.obj"},
                             {AssetKind::Texture, "no-such-dir/noise.png"},
                             {AssetKind::Text, "no-such-dir/scene.frag"}};
    EXPECT_EQ(opened, expected);

    // Unset, it hears nothing more.
    loadMissingFiles();
    EXPECT_EQ(opened.size(), expected.size());
}

}  // namespace
