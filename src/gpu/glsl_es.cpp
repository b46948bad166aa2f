// Desktop GLSL to GLSL ES 3.00 (see glsl_es.h). The text is walked once to
// learn its version and what it uses, and once more to rewrite it word by
// word; comments are copied untouched and line breaks are never added or
// removed, so a "#line 1" after the new preamble keeps every line number of
// the original.
#include "gpu/glsl_es.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What the walk meets, in order. Every character of the text lands in
// exactly one piece, so copying the pieces gives the text back.
struct Pieces {
    std::function<void(std::string_view)> comment;
    // A whole preprocessor line (without its line break) and its directive
    // name ("version", "define", ...).
    std::function<void(std::string_view line, std::string_view directive)> directive;
    std::function<void(std::string_view)> identifier;
    // Numbers, operators, white space, line breaks.
    std::function<void(std::string_view)> other;
};

// The end of a comment starting at i, or npos when there is none there.
size_t commentEnd(std::string_view text, size_t i) {
    if (i + 1 >= text.size() || text[i] != '/') return std::string_view::npos;
    if (text[i + 1] == '/') {
        const size_t feed = text.find('\n', i);
        return feed == std::string_view::npos ? text.size() : feed;
    }
    if (text[i + 1] == '*') {
        const size_t close = text.find("*/", i + 2);
        return close == std::string_view::npos ? text.size() : close + 2;
    }
    return std::string_view::npos;
}

void walk(std::string_view text, const Pieces& pieces) {
    size_t i = 0;
    bool lineStart = true;  // only blanks since the last line break
    while (i < text.size()) {
        const char c = text[i];
        const size_t afterComment = commentEnd(text, i);
        if (afterComment != std::string_view::npos) {
            pieces.comment(text.substr(i, afterComment - i));
            i = afterComment;
            continue;
        }
        if (lineStart && c == '#') {
            // A directive runs to the first line break that no backslash
            // continues.
            size_t end = i;
            while (end < text.size() && text[end] != '\n') {
                if (text[end] == '\\' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
                ++end;
            }
            const std::string_view line = text.substr(i, end - i);
            size_t k = 1;
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
            size_t nameEnd = k;
            while (nameEnd < line.size() && isIdentifierChar(line[nameEnd])) ++nameEnd;
            pieces.directive(line, line.substr(k, nameEnd - k));
            i = end;
            lineStart = false;
            continue;
        }
        if (isIdentifierStart(c)) {
            size_t end = i + 1;
            while (end < text.size() && isIdentifierChar(text[end])) ++end;
            pieces.identifier(text.substr(i, end - i));
            i = end;
            lineStart = false;
            continue;
        }
        if (isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(text[i + 1]))) {
            // A number with its suffix ("1.0f", "0x1Fu", "2e-3") is one
            // piece, so that no part of it is taken for a name.
            size_t end = i + 1;
            while (end < text.size()) {
                const char d = text[end];
                const bool exponentSign = (d == '+' || d == '-') && (text[end - 1] == 'e' || text[end - 1] == 'E') &&
                                          !(text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'));
                if (isIdentifierChar(d) || d == '.' || exponentSign) {
                    ++end;
                } else {
                    break;
                }
            }
            pieces.other(text.substr(i, end - i));
            i = end;
            lineStart = false;
            continue;
        }
        pieces.other(text.substr(i, 1));
        if (c == '\n') {
            lineStart = true;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            lineStart = false;
        }
        ++i;
    }
}

struct Survey {
    bool hasVersion = false;
    int version = 110;  // a shader without "#version" is GLSL 1.10
    bool es = false;
    bool hasExtension = false;
};

Survey survey(std::string_view text) {
    Survey s;
    Pieces pieces;
    pieces.comment = [](std::string_view) {};
    pieces.identifier = [](std::string_view) {};
    pieces.other = [](std::string_view) {};
    pieces.directive = [&](std::string_view line, std::string_view directive) {
        if (directive == "extension") s.hasExtension = true;
        if (directive != "version" || s.hasVersion) return;
        s.hasVersion = true;
        const size_t at = line.find("version") + 7;
        const std::string rest(line.substr(at));
        s.version = std::atoi(rest.c_str());
        s.es = rest.find("es") != std::string::npos;
    };
    walk(text, pieces);
    return s;
}

// Desktop texture lookups and their GLSL ES 3.00 names (which pick the
// sampler's dimension from the sampler's type).
const std::unordered_map<std::string_view, std::string_view> kLookups = {
    {"texture2D", "texture"},         {"texture2DLod", "textureLod"},
    {"texture2DProj", "textureProj"}, {"texture2DProjLod", "textureProjLod"},
    {"texture2DGrad", "textureGrad"}, {"texture2DGradARB", "textureGrad"},
    {"texture3D", "texture"},         {"texture3DLod", "textureLod"},
    {"texture3DProj", "textureProj"}, {"texture3DProjLod", "textureProjLod"},
    {"textureCube", "texture"},       {"textureCubeLod", "textureLod"},
    {"textureCubeGrad", "textureGrad"},
};

// The compatibility profile's matrices. Our program never loads a
// fixed-function matrix, so on the desktop they are always the identity.
const std::unordered_map<std::string_view, std::string_view> kFixedMatrices = {
    {"gl_ModelViewMatrix", "mat4(1.0)"},
    {"gl_ProjectionMatrix", "mat4(1.0)"},
    {"gl_ModelViewProjectionMatrix", "mat4(1.0)"},
    {"gl_ModelViewMatrixInverse", "mat4(1.0)"},
    {"gl_ProjectionMatrixInverse", "mat4(1.0)"},
    {"gl_ModelViewProjectionMatrixInverse", "mat4(1.0)"},
    {"gl_ModelViewMatrixTranspose", "mat4(1.0)"},
    {"gl_ProjectionMatrixTranspose", "mat4(1.0)"},
    {"gl_ModelViewProjectionMatrixTranspose", "mat4(1.0)"},
    {"gl_ModelViewMatrixInverseTranspose", "mat4(1.0)"},
    {"gl_ProjectionMatrixInverseTranspose", "mat4(1.0)"},
    {"gl_ModelViewProjectionMatrixInverseTranspose", "mat4(1.0)"},
    {"gl_NormalMatrix", "mat3(1.0)"},
};

// Names that a desktop shader of `version` may give its own variables and
// functions but that GLSL ES 3.00 keeps for itself (keywords, reserved
// words, built-in functions that cannot be redeclared there).
std::set<std::string_view> namesToRename(const Survey& s) {
    std::set<std::string_view> names = {
        "coherent", "restrict", "readonly", "writeonly", "resource", "atomic_uint", "patch", "sample",
        "subroutine",
    };
    if (s.version < 130) {
        names.insert({
            // Keywords and types that arrived with GLSL 1.30.
            "flat", "smooth", "noperspective", "layout", "uint", "uvec2", "uvec3", "uvec4", "case",
            "sampler2DArray", "sampler2DArrayShadow", "samplerCubeShadow", "isampler2D", "isampler3D",
            "isamplerCube", "isampler2DArray", "usampler2D", "usampler3D", "usamplerCube", "usampler2DArray",
            "common", "partition", "active", "superp", "filter", "image1D", "image2D", "image3D", "imageCube",
            "iimage1D", "iimage2D", "iimage3D", "iimageCube", "uimage1D", "uimage2D", "uimage3D", "uimageCube",
            "image1DArray", "image2DArray", "iimage1DArray", "iimage2DArray", "uimage1DArray", "uimage2DArray",
            "imageBuffer", "iimageBuffer", "uimageBuffer", "samplerBuffer", "isamplerBuffer", "usamplerBuffer",
            "sampler2DMS", "isampler2DMS", "usampler2DMS", "sampler2DMSArray", "isampler2DMSArray",
            "usampler2DMSArray",
            // Functions that GLSL 1.30 made built-in.
            "round", "roundEven", "trunc", "modf", "isnan", "isinf", "sinh", "cosh", "tanh", "asinh", "acosh",
            "atanh", "texture", "textureSize", "textureLod", "textureProj", "textureProjLod", "texelFetch",
            "textureOffset", "textureLodOffset", "textureProjOffset", "textureGrad", "textureGradOffset",
            "textureProjGrad", "textureProjGradOffset", "textureProjLodOffset", "texelFetchOffset",
        });
    }
    if (s.version < 140) names.insert("inverse");
    if (s.version < 150) names.insert("determinant");
    // An extension can make these built-in on the desktop; without one they
    // are the shader's own.
    if (!s.hasExtension) {
        if (s.version < 330) {
            names.insert({"floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat"});
        }
        names.insert({"packSnorm2x16", "unpackSnorm2x16", "packUnorm2x16", "unpackUnorm2x16", "packHalf2x16",
                      "unpackHalf2x16"});
    }
    return names;
}

const char* const kSamplerTypes[] = {
    "sampler2D",  "sampler3D",  "samplerCube",  "sampler2DShadow", "samplerCubeShadow",
    "sampler2DArray", "sampler2DArrayShadow", "isampler2D", "isampler3D", "isamplerCube",
    "isampler2DArray", "usampler2D", "usampler3D", "usamplerCube", "usampler2DArray",
};

// Built-in functions that take floating-point arguments only: an integer
// literal handed to one of them was converted implicitly on the desktop,
// which GLSL ES never does. (min, max, clamp, abs and sign are left out:
// they have integer versions, so a literal there needs the other
// argument's type.)
const std::set<std::string_view> kFloatOnlyFunctions = {
    "radians", "degrees", "sin",   "cos",   "tan",         "asin",    "acos",  "atan",     "sinh",   "cosh",
    "tanh",    "asinh",   "acosh", "atanh", "pow",         "exp",     "log",   "exp2",     "log2",   "sqrt",
    "inversesqrt", "floor", "trunc", "round", "roundEven", "ceil",    "fract", "mod",      "mix",    "step",
    "smoothstep",  "length", "distance", "dot", "cross",   "normalize", "faceforward", "reflect", "refract",
};

struct Token {
    enum Kind { Blank, Comment, Directive, Identifier, Number, Punctuation } kind;
    std::string_view text;
};

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> list;
    Pieces pieces;
    pieces.comment = [&](std::string_view piece) { list.push_back({Token::Comment, piece}); };
    pieces.directive = [&](std::string_view line, std::string_view) { list.push_back({Token::Directive, line}); };
    pieces.identifier = [&](std::string_view word) { list.push_back({Token::Identifier, word}); };
    pieces.other = [&](std::string_view piece) {
        const char c = piece[0];
        const Token::Kind kind = isDigit(c) || (c == '.' && piece.size() > 1) ? Token::Number
                                 : (c == ' ' || c == '\t' || c == '\r' || c == '\n') ? Token::Blank
                                                                                     : Token::Punctuation;
        list.push_back({kind, piece});
    };
    walk(text, pieces);
    return list;
}

// A literal of type int: digits only (decimal, octal) or hexadecimal, with
// no point, exponent or suffix.
bool isIntLiteral(std::string_view n) {
    if (n.size() > 2 && n[0] == '0' && (n[1] == 'x' || n[1] == 'X')) {
        for (size_t i = 2; i < n.size(); ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(n[i]))) return false;
        }
        return true;
    }
    for (char c : n) {
        if (!isDigit(c)) return false;
    }
    return !n.empty();
}

// The float literal with the int literal's value.
std::string asFloatLiteral(std::string_view n) {
    const bool plainDecimal = n.size() == 1 || (n[0] != '0' && isIntLiteral(n) && n.find_first_of("xX") == n.npos);
    return plainDecimal ? std::string(n) + ".0" : "float(" + std::string(n) + ")";
}

// Turns the integer literals that the desktop converted to float on its own
// into float literals, where that is certain without knowing the types of
// names: an argument that is just a literal (with its sign) in a call of a
// float-only built-in, and the initialiser of a declared float.
std::string promoteIntLiterals(const std::string& text) {
    const std::vector<Token> list = tokens(text);
    std::vector<std::string> replaced(list.size());
    std::vector<bool> isReplaced(list.size(), false);
    auto significant = [&](size_t i) {
        while (i < list.size() && (list[i].kind == Token::Blank || list[i].kind == Token::Comment)) ++i;
        return i;
    };
    auto is = [&](size_t i, std::string_view text) { return i < list.size() && list[i].text == text; };
    // The expression from `i` up to a ',' ';' or ')' at its own depth: if it
    // is one int literal with an optional sign, that literal is promoted.
    // Returns the index of the token that ends it.
    auto promoteExpression = [&](size_t i) {
        std::vector<size_t> parts;
        int depth = 0;
        for (; i < list.size(); ++i) {
            const Token& t = list[i];
            if (t.kind == Token::Blank || t.kind == Token::Comment) continue;
            if (t.kind == Token::Directive) return list.size();
            if (t.text == "(" || t.text == "[") ++depth;
            if (t.text == ")" || t.text == "]") {
                if (depth == 0) break;
                --depth;
            }
            if (depth == 0 && (t.text == "," || t.text == ";")) break;
            parts.push_back(i);
        }
        const bool signedLiteral = parts.size() == 2 && (is(parts[0], "-") || is(parts[0], "+"));
        if (parts.size() == 1 || signedLiteral) {
            const size_t n = parts.back();
            if (list[n].kind == Token::Number && isIntLiteral(list[n].text)) {
                replaced[n] = asFloatLiteral(list[n].text);
                isReplaced[n] = true;
            }
        }
        return i;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind != Token::Identifier) continue;
        if (kFloatOnlyFunctions.count(list[i].text) != 0) {
            size_t at = significant(i + 1);
            if (!is(at, "(")) continue;
            do {
                at = promoteExpression(at + 1);
            } while (is(at, ","));
        } else if (list[i].text == "float") {
            // float a = 1, b, c = -2;   (not float(...), a conversion)
            size_t at = significant(i + 1);
            while (at < list.size() && list[at].kind == Token::Identifier) {
                at = significant(at + 1);
                if (is(at, "=")) at = promoteExpression(at + 1);
                if (!is(at, ",")) break;
                at = significant(at + 1);
            }
        }
    }
    std::string out;
    out.reserve(text.size() + 64);
    for (size_t i = 0; i < list.size(); ++i) out += isReplaced[i] ? replaced[i] : std::string(list[i].text);
    return out;
}

}  // namespace

std::string translateToGlslEs(const std::string& text, ShaderStage stage) {
    const Survey s = survey(text);
    if (s.es) return text;
    const std::set<std::string_view> rename = namesToRename(s);
    const bool vertex = stage == ShaderStage::Vertex;

    std::string body;
    body.reserve(text.size() + text.size() / 16);
    bool usesFragColor = false;
    bool usesFragData = false;
    bool versionSeen = false;

    Pieces pieces;
    pieces.comment = [&](std::string_view piece) { body += piece; };
    pieces.other = [&](std::string_view piece) { body += piece; };
    pieces.identifier = [&](std::string_view word) {
        if (rename.count(word) != 0) {
            body += "orv_";
            body += word;
        } else if (word == "noperspective") {
            // GLSL ES interpolates every output with perspective.
        } else if (word == "attribute" && vertex) {
            body += "in";
        } else if (word == "varying") {
            body += vertex ? "out" : "in";
        } else if (word == "lowp" || word == "mediump") {
            // The desktop ignores precision qualifiers and computes in full.
            body += "highp";
        } else if (word == "gl_FragColor" && !vertex) {
            usesFragColor = true;
            body += "orv_FragColor";
        } else if (word == "gl_FragData" && !vertex) {
            usesFragData = true;
            body += "orv_FragData";
        } else if (const auto lookup = kLookups.find(word); lookup != kLookups.end()) {
            body += lookup->second;
        } else if (const auto matrix = kFixedMatrices.find(word); matrix != kFixedMatrices.end()) {
            body += matrix->second;
        } else {
            body += word;
        }
    };
    pieces.directive = [&](std::string_view line, std::string_view directive) {
        if ((directive == "version" && !versionSeen) || directive == "extension") {
            // Emptied, not removed, so the lines below keep their numbers.
            versionSeen = versionSeen || directive == "version";
            for (char c : line) {
                if (c == '\n') body += '\n';  // a continued directive's line breaks
            }
            return;
        }
        // Macros may hold any of the words above, so the line is rewritten
        // like code; "#" and the directive's own name are not. (`directive`
        // is a view into `line`.)
        const size_t nameEnd = static_cast<size_t>(directive.data() - line.data()) + directive.size();
        body += line.substr(0, nameEnd);
        walk(line.substr(nameEnd), pieces);
    };
    walk(text, pieces);

    body = promoteIntLiterals(body);

    std::string out = "#version 300 es\n";
    out += "precision highp float;\nprecision highp int;\n";
    for (const char* sampler : kSamplerTypes) {
        out += "precision highp ";
        out += sampler;
        out += ";\n";
    }
    if (usesFragColor) out += "out vec4 orv_FragColor;\n";
    if (usesFragData) out += "layout(location = 0) out vec4 orv_FragData[gl_MaxDrawBuffers];\n";
    out += "#line 1\n";
    out += body;
    return out;
}
