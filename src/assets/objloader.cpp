// The OBJ mesh loader: reads positions, texture coordinates, normals, "o"
// markers and position/texture/normal triangles, and appends every face as
// three Vertex records of its own with the face's tangent frame.
//
// The file is read in one go and cut into lines and words as views, so the
// only work per number is its conversion. Words are split at single spaces
// only (two spaces make an empty word); numbers are read the way strtof and
// strtol read them. A face whose indices fall outside what has been read so
// far is skipped and reported once per file: the loader never reads outside
// its lists, whatever the file holds.
#include "assets/objloader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <system_error>

namespace {

// White space as the C locale's isspace has it, which is what strtof and
// strtol skip before a number.
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C conversions stop at a NUL byte, so a word is only read up to one.
std::string_view upToNul(std::string_view word) {
    const void* nul = std::memchr(word.data(), '\0', word.size());
    if (nul == nullptr) return word;
    return word.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - word.data()));
}

// strtof on a NUL-terminated copy of the word: the reference for everything
// the fast path below leaves alone (hex floats, inf, nan, out-of-range values).
bool strtofWord(std::string_view word, float& value) {
    char small[128];
    std::string large;
    const char* text = small;
    if (word.size() < sizeof small) {
        std::memcpy(small, word.data(), word.size());
        small[word.size()] = '\0';
    } else {
        large.assign(word);
        text = large.c_str();
    }
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text) return false;
    value = v;
    return true;
}

// Reads the longest prefix of `word` that strtof would read. False when no
// number can be formed. Plain decimals (the whole of a real mesh file) go
// through from_chars, which rounds correctly just as strtof does; anything
// else, and any value that does not fit a float, is left to strtof itself.
bool convertFloat(std::string_view word, float& value) {
    word = upToNul(word);
    size_t i = 0;
    while (i < word.size() && isCSpace(word[i])) ++i;
    const char* p = word.data() + i;
    const char* const end = word.data() + word.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const bool hexPrefix = p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (p != end && (isDigit(*p) || *p == '.') && !hexPrefix) {
        float v = 0.0f;
        const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc()) {
            value = negative ? -v : v;
            return true;
        }
    }
    return strtofWord(word.substr(i), value);
}

// Reads a base-10 integer the way strtol does (white space, sign, digits, the
// rest ignored). Values beyond 32 bits saturate to the int32 limits, which no
// face index can reach.
bool convertInt(std::string_view word, int32_t& value) {
    word = upToNul(word);
    size_t i = 0;
    while (i < word.size() && isCSpace(word[i])) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    const size_t firstDigit = i;
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; i < word.size() && isDigit(word[i]); ++i) {
        if (magnitude <= limit) magnitude = magnitude * 10 + (word[i] - '0');
    }
    if (i == firstDigit) return false;
    if (magnitude > limit) magnitude = limit;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

Float3 operator-(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Float2 operator-(const Float2& a, const Float2& b) { return {a.x - b.x, a.y - b.y}; }
Float3 operator*(const Float3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// The face's tangent frame from its corners; the caller has checked the
// indices. The reciprocal has no guard on purpose: degenerate texture
// coordinates give non-finite components, which the shaders tolerate.
std::pair<Float3, Float3> faceTangents(const Float3& p0, const Float3& p1, const Float3& p2,
                                       const Float2& t0, const Float2& t1, const Float2& t2) {
    const Float3 deltaPos1 = p1 - p0;
    const Float3 deltaPos2 = p2 - p0;
    const Float2 deltaUv1 = t1 - t0;
    const Float2 deltaUv2 = t2 - t0;
    const float r = 1.0f / (deltaUv1.x * deltaUv2.y - deltaUv1.y * deltaUv2.x);
    const Float3 tangent = (deltaPos1 * deltaUv2.y - deltaPos2 * deltaUv1.y) * r;
    const Float3 bitangent = (deltaPos2 * deltaUv1.x - deltaPos1 * deltaUv2.x) * r;
    return {tangent, bitangent};
}

// 1-based index into a list of `count` elements.
bool inRange(uint32_t index, size_t count) { return index >= 1 && index <= count; }

struct ObjReader {
    ObjReader(std::string_view name_, std::vector<Vertex>& vertices_,
              std::vector<uint32_t>& indices_, Float3 worldPos_, int32_t objId_)
        : name(name_), vertices(vertices_), indices(indices_), worldPos(worldPos_), objId(objId_) {}

    std::string_view name;
    std::vector<Vertex>& vertices;
    std::vector<uint32_t>& indices;
    Float3 worldPos;
    int32_t objId;

    std::vector<Float3> temp_vertices;
    std::vector<Float2> temp_uvs;
    std::vector<Float3> temp_normals;
    int32_t objectCounter = 0;
    std::string faceLine;  // reused, so faces cost no allocation once it has grown
    size_t lineNumber = 0;
    size_t skippedFaces = 0;
    size_t firstSkippedLine = 0;

    Float3 readFloat3(std::string_view& line) {
        Float3 v;
        v.x = parseFloat(line);
        v.y = parseFloat(line);
        v.z = parseFloat(line);
        return v;
    }

    void readFace(std::string_view rest) {
        faceLine.assign(rest.data(), rest.size());
        std::replace(faceLine.begin(), faceLine.end(), '/', ' ');
        std::string_view line = faceLine;
        uint32_t vertexIndex[3], uvIndex[3], normalIndex[3];
        for (int i = 0; i < 3; ++i) {
            vertexIndex[i] = static_cast<uint32_t>(parseInt(line));
            uvIndex[i] = static_cast<uint32_t>(parseInt(line));
            normalIndex[i] = static_cast<uint32_t>(parseInt(line));
        }
        for (int i = 0; i < 3; ++i) {
            if (!inRange(vertexIndex[i], temp_vertices.size()) ||
                !inRange(uvIndex[i], temp_uvs.size()) ||
                !inRange(normalIndex[i], temp_normals.size())) {
                if (skippedFaces++ == 0) firstSkippedLine = lineNumber;
                return;
            }
        }

        const size_t base = vertices.size();
        const Float3* p[3];
        const Float2* t[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = &temp_vertices[vertexIndex[i] - 1];
            t[i] = &temp_uvs[uvIndex[i] - 1];
        }
        const std::pair<Float3, Float3> tangents = faceTangents(*p[0], *p[1], *p[2], *t[0], *t[1], *t[2]);
        const int32_t id = objId == -1 ? objectCounter : objId;
        for (int i = 0; i < 3; ++i) {
            Vertex v;
            v.pos = *p[i];
            v.tex = Float2{t[i]->x, 1.0f - t[i]->y};
            v.worldPos = worldPos;
            v.nor = temp_normals[normalIndex[i] - 1];
            v.tan = tangents.first;
            v.bitan = tangents.second;
            v.objId = id;
            vertices.push_back(v);
        }
        for (uint32_t i = 0; i < 3; ++i) indices.push_back(static_cast<uint32_t>(base) + i);
    }

    void readLine(std::string_view line) {
        const std::string_view header = nextWord(line);
        if (header == "o") {
            // Wraps instead of overflowing; two billion objects are not a mesh.
            objectCounter = static_cast<int32_t>(static_cast<uint32_t>(objectCounter) + 1u);
        } else if (header == "v") {
            temp_vertices.push_back(readFloat3(line));
        } else if (header == "vt") {
            Float2 uv;
            uv.x = parseFloat(line);
            uv.y = parseFloat(line);
            temp_uvs.push_back(uv);
        } else if (header == "vn") {
            temp_normals.push_back(readFloat3(line));
        } else if (header == "f") {
            readFace(line);
        }
    }

    void readAll(std::string_view text) {
        // Every piece between line feeds is a line, the one after the last
        // line feed included (empty when the file ends with one).
        size_t start = 0;
        for (;;) {
            ++lineNumber;
            const size_t feed = text.find('\n', start);
            const bool last = feed == std::string_view::npos;
            std::string_view line = text.substr(start, (last ? text.size() : feed) - start);
            if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
            readLine(line);
            if (last) break;
            start = feed + 1;
        }
        if (skippedFaces > 0) {
            std::cerr << name << ':' << firstSkippedLine << ": face index out of range; "
                      << skippedFaces << (skippedFaces == 1 ? " face" : " faces") << " skipped\n";
        }
    }
};

// Reads the whole file. False when it cannot be opened or read (a directory
// opens but cannot be read).
bool readWholeFile(const std::string& path, std::string& content) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    size_t used = 0;
    content.resize(1 << 16);
    for (;;) {
        if (used == content.size()) content.resize(content.size() * 2);
        const size_t n = std::fread(&content[used], 1, content.size() - used, file);
        used += n;
        if (n == 0) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    content.resize(used);
    return !failed;
}

}  // namespace

std::string_view nextWord(std::string_view& line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return line;
    const std::string_view word = line.substr(0, space);
    line.remove_prefix(space + 1);
    return word;
}

float parseFloat(std::string_view& line) {
    const std::string_view num = nextWord(line);
    float value = 0.0f;
    if (convertFloat(num, value)) return value;
    std::cerr << "Invalid OBJ file. Parsing to float failed: " << line << "\n";
    return 0.0f;
}

int32_t parseInt(std::string_view& line) {
    const std::string_view num = nextWord(line);
    int32_t value = 0;
    if (convertInt(num, value)) return value;
    std::cerr << "Invalid OBJ file. Parsing to int failed: " << line << "\n";
    return 0;
}

std::pair<Float3, Float3> computeTangents(const std::vector<Float3>& temp_vertices,
                                          const uint32_t vertexIndex[3],
                                          const std::vector<Float2>& temp_uvs,
                                          const uint32_t uvIndex[3]) {
    for (int k = 0; k < 3; ++k) {
        if (!inRange(vertexIndex[k], temp_vertices.size()) || !inRange(uvIndex[k], temp_uvs.size())) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            return {Float3{nan, nan, nan}, Float3{nan, nan, nan}};
        }
    }
    return faceTangents(temp_vertices[vertexIndex[0] - 1], temp_vertices[vertexIndex[1] - 1],
                        temp_vertices[vertexIndex[2] - 1], temp_uvs[uvIndex[0] - 1],
                        temp_uvs[uvIndex[1] - 1], temp_uvs[uvIndex[2] - 1]);
}

void loadObjText(std::string_view text, std::string_view name, std::vector<Vertex>& vertices,
                 std::vector<uint32_t>& indices, Float3 worldPos, int32_t objId) {
    ObjReader reader(name, vertices, indices, worldPos, objId);
    reader.readAll(text);
}

void loadObj(const std::string& path, std::vector<Vertex>& vertices,
             std::vector<uint32_t>& indices, Float3 worldPos, int32_t objId) {
    std::string content;
    if (!readWholeFile(path, content)) {
        std::cerr << "cannot open " << path << "\n";
        return;
    }
    loadObjText(content, path, vertices, indices, worldPos, objId);
}

void loadObj(const std::string& path, std::vector<Vertex>& vertices,
             std::vector<uint32_t>& indices, int32_t objId) {
    loadObj(path, vertices, indices, Float3{0.0f, 0.0f, 0.0f}, objId);
}
