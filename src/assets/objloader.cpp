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
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <exception>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define ORVALITH_HAVE_MMAN 1
#else
#define ORVALITH_HAVE_MMAN 0
#endif

#include "assets/fileobserver.h"

namespace {

// White space as the C locale's isspace has it, which is what strtof and
// strtol skip before a number.
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

// Powers of ten that a float holds exactly (5^10 still fits 24 bits).
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Reads the longest prefix of `word` that strtof would read. False when no
// number can be formed. Decimals go through from_chars, which rounds
// correctly just as strtof does; anything else (hex, inf, nan) and any value
// that does not fit a float is left to strtof itself.
// A NUL byte ends the number as it ends strtof's string: it is neither white
// space, sign nor digit, and the copy for strtof stops there.
bool convertFloat(std::string_view word, float& value) {
    size_t i = 0;
    while (i < word.size() && isCSpace(word[i])) ++i;
    const char* p = word.data() + i;
    const char* const end = word.data() + word.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
#ifdef __EMSCRIPTEN__
    // Emscripten's C++ library has no from_chars for floats: the browser
    // build goes to strtof, the reference, which gives the same values.
    (void)negative;
    (void)end;
#else
    const bool hexPrefix = p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (p != end && (isDigit(*p) || *p == '.') && !hexPrefix) {
        float v = 0.0f;
        const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc()) {
            value = negative ? -v : v;
            return true;
        }
    }
#endif
    return strtofWord(word.substr(i), value);
}

// Reads a base-10 integer the way strtol does (white space, sign, digits, the
// rest ignored; a NUL byte ends it). Values beyond 32 bits saturate to the
// int32 limits, which no face index can reach.
bool convertInt(std::string_view word, int32_t& value) {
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

// A face line is read as if every '/' in it were a space, so its words end
// at either; the line itself is left alone.
std::string_view nextFaceWord(std::string_view& line) {
    const size_t n = line.size();
    const char* const text = line.data();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == ' ' || text[i] == '/') {
            const std::string_view word(text, i);
            line.remove_prefix(i + 1);
            return word;
        }
    }
    return line;
}

// parseInt on a face line; the message shows the rest of the line with its
// slashes as spaces, the way the face is read.
int32_t faceIntInFull(std::string_view& line) {
    const std::string_view num = nextFaceWord(line);
    int32_t value = 0;
    if (convertInt(num, value)) return value;
    std::string rest(line);
    std::replace(rest.begin(), rest.end(), '/', ' ');
    std::cerr << "Invalid OBJ file. Parsing to int failed: " << rest << "\n";
    return 0;
}

// The common face word, up to nine digits and then a separator or the end
// of the line, is read in the same pass that finds its end.
int32_t faceInt(std::string_view& line) {
    const char* const start = line.data();
    const char* const end = start + line.size();
    const char* const limit = line.size() > 9 ? start + 9 : end;
    const char* p = start;
    uint32_t value = 0;
    for (; p != limit && isDigit(*p); ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (p != start) {
        if (p == end) return static_cast<int32_t>(value);  // the last word stays
        if (*p == ' ' || *p == '/') {
            line.remove_prefix(static_cast<size_t>(p - start) + 1);
            return static_cast<int32_t>(value);
        }
    }
    return faceIntInFull(line);
}

// A large vertex list is written once, front to back, right after it has
// been reserved. Backed by huge pages it takes a fraction of the page faults,
// which are otherwise a good part of the time a large mesh takes to load.
// Only advice: where the system has no such pages nothing changes.
void adviseHugePages(const void* begin, const void* end) {
#if ORVALITH_HAVE_MMAN && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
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

    void readFace(std::string_view line) {
        uint32_t vertexIndex[3], uvIndex[3], normalIndex[3];
        for (int i = 0; i < 3; ++i) {
            vertexIndex[i] = static_cast<uint32_t>(faceInt(line));
            uvIndex[i] = static_cast<uint32_t>(faceInt(line));
            normalIndex[i] = static_cast<uint32_t>(faceInt(line));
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

    // Sizes the lists from the first bytes of every line, so that large
    // meshes are not copied over and over as the lists grow. Only a hint:
    // a count that is too high wastes address space, never correctness.
    void reserveFor(std::string_view text) {
        size_t positions = 0, uvs = 0, normals = 0, faces = 0;
        const char* p = text.data();
        const char* const end = p + text.size();
        while (end - p >= 2) {
            if (p[0] == 'v') {
                positions += p[1] == ' ';
                uvs += p[1] == 't';
                normals += p[1] == 'n';
            } else if (p[0] == 'f') {
                faces += p[1] == ' ';
            }
            const void* feed = std::memchr(p, '\n', static_cast<size_t>(end - p));
            if (feed == nullptr) break;
            p = static_cast<const char*>(feed) + 1;
        }
        // A face line that can hold nine indices has at least 18 bytes.
        faces = std::min(faces, text.size() / 18);
        try {
            temp_vertices.reserve(positions);
            temp_uvs.reserve(uvs);
            temp_normals.reserve(normals);
            vertices.reserve(vertices.size() + 3 * faces);
            adviseHugePages(vertices.data() + vertices.size(), vertices.data() + vertices.capacity());
            indices.reserve(indices.size() + 3 * faces);
        } catch (const std::exception&) {
            // The lists then grow as they go, as far as memory allows.
        }
    }

    void readAll(std::string_view text) {
        reserveFor(text);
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

// A file's bytes, read in one go: mapped when the platform can map it,
// otherwise copied into memory of our own.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    void* mapped = nullptr;

    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
#if ORVALITH_HAVE_MMAN
        if (mapped != nullptr) munmap(mapped, size);
#endif
    }
    std::string_view text() const {
        return {mapped != nullptr ? static_cast<const char*>(mapped) : data.get(), size};
    }
};

// Maps a non-empty regular file. Its pages come straight from the page cache,
// without the copy and the fresh buffer a read needs, which is a good part of
// the time a large mesh takes. False for anything else (a pipe, a directory,
// an empty or missing file), which then goes the reading way. Our meshes are
// not rewritten while the show runs; a file cut short under a mapping would
// fault, which is why nothing else here maps files.
bool mapWholeFile(const std::string& path, FileBytes& bytes) {
#if ORVALITH_HAVE_MMAN
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    void* mapped = MAP_FAILED;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;
#endif
        mapped = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, flags, fd, 0);
    }
    close(fd);
    if (mapped == MAP_FAILED) return false;
    bytes.mapped = mapped;
    bytes.size = static_cast<size_t>(status.st_size);
    return true;
#else
    (void)path;
    (void)bytes;
    return false;
#endif
}

// Reads the whole file. False when it cannot be opened or read (a directory
// opens but cannot be read). The size on disk is only a hint, so a file that
// changes while it is read is still read to its end.
bool readWholeFile(const std::string& path, FileBytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::error_code error;
    const uintmax_t hint = std::filesystem::file_size(path, error);
    size_t capacity = error || hint > (uintmax_t{1} << 40) ? size_t{1} << 16 : static_cast<size_t>(hint) + 1;
    // Not a vector: growing it would clear every byte before fread fills it.
    bytes.data.reset(new char[capacity]);
    for (;;) {
        if (bytes.size == capacity) {
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(larger);
            capacity *= 2;
        }
        const size_t n = std::fread(bytes.data.get() + bytes.size, 1, capacity - bytes.size, file);
        bytes.size += n;
        if (n == 0) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

}  // namespace

std::string_view nextWord(std::string_view& line) {
    // Words are a few bytes long: a plain loop beats a call to memchr.
    const size_t n = line.size();
    const char* const text = line.data();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == ' ') {
            const std::string_view word(text, i);
            line.remove_prefix(i + 1);
            return word;
        }
    }
    return line;
}

float parseFloat(std::string_view& line) {
    // The common case of a mesh file, a plain decimal of at most nine digits
    // ending at a space or at the end of the line, is read in the pass that
    // finds the end of its word. When the digits fit 24 bits, they and the
    // power of ten are exact floats, so one correctly rounded division gives
    // exactly what strtof gives (Clinger's fast path).
    const char* const start = line.data();
    const char* const end = start + line.size();
    const char* p = start;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    uint32_t mantissa = 0;
    int digits = 0;
    int fractionDigits = -1;  // -1 until the decimal point
    for (; p != end; ++p) {
        const char c = *p;
        if (isDigit(c)) {
            mantissa = mantissa * 10 + static_cast<uint32_t>(c - '0');  // wraps only past 9 digits
            ++digits;
            fractionDigits += fractionDigits >= 0;
        } else if (c == '.' && fractionDigits < 0) {
            fractionDigits = 0;
        } else {
            break;
        }
    }
    if (digits > 0 && digits <= 9 && mantissa <= (uint32_t{1} << 24) && (p == end || *p == ' ')) {
        const float v = static_cast<float>(mantissa) / kExactPowersOfTen[fractionDigits < 0 ? 0 : fractionDigits];
        if (p != end) line.remove_prefix(static_cast<size_t>(p - start) + 1);
        return negative ? -v : v;
    }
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
    reportFileOpen(AssetKind::Mesh, path);
    FileBytes bytes;
    if (!mapWholeFile(path, bytes) && !readWholeFile(path, bytes)) {
        std::cerr << "cannot open " << path << "\n";
        return;
    }
    loadObjText(bytes.text(), path, vertices, indices, worldPos, objId);
}

void loadObj(const std::string& path, std::vector<Vertex>& vertices,
             std::vector<uint32_t>& indices, int32_t objId) {
    loadObj(path, vertices, indices, Float3{0.0f, 0.0f, 0.0f}, objId);
}
