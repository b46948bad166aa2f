// The editor's stage (see stage.h).
#include "stage.h"

#include <unistd.h>

#include <algorithm>

namespace {

constexpr int windowState = -1;
constexpr int testSceneState = -2;

// setUpScene takes a factory; the editor hands it a scene already read from
// disk (and checked, or kept as the last good one) through this slot.
Scene preparedScene;
Scene takePreparedScene() { return std::move(preparedScene); }

// Whether a saved state can stand under the one of scene `key`.
bool leadsTo(int saved, int key) { return saved == windowState || (key >= 0 && saved >= 0 && saved <= key); }

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.c_str());
}

bool compiled(GLuint shader) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE;
}

// setUpScene's link check deletes a program that failed, so a program that
// is gone did not link. The name is only trusted while no later object of
// the set-up took it over (shaders and programs share one name space).
bool linked(GLuint program, const PostChain& post) {
    if (program == post.program || program == post.vertShader || program == post.fragShader) return false;
    if (!glIsProgram(program)) return false;
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

// The link log of a pair whose program is gone: linked once more on a
// program of our own, only when something is wrong.
std::string linkLog(GLuint vertex, GLuint fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    return std::string(log.c_str());
}

void checkPair(GLuint vertex, GLuint fragment, bool pairLinked, const std::string& vertexFile,
               const std::string& fragmentFile, std::vector<ShaderProblem>& problems) {
    bool ok = true;
    for (const auto& shader :
         {std::make_pair(vertex, &vertexFile), std::make_pair(fragment, &fragmentFile)}) {
        if (compiled(shader.first)) continue;
        ok = false;
        const bool readable = access(shader.second->c_str(), R_OK) == 0;
        problems.push_back(
            {*shader.second, readable ? "does not compile" : "cannot be read", shaderLog(shader.first)});
    }
    if (ok && !pairLinked)
        problems.push_back({vertexFile + " and " + fragmentFile, "do not link", linkLog(vertex, fragment)});
}

}  // namespace

void Stage::observe(AssetKind kind, const std::string& path, void* self) {
    static_cast<Stage*>(self)->opened_.push_back({kind, path});
}

void Stage::pushState(int key) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    saved_.push_back(key);
}

void Stage::popState() {
    glPopClientAttrib();
    glPopAttrib();
    saved_.pop_back();
}

// The state saved on top, made current again and kept.
void Stage::restoreTop() {
    const int key = saved_.back();
    popState();
    pushState(key);
}

void Stage::begin(const ScreenConfig& screen) {
    screen_ = screen;
    saved_.clear();
    pushState(windowState);
}

Scene Stage::prepare(const StageScene& scene) {
    const int key = scene.position >= 0 ? scene.position : testSceneState;
    while (!leadsTo(saved_.back(), key)) popState();
    restoreTop();
    // Factories not yet replayed on the way to this scene, for their state.
    if (key >= 0)
        for (int i = saved_.back() + 1; i < key; ++i) {
            scenes[i].factory();
            pushState(i);
        }
    // The scene's own factory, watched. Its state changes are the same each
    // time it runs, so calling it on top of its saved state changes nothing.
    setFileObserver(&Stage::observe, this);
    Scene fresh = scene.entry->factory();
    setFileObserver(nullptr, nullptr);
    if (saved_.back() != key) pushState(key);
    return fresh;
}

void Stage::setUp(const Scene& scene) {
    preparedScene = scene;
    setFileObserver(&Stage::observe, this);
    run_ = setUpScene(takePreparedScene, scene_.cameraNumber, screen_);
    setFileObserver(nullptr, nullptr);
    running_ = true;
}

void Stage::tearDown() {
    if (!running_) return;
    tearDownScene(run_);
    running_ = false;
    // As in a fresh window: no program in use, the window's framebuffer
    // bound. Popping a saved state also sets the draw buffer of whatever
    // framebuffer is bound, which must be the window's.
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<ShaderProblem> Stage::check() const {
    std::vector<ShaderProblem> problems;
    checkPair(run_.program.vertexShader, run_.program.fragmentShader, linked(run_.program.program, run_.post),
              shaderFiles_[0], shaderFiles_[1], problems);
    checkPair(run_.post.vertShader, run_.post.fragShader, linked(run_.post.program, PostChain()),
              shaderFiles_[2], shaderFiles_[3], problems);
    return problems;
}

StageReport Stage::build(const StageScene& scene, bool fallBack) {
    tearDown();
    if (!fallBack) hasLastGood_ = false;
    scene_ = scene;
    opened_.clear();
    Scene fresh = prepare(scene);
    // Every factory reads its four shader texts first, in this order.
    int texts = 0;
    for (const auto& o : opened_)
        if (o.first == AssetKind::Text && texts < 4) shaderFiles_[texts++] = o.second;
    for (int i = texts; i < 4; ++i) shaderFiles_[i] = "(shader " + std::to_string(i + 1) + ")";

    setUp(fresh);
    StageReport report;
    report.problems = check();
    if (report.problems.empty()) {
        lastGood_ = std::move(fresh);
        hasLastGood_ = true;
    } else if (fallBack && hasLastGood_) {
        tearDown();
        restoreTop();
        setUp(lastGood_);
        report.fellBack = true;
    }
    broken_ = !report.problems.empty();
    files_.clear();
    for (const auto& o : opened_)
        if (std::find(files_.begin(), files_.end(), o.second) == files_.end()) files_.push_back(o.second);
    return report;
}

StageReport Stage::enter(const StageScene& scene) { return build(scene, false); }

StageReport Stage::reload() { return build(scene_, true); }

void Stage::draw(float time, int width, int height) const {
    if (running_) drawSceneFrame(run_, time, width, height);
}

void Stage::end() {
    tearDown();
    hasLastGood_ = false;
    lastGood_ = Scene();
    while (saved_.size() > 1) popState();
    if (!saved_.empty()) popState();
}
