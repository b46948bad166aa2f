// The desktop-to-GLSL-ES rewrite that the browser build compiles every shader
// through: a table of small shaders, one per rewrite, each checked for what
// it must and must not contain and compiled by glslang as GLSL ES 3.00; and
// every shader file of the show translated and compiled the same way, each
// scene's pair of stages linked together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gpu/glsl_es.h"

namespace fs = std::filesystem;

namespace {

// Starts out as a failure: ok turns true just when the validator has run and exited with status
// zero, so a run that never started cannot pass. The log holds what the validator printed, or the
// reason it did not start, and the tests print it beside the translated shader.
struct Validation {
    bool ok = false;
    std::string log;
};

// glslangValidator picks the stage from the file extension, so a wrong one here would compile a
// vertex shader under fragment rules.
std::string stageExtension(ShaderStage stage) { return stage == ShaderStage::Vertex ? ".vert" : ".frag"; }

// Runs Debian's glslangValidator on the given texts (one file per stage,
// linked together when there are two). The file names carry the stage.
Validation validate(const std::vector<std::pair<std::string, ShaderStage>>& shaders) {
    // The process id keeps test processes that run side by side out of each other's files. Calls
    // within one process share the directory and must not overlap, since the call that ends first
    // removes it.
    const fs::path dir = fs::temp_directory_path() / ("orvalith-glsl-es-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string command = "glslangValidator";
    // Linking needs both stages. A lone shader is compiled without it, so a single stage is not
    // faulted for lacking its partner.
    if (shaders.size() > 1) command += " -l";
    for (size_t i = 0; i < shaders.size(); ++i) {
        // The index keeps names apart even for two shaders of one stage; a vertex and fragment
        // pair becomes shader0.vert and shader1.frag.
        const fs::path file = dir / ("shader" + std::to_string(i) + stageExtension(shaders[i].second));
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the validator opens it; a named stream still open at popen could
        // leave the text half written.
        std::ofstream(file) << shaders[i].first;
        command += " " + file.string();
    }
    // popen hands back standard output alone. Merging standard error puts the shell's own
    // complaint, such as a command not found, into the log too.
    command += " 2>&1";
    Validation result;
    FILE* pipe = popen(command.c_str(), "r");
    // With ok still false, a pipe that cannot be opened fails the calling test with this text as
    // its log.
    if (pipe == nullptr) {
        result.log = "cannot run glslangValidator";
        return result;
    }
    char buffer[4096];
    // The output is read to its end before pclose. A long error log would otherwise fill the pipe
    // and stall the validator while pclose waits for it.
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.log.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not a plain exit code. Zero means a normal exit with code 0; a
    // signal, a non-zero exit and pclose's own -1 all count as failure.
    result.ok = status == 0;
    // Removal waits until pclose has returned, because the validator reads these files while it
    // runs.
    fs::remove_all(dir);
    return result;
}

// Counts line feeds, not visible lines: "a\nb" gives 1. The tests compare two counts made the same
// way, so a last line without a line feed does not matter.
size_t countLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The translated text after the preamble ("#line 1" and what follows).
std::string bodyOf(const std::string& translated) {
    // Takes the first such directive as the border between what the translator adds and the
    // shader's own text. Without one the result is empty, which the rewrite test treats as a
    // failure before it looks for substrings.
    const size_t at = translated.find("#line 1\n");
    // Skips the eight characters of the directive with its line feed, so the body starts exactly
    // where the source's first line would.
    return at == std::string::npos ? std::string() : translated.substr(at + 8);
}

// One row of the rewrite table. The stage matters to the result as much as the text does: varying
// has to become out in a vertex shader and in in a fragment shader.
struct Case {
    const char* name;
    ShaderStage stage;
    const char* source;
    // Plain substrings, so spacing counts. A row that expects "in vec2 uv;" fails if the
    // translator changes the blanks between the words.
    std::vector<const char*> present;  // in the translated body
    // Substrings match inside longer words, so some entries carry a leading space: "tanh(" would
    // be found within orv_tanh(, while " tanh(" finds just a name left unprefixed.
    std::vector<const char*> absent;   // nowhere in the translated body
};

// Sources must be whole shaders with a main function, because the test also compiles them. Names
// must stay distinct after non-alphanumeric characters turn into underscores, since they become
// test names.
const Case kCases[] = {
    {"attributes and varyings of a 1.20 vertex shader", ShaderStage::Vertex,
     "#version 120\nattribute vec3 vPos;\nvarying vec2 uv;\n"
     "void main() { uv = vPos.xy; gl_Position = vec4(vPos, 1.0); }\n",
     {"in vec3 vPos;", "out vec2 uv;"},
     {"attribute", "varying"}},
    {"varyings of a 1.20 fragment shader and gl_FragColor", ShaderStage::Fragment,
     "#version 120\nvarying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n",
     {"in vec2 uv;", "orv_FragColor = vec4(uv"},
     {"varying", "gl_FragColor"}},
    {"gl_FragData becomes an output array", ShaderStage::Fragment,
     "#version 120\nvoid main() { gl_FragData[0] = vec4(1.0); }\n",
     {"orv_FragData[0] = vec4(1.0);"},
     {"gl_FragData"}},
    {"texture lookups of every dimension", ShaderStage::Fragment,
     "#version 120\nuniform sampler2D a;\nuniform samplerCube b;\nuniform sampler3D c;\nvarying vec2 uv;\n"
     "void main() {\n  gl_FragColor = texture2D(a, uv) + texture2DProj(a, vec3(uv, 1.0)) + textureCube(b, "
     "vec3(uv, 1.0))\n    + texture3D(c, vec3(uv, 0.5));\n}\n",
     {"texture(a, uv)", "textureProj(a, vec3(uv, 1.0))", "texture(b, vec3(uv, 1.0))", "texture(c, vec3(uv, 0.5))"},
     {"texture2D", "textureCube", "texture3D"}},
    {"explicit level of detail in a vertex shader", ShaderStage::Vertex,
     "#version 120\nuniform sampler2D h;\nattribute vec2 p;\n"
     "void main() { gl_Position = vec4(p, texture2DLod(h, p, 0.0).r, 1.0); }\n",
     {"textureLod(h, p, 0.0)"},
     {"texture2DLod"}},
    {"a 1.30 shader that already uses in, out and its own output", ShaderStage::Fragment,
     "#version 130\nin vec2 uv;\nflat in int id;\nout vec4 fragColor;\nuniform sampler2D t;\n"
     "void main() { fragColor = texelFetch(t, ivec2(uv), 0) + vec4(float(id)); }\n",
     {"in vec2 uv;", "flat in int id;", "out vec4 fragColor;", "texelFetch(t, ivec2(uv), 0)"},
     {"orv_FragColor"}},
    {"3.30 compatibility: bit patterns of integers in floats", ShaderStage::Vertex,
     "#version 330 compatibility\nin vec3 vPos;\nin float vObjId;\nflat out int objId;\n"
     "void main() { objId = floatBitsToInt(vObjId); gl_Position = vec4(vPos, 1.0); }\n",
     {"objId = floatBitsToInt(vObjId);"},
     {"orv_floatBitsToInt", "compatibility"}},
    {"comments keep every word", ShaderStage::Fragment,
     "#version 120\n// varying texture2D gl_FragColor mediump\n/* attribute\n   sample */\n"
     "void main() { gl_FragColor = vec4(1.0); }\n",
     {"// varying texture2D gl_FragColor mediump\n", "/* attribute\n   sample */"},
     {}},
    {"precision qualifiers computed in full as on the desktop", ShaderStage::Fragment,
     "#version 130\nprecision mediump float;\nin lowp vec2 uv;\nout vec4 c;\n"
     "void main() { mediump float k = uv.x; c = vec4(k); }\n",
     {"precision highp float;", "in highp vec2 uv;", "highp float k"},
     {"mediump", "lowp"}},
    {"extension lines dropped", ShaderStage::Fragment,
     "#version 130\n#extension GL_ARB_shader_bit_encoding : enable\nin float v;\nout vec4 c;\n"
     "void main() { c = vec4(float(floatBitsToInt(v))); }\n",
     {"floatBitsToInt(v)"},
     {"#extension"}},
    {"names GLSL ES reserves, in a 1.20 shader", ShaderStage::Fragment,
     "#version 120\nuniform sampler2D s;\nvarying vec2 uv;\n"
     "float tanh(float x) { float sample = exp(2.0 * x); return (sample - 1.0) / (sample + 1.0); }\n"
     "vec3 round(vec3 v) { return floor(v + 0.5); }\n"
     "void main() { vec4 texture = texture2D(s, uv); float flat = tanh(texture.r); int filter = 1;\n"
     "  gl_FragColor = vec4(round(texture.rgb), flat + float(filter)); }\n",
     {"float orv_tanh(float x)", "float orv_sample = exp", "vec3 orv_round(vec3 v)",
      "vec4 orv_texture = texture(s, uv);", "float orv_flat = orv_tanh(orv_texture.r)", "int orv_filter = 1"},
     {" tanh(", " sample "}},
    {"built-in functions of 1.30 kept in a 1.30 shader", ShaderStage::Fragment,
     "#version 130\nin float v;\nout vec4 c;\nvoid main() { c = vec4(tanh(v), round(v), trunc(v), 1.0); }\n",
     {"tanh(v), round(v), trunc(v)"},
     {"orv_"}},
    {"a matrix inverse of its own before GLSL 1.40", ShaderStage::Vertex,
     "#version 130\nin vec3 p;\nmat2 inverse(mat2 m) { return mat2(m[1][1], -m[0][1], -m[1][0], m[0][0]) / "
     "(m[0][0] * m[1][1] - m[0][1] * m[1][0]); }\n"
     "void main() { gl_Position = vec4(inverse(mat2(2.0)) * p.xy, p.z, 1.0); }\n",
     {"mat2 orv_inverse(mat2 m)", "orv_inverse(mat2(2.0))"},
     {" inverse("}},
    {"numbers keep their suffixes and exponents", ShaderStage::Fragment,
     "#version 130\nout vec4 c;\nvoid main() { uint u = 0x1Fu; float a = 2.0e-3 + 1.5f + .5E+2; "
     "c = vec4(a, float(u), 1e1, 1.0); }\n",
     {"0x1Fu", "2.0e-3 + 1.5f + .5E+2", "1e1"},
     {"orv_"}},
    {"macro bodies are rewritten like code", ShaderStage::Fragment,
     "#version 120\n#define SHADE(t, c) texture2D(t, c)\n#define OUT gl_FragColor\nuniform sampler2D s;\n"
     "varying vec2 uv;\nvoid main() { OUT = SHADE(s, uv); }\n",
     {"#define SHADE(t, c) texture(t, c)", "#define OUT orv_FragColor"},
     {"texture2D"}},
    {"fixed-function matrices are the identity our program leaves them at", ShaderStage::Vertex,
     "#version 120\nattribute vec4 p;\nattribute vec3 n;\nvarying vec3 m;\n"
     "void main() { m = gl_NormalMatrix * n; gl_Position = gl_ModelViewProjectionMatrix * p; }\n",
     {"m = mat3(1.0) * n;", "gl_Position = mat4(1.0) * p;"},
     {"gl_NormalMatrix", "gl_ModelViewProjectionMatrix"}},
    {"no version line: GLSL 1.10", ShaderStage::Fragment,
     "varying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n",
     {"in vec2 uv;", "orv_FragColor"},
     {"varying"}},
    {"integer literals of float-only built-ins become float literals", ShaderStage::Fragment,
     "#version 130\nin vec2 uv;\nout vec4 c;\n"
     "void main() { float k = pow(uv.x, 2) + smoothstep(0, -1, uv.y) + mod(uv.x, 010) + step(0x10, uv.y);\n"
     "  c = vec4(mix(uv.x, 1, 0), atan(1, uv.y), pow(uv.y, min(2.0, 3.0)), k); }\n",
     {"pow(uv.x, 2.0)", "smoothstep(0.0, -1.0, uv.y)", "mod(uv.x, float(010))", "step(float(0x10), uv.y)",
      "mix(uv.x, 1.0, 0.0)", "atan(1.0, uv.y)", "min(2.0, 3.0)"},
     {}},
    {"integer initialisers of floats become float literals", ShaderStage::Fragment,
     "#version 130\nout vec4 c;\nconst float a = 1, b = 2.5;\n"
     "float f(float x) { float y = -3, z; z = x; return y + z; }\n"
     "void main() { int i = 4; float w = float(i); c = vec4(a, b, f(w), 1); }\n",
     {"const float a = 1.0, b = 2.5;", "float y = -3.0, z;", "int i = 4;", "float w = float(i);",
      "vec4(a, b, f(w), 1)"},
     {}},
    {"integer arguments that may be meant as integers stay", ShaderStage::Fragment,
     "#version 130\nin float v;\nflat in int n;\nout vec4 c;\n"
     "void main() { int k = min(n, 3) + max(n, 0) + clamp(n, 0, 7) + abs(n - 2);\n"
     "  c = vec4(float(k), float(n) * 2.0, v, 1.0); }\n",
     {"min(n, 3)", "max(n, 0)", "clamp(n, 0, 7)", "abs(n - 2)"},
     {"3.0", "0.0", "7.0"}},
    {"noperspective has no meaning in GLSL ES", ShaderStage::Vertex,
     "#version 130\nin vec4 p;\nnoperspective out vec2 q;\nvoid main() { q = p.xy; gl_Position = p; }\n",
     {" out vec2 q;"},
     {"noperspective"}},
};

// Carries the table row and no state of its own; the name ties the test body to the table
// instantiated below.
class Rewrites : public ::testing::TestWithParam<Case> {};

// Cheap text checks come first and the compiler last, so a wrong rewrite is reported by the
// substring it lacks as well as by the compiler's log.
TEST_P(Rewrites, ProducesValidGlslEsWithTheRewrite) {
    const Case& c = GetParam();
    const std::string translated = translateToGlslEs(c.source, c.stage);
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test. GLSL ES 3.00 wants its version line first.
    ASSERT_EQ(translated.rfind("#version 300 es\n", 0), 0u) << translated;
    const std::string body = bodyOf(translated);
    ASSERT_FALSE(body.empty()) << translated;
    // A dropped line must leave its line feed behind. In the row with an #extension line, the
    // #version and #extension lines both go, yet the count has to stay the same or later errors
    // would point at the wrong line.
    EXPECT_EQ(countLines(body), countLines(c.source)) << "line numbers shift:\n" << translated;
    // Searches the body, not the whole text, so names and qualifiers the translator puts in front
    // can neither satisfy nor spoil a row.
    for (const char* text : c.present) EXPECT_NE(body.find(text), std::string::npos) << text << "\n" << translated;
    for (const char* text : c.absent) EXPECT_EQ(body.find(text), std::string::npos) << text << "\n" << translated;
    // The compiler gets the whole translated text, not the body, because the version line stands
    // in front of the body.
    const Validation v = validate({{translated, c.stage}});
    EXPECT_TRUE(v.ok) << v.log << "\n" << translated;
}

INSTANTIATE_TEST_SUITE_P(GlslEs, Rewrites, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Copied because the row is const and the characters are replaced in
                             // place. "no version line: GLSL 1.10" becomes
                             // "no_version_line__GLSL_1_10".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // The cast avoids undefined behaviour: isalnum accepts values of
                                 // unsigned char, and a plain char may be negative.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(GlslEs, CompilerErrorsNameTheOriginalLine) {
    // Line 6 of the desktop text calls a function that does not exist.
    const std::string source =
        "// header comment\n"
        "// more comment\n"
        "#version 130\n"
        "out vec4 c;\n"
        "void main() {\n"
        "    c = vec4(noSuchFunction(1.0));\n"
        "}\n";
    // The translator passes the unknown function through, so it is the compiler that fails here.
    // The two comment lines above #version check that numbering starts at the top of the text, not
    // at the version line.
    const Validation v = validate({{translateToGlslEs(source, ShaderStage::Fragment), ShaderStage::Fragment}});
    EXPECT_FALSE(v.ok);
    EXPECT_NE(v.log.find("0:6:"), std::string::npos) << v.log;
}

// Desktop GLSL lets a comment stand before #version. The translated text must open with the new
// version line all the same, and the old one must be gone.
TEST(GlslEs, VersionMustComeFirstAndOnlyOnce) {
    const std::string translated =
        translateToGlslEs("/* lead */\n#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n", ShaderStage::Fragment);
    EXPECT_EQ(translated.find("#version"), 0u);
    // Starting at position 1 steps over the directive just found at 0, so a hit would be a second
    // one.
    EXPECT_EQ(translated.find("#version", 1), std::string::npos) << translated;
}

// The comparison is exact: no preamble is added and mediump stays, although the same qualifier in
// a desktop shader is raised to highp.
TEST(GlslEs, TextAlreadyInGlslEsIsLeftAlone) {
    const std::string source = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    EXPECT_EQ(translateToGlslEs(source, ShaderStage::Fragment), source);
}

// These inputs stop inside a comment, a continued line, a directive or a number, or hold nothing.
// They are not complete shaders, so the check is that translation returns and still begins with
// the version line; nothing is compiled.
TEST(GlslEs, EndsOfTextInsideCommentsAndDirectivesAreSafe) {
    for (const char* source : {"#version 120\n/* never closed", "#version 120\n#define A \\", "#version", "/", "1e",
                               "0x", "#", ""}) {
        const std::string translated = translateToGlslEs(source, ShaderStage::Fragment);
        EXPECT_EQ(translated.rfind("#version 300 es\n", 0), 0u) << source;
    }
}

// Every shader file of the show, as it is on disk now.
std::vector<fs::path> shaderFiles() {
    std::vector<fs::path> files;
    for (const char* dir : {"shaders", "shaders/testscenes"}) {
        // The iterator does not descend into subdirectories, which is why the test scenes are
        // listed separately. It throws if a directory is missing.
        for (const auto& entry : fs::directory_iterator(fs::path(ORVALITH_SOURCE_DIR) / dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".vert" || ext == ".frag") files.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting makes the tests visit the files in the same order
    // wherever they run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    // Copies the raw buffer, so blanks and line feeds arrive unchanged and the line counts can be
    // compared. A file that cannot be opened gives an empty string.
    text << in.rdbuf();
    return text.str();
}

// Whatever is not .vert counts as a fragment shader, so callers must pass paths that shaderFiles
// has already filtered.
ShaderStage stageOf(const fs::path& path) {
    return path.extension() == ".vert" ? ShaderStage::Vertex : ShaderStage::Fragment;
}

TEST(GlslEsShow, EveryShaderFileCompilesAsGlslEs) {
    const std::vector<fs::path> files = shaderFiles();
    // Without a lower bound, an empty list would let the loop below pass having checked nothing.
    ASSERT_GE(files.size(), 20u) << "the show's shader files are missing";
    for (const fs::path& file : files) {
        // Adds the path to failures inside this turn of the loop, since the checks themselves do
        // not name the file.
        SCOPED_TRACE(file.string());
        const std::string source = readFile(file);
        const std::string translated = translateToGlslEs(source, stageOf(file));
        // glslang takes desktop GLSL too: only the ES version line makes
        // this a check of GLSL ES.
        ASSERT_EQ(translated.rfind("#version 300 es\n", 0), 0u);
        EXPECT_EQ(countLines(bodyOf(translated)), countLines(source));
        const Validation v = validate({{translated, stageOf(file)}});
        EXPECT_TRUE(v.ok) << v.log;
    }
}

TEST(GlslEsShow, EachScenesStagesLinkAsGlslEs) {
    // A scene pairs X.vert with X.frag; every post pass pairs post.vert with
    // a *post.frag.
    const std::vector<fs::path> files = shaderFiles();
    // Keyed by the fragment shader, because post.vert serves many of them; keyed by the vertex
    // shader, each post pass would overwrite the one before.
    std::map<fs::path, fs::path> pairs;
    fs::path postVert;
    for (const fs::path& file : files) {
        // Found in a pass of its own before pairing begins. In sorted order a name such as
        // "apost.frag" comes before "post.vert", so a single pass would pair it with an empty
        // path.
        if (file.filename() == "post.vert") postVert = file;
    }
    ASSERT_FALSE(postVert.empty());
    for (const fs::path& file : files) {
        if (file.extension() != ".frag") continue;
        const std::string stem = file.stem().string();
        // The length test guards the subtraction: for a three-letter stem, size minus 4 would wrap
        // and compare would throw. For a nine-letter stem such as "bloompost" the comparison
        // starts at 5.
        if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, "post") == 0) {
            pairs[file] = postVert;
        } else {
            fs::path vert = file;
            vert.replace_extension(".vert");
            // A fragment shader without a vertex shader of the same name has nothing to link with
            // and is left out here; the test above still compiles it alone.
            if (fs::exists(vert)) pairs[file] = vert;
        }
    }
    // Guards the pairing rules as well as the files: if renaming stopped stems from matching, the
    // loop would shrink without a failure.
    ASSERT_GE(pairs.size(), 13u);
    for (const auto& [frag, vert] : pairs) {
        SCOPED_TRACE(vert.string() + " + " + frag.string());
        // Two texts make validate link them. That shows mismatches neither stage reveals alone,
        // such as a fragment input whose type differs from the vertex output.
        const Validation v = validate({{translateToGlslEs(readFile(vert), ShaderStage::Vertex), ShaderStage::Vertex},
                                       {translateToGlslEs(readFile(frag), ShaderStage::Fragment), ShaderStage::Fragment}});
        EXPECT_TRUE(v.ok) << v.log;
    }
}

}  // namespace
