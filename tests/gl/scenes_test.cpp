// The scene catalogue against its table: each factory's duration, shader
// files (read in order), binder, post passes, geometry (quad first, models in
// order with their object ids and world position) and depth-test change,
// built in a scratch run directory whose files name themselves.
#include "scenes/scenes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/backgroundquad.h"
#include "gl_env.h"
#include "scene_support.h"

namespace {

// Expected contribution of one mesh. No vertex is shared between faces, so `vertices` is three
// times the face count, and `objIds` needs exactly vertices / 3 entries because the test looks ids
// up by v / 3.
struct Model {
    const char* path;
    int vertices;
    std::vector<int> objIds;  // one per face, in file order
};

// What a factory does to GL_DEPTH_TEST. Disables and Enables must hold whichever state the factory
// was called in.
enum class Depth { Unchanged, Disables, Enables };

// Expected values for one factory. Rows are filled by position, so a field added in the middle
// shifts the meaning of each value after it.
struct SceneRow {
    const char* name;
    SceneFactory* factory;
    // Compared for exact equality, so the literal has to give the same float as the factory's.
    float duration;
    // Must hold four entries: the tests index 0 to 3 directly, and fixtureRunDir() creates its
    // shader files from this same list.
    std::vector<const char*> files;  // vertex, fragment, post vertex, post fragment
    // Compared by function address; nullptr stands for a scene that binds no textures.
    TextureBinder* binder;
    int passes;
    // A quad puts 4 vertices and 6 indices ahead of those of the models.
    bool quad;
    std::vector<Model> models;
    Depth depth;
    // Expected on each model vertex; `{}` in a row means the origin. Quad vertices are compared
    // bytewise instead.
    Float3 worldPos;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SceneRow. It makes a failing parameter print as its name.
void PrintTo(const SceneRow& row, std::ostream* os) { *os << row.name; }

// Fixture meshes: distinct face counts so that a swapped or missing model
// shows in the sizes. Movement has two objects, numbered by its "o" lines.
const std::vector<int> kPendulumFaces = {2}, kClockFaces = {3}, kHourFaces = {1}, kMinuteFaces = {4},
                       kMovementFaces = {1, 2}, kCubeFaces = {2};

// The vertex counts and ids are written out by hand and must agree with the face constants above:
// kClockFaces = {3} gives 9 vertices and three ids.
std::vector<SceneRow> catalogue() {
    const char* pv = "shaders/post.vert";
    const char* aa = "shaders/antialias-post.frag";
    // Object ids count on from one model to the next within a scene, so the same mesh gets
    // different ids: the clock is 2 in intro, after the pendulum, but 1 in clockface, where it
    // comes first. Movement's faces {1, 2} give ids {1, 2, 2}.
    return {
        {"intro",
         intro,
         15.6f,
         {"shaders/intro.vert", "shaders/intro.frag", pv, "shaders/intro.post.frag"},
         introTextures,
         1,
         true,
         {{"media/pendulum.obj", 6, {1, 1}}, {"media/clock.obj", 9, {2, 2, 2}}},
         Depth::Disables,
         {}},
        {"weights",
         weights,
         10.0f,
         {"shaders/weights.vert", "shaders/weights.frag", pv, aa},
         weightsTextures,
         8,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"escapement",
         escapement,
         12.0f,
         {"shaders/escapement.vert", "shaders/escapement.frag", pv, aa},
         escapementTextures,
         8,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"raymarchedCogs",
         raymarchedCogs,
         22.5f,
         {"shaders/raymarchedCogs.vert", "shaders/raymarchedCogs.frag", pv, aa},
         nullptr,
         8,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"trippyCogs",
         trippyCogs,
         20.0f,
         {"shaders/trippyCogs.vert", "shaders/trippyCogs.frag", pv, aa},
         nullptr,
         8,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"movementScene",
         movementScene,
         63.0f,
         {"shaders/movementScene.vert", "shaders/movementScene.frag", pv, "shaders/movementScene.post.frag"},
         movementSceneTextures,
         1,
         false,
         {{"./media/movement.obj", 9, {1, 2, 2}}},
         Depth::Enables,
         {}},
        {"cuckoo",
         cuckoo,
         6.0f,
         {"shaders/cuckoo.vert", "shaders/cuckoo.frag", pv, aa},
         cuckooTextures,
         8,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"trees",
         trees,
         31.5f,
         {"shaders/trees.vert", "shaders/trees.frag", pv, aa},
         treesTextures,
         8,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"clockface",
         clockface,
         47.0f,
         {"shaders/clockface.vert", "shaders/clockface.frag", pv, aa},
         clockfaceTextures,
         8,
         false,
         {{"media/clock.obj", 9, {1, 1, 1}},
          {"media/pendulum.obj", 6, {2, 2}},
          {"media/hourhand.obj", 3, {3}},
          {"media/minutehand.obj", 12, {4, 4, 4, 4}}},
         Depth::Unchanged,
         {}},
        {"outro",
         outro,
         8.0f,
         {"shaders/outro.vert", "shaders/outro.frag", pv, "shaders/intro.post.frag"},
         outroTextures,
         1,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"scene1",
         scene1,
         142000.0f,
         {"scene1.vert", "scene1.frag", "post.vert", "antialias-post.frag"},
         scene1Textures,
         1,
         true,
         {},
         Depth::Unchanged,
         {}},
        {"scene3",
         scene3,
         142000.0f,
         {"scene3.vert", "scene3.frag", "post.vert", "antialias-post.frag"},
         scene3Textures,
         1,
         false,
         {{"media/cube.obj", 6, {1, 1}}},
         Depth::Unchanged,
         {1, 0, 0}},
    };
}

// A run directory where every file the catalogue names exists: each shader
// file holds a line naming itself, and the meshes are the fixtures above.
const std::string& fixtureRunDir() {
    // Built on the first call and then shared by all later ones, so tests must not alter the files
    // in it.
    static const std::string dir = [] {
        const std::string d = makeScratchDir();
        for (const SceneRow& row : catalogue()) {
            // Files used by several rows, such as shaders/post.vert, are simply written again with
            // the same text.
            for (const char* file : row.files) writeFile(d, file, std::string("// ") + file + "\n");
        }
        writeFile(d, "media/pendulum.obj", objText(kPendulumFaces));
        writeFile(d, "media/clock.obj", objText(kClockFaces));
        writeFile(d, "media/hourhand.obj", objText(kHourFaces));
        writeFile(d, "media/minutehand.obj", objText(kMinuteFaces));
        // The catalogue's "./media/movement.obj" resolves to this file too.
        writeFile(d, "media/movement.obj", objText(kMovementFaces));
        writeFile(d, "media/cube.obj", objText(kCubeFaces));
        return d;
    }();
    return dir;
}

class SceneTable : public testing::TestWithParam<SceneRow> {
  protected:
    // GL state outlives a test, and some factories switch the depth test.
    void SetUp() override { resetGlState(); }
};

TEST_P(SceneTable, FactoryFillsItsRow) {
    const SceneRow& row = GetParam();
    // The factories open relative paths, so the directory has to change before the factory runs.
    WorkingDirectory cwd(fixtureRunDir());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Scene scene = row.factory();
    // Both captures end before the first expectation, otherwise failure messages would land in the
    // captured text.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "") << "every file exists, so nothing is reported";
    EXPECT_EQ(err, "");

    EXPECT_EQ(scene.duration, row.duration);
    // As each file holds its own path, a match shows both that the right file was read and that
    // its text went into the right field.
    EXPECT_EQ(scene.vertexShader, std::string("// ") + row.files[0] + "\n");
    EXPECT_EQ(scene.fragmentShader, std::string("// ") + row.files[1] + "\n");
    EXPECT_EQ(scene.post_vert, std::string("// ") + row.files[2] + "\n");
    EXPECT_EQ(scene.post_frag, std::string("// ") + row.files[3] + "\n");
    EXPECT_EQ(scene.loadTextures, row.binder);
    EXPECT_EQ(scene.postPasses, row.passes);

    size_t expectedVertices = row.quad ? 4 : 0;
    size_t expectedIndices = row.quad ? 6 : 0;
    // Models add one index per vertex. For intro that makes 4 + 6 + 9 = 19 vertices and 6 + 6 + 9
    // = 21 indices.
    for (const Model& m : row.models) {
        expectedVertices += m.vertices;
        expectedIndices += m.vertices;
    }
    // Fatal on a mismatch, because the loops below index both arrays without further checks.
    ASSERT_EQ(scene.vertices.size(), expectedVertices);
    ASSERT_EQ(scene.indices.size(), expectedIndices);

    size_t base = 0;
    if (row.quad) {
        std::vector<Vertex> quad;
        std::vector<uint32_t> quadIndices;
        appendBackgroundQuad(quad, quadIndices);
        for (size_t i = 0; i < 4; ++i) {
            // Comparing bytes covers the whole Vertex, object id and world position included.
            EXPECT_EQ(0, std::memcmp(&scene.vertices[i], &quad[i], sizeof(Vertex))) << "quad vertex " << i;
        }
        EXPECT_EQ(std::vector<uint32_t>(scene.indices.begin(), scene.indices.begin() + 6), quadIndices);
        base = 4;
    }
    size_t index = row.quad ? 6 : 0;
    for (const Model& m : row.models) {
        SCOPED_TRACE(m.path);
        for (int v = 0; v < m.vertices; ++v) {
            const Vertex& vertex = scene.vertices[base + v];
            // Three consecutive vertices form a face: v = 5 belongs to face 1.
            EXPECT_EQ(vertex.objId, m.objIds[v / 3]);
            EXPECT_EQ(vertex.worldPos.x, row.worldPos.x);
            EXPECT_EQ(vertex.worldPos.y, row.worldPos.y);
            EXPECT_EQ(vertex.worldPos.z, row.worldPos.z);
            // Each model's indices count on from the vertices before it.
            EXPECT_EQ(scene.indices[index + v], base + v);
        }
        // In intro the pendulum starts at vertex 4 and index 6, so the clock starts at vertex 10
        // and index 12.
        base += m.vertices;
        index += m.vertices;
    }
}

// Each factory runs from both starting states: one that always disabled the test would look
// unchanged if it were only tried with the test already off.
TEST_P(SceneTable, FactoryChangesOnlyItsOwnDepthState) {
    const SceneRow& row = GetParam();
    WorkingDirectory cwd(fixtureRunDir());
    for (bool before : {false, true}) {
        if (before)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // Only the side effect on the GL state matters here, so the scene is dropped.
        row.factory();
        const bool after = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        switch (row.depth) {
            case Depth::Unchanged:
                EXPECT_EQ(after, before);
                break;
            case Depth::Disables:
                EXPECT_FALSE(after);
                break;
            case Depth::Enables:
                EXPECT_TRUE(after);
                break;
        }
    }
}

TEST_P(SceneTable, MissingFilesGiveEmptyTextsAndNoModels) {
    const SceneRow& row = GetParam();
    WorkingDirectory cwd(makeScratchDir());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Scene scene = row.factory();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    // The message has no newline, so the four failed shader reads print it back to back.
    std::string expectedOut;
    for (int i = 0; i < 4; ++i) expectedOut += "Unable to open file.";
    EXPECT_EQ(out, expectedOut);
    std::string expectedErr;
    // Paths appear as the factory spells them, in model order. A row without models expects an
    // empty stderr.
    for (const Model& m : row.models) expectedErr += std::string("cannot open ") + m.path + "\n";
    EXPECT_EQ(err, expectedErr);
    EXPECT_TRUE(scene.vertexShader.empty() && scene.fragmentShader.empty() && scene.post_vert.empty() &&
                scene.post_frag.empty());
    // A mesh that cannot be opened adds no vertices, which leaves just the quad where there is
    // one.
    EXPECT_EQ(scene.vertices.size(), row.quad ? 4u : 0u);
    EXPECT_EQ(scene.duration, row.duration) << "a scene with missing files still plays its whole length";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SceneTable, testing::ValuesIn(catalogue()),
                         [](const testing::TestParamInfo<SceneRow>& info) {
                             // The name becomes the last part of the test's full name, so row
                             // names must be unique and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
