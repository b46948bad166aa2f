// OBJ text output. Numbers go through one integer rounding (x * 1e5), the same
// one the generator's checks use, so what is checked is what is written.
#include "objwrite.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace meshgen {

namespace {

// Turns a mesh into OBJ text, with each number scaled to a whole count of 1e-5 steps and then
// printed digit by digit. Corners are looked up in three pools, for positions, texture coordinates
// and normals, which hand back an index and append a line when a value is new. The pools last for
// the whole text, so a later object can refer to values written under an earlier one.
void appendFixed(std::string& out, long long q) {
    if (q < 0) {
        out += '-';
        q = -q;
    }
    long long whole = q / 100000, frac = q % 100000;
    out += std::to_string(whole);
    if (frac == 0) return;
    char digits[6];
    // Filled from the right so that leading zeros survive: -250000 gives a minus, whole 2 and
    // digits 50000, cut to -2.5, while a frac of 5 gives 00005. The early return ensures a nonzero
    // digit here, which is what stops the trimming below.
    for (int i = 4; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    int len = 5;
    while (digits[len - 1] == '0') --len;
    out += '.';
    out.append(digits, static_cast<size_t>(len));
}

struct Key {
    long long a, b, c;
    bool operator==(const Key& o) const { return a == o.a && b == o.b && c == o.c; }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        return static_cast<size_t>(k.a * 73856093LL ^ k.b * 19349663LL ^ k.c * 83492791LL);
    }
};

// Rounding comes before the sign is looked at, so -0.000001 becomes 0 and prints without a minus.
long long q(double x) { return std::llround(x * 1e5); }

// Indices are handed out in order of first use, so the output only depends
// on the mesh, never on hashing.
struct Pool {
    std::unordered_map<Key, size_t, KeyHash> index;
    size_t count = 0;
    size_t get(const Key& k, const char* tag, int dims, std::string& lines) {
        auto it = index.find(k);
        if (it != index.end()) return it->second;
        index.emplace(k, ++count);
        lines += tag;
        const long long vals[3] = {k.a, k.b, k.c};
        for (int d = 0; d < dims; ++d) {
            lines += ' ';
            appendFixed(lines, vals[d]);
        }
        lines += '\n';
        return count;
    }
};

}  // namespace

std::string formatNumber(double x) {
    std::string s;
    long long v = q(x);
    appendFixed(s, v);
    return s;
}

std::string objText(const Mesh& mesh) {
    std::string out;
    out.reserve(mesh.tris.size() * 96);
    Pool pos, tex, nor;
    for (size_t o = 0; o < mesh.objects.size(); ++o) {
        size_t b = mesh.objects[o].firstTri;
        size_t e = o + 1 < mesh.objects.size() ? mesh.objects[o + 1].firstTri : mesh.tris.size();
        // Kept apart because new values and faces are found in the same pass, but the values must
        // come first in the text.
        std::string vLines, vtLines, vnLines, fLines;
        for (size_t t = b; t < e; ++t) {
            fLines += 'f';
            for (const Corner& c : mesh.tris[t].c) {
                size_t pi = pos.get({q(c.p.x), q(c.p.y), q(c.p.z)}, "v", 3, vLines);
                size_t ti = tex.get({q(c.uv.x), q(c.uv.y), 0}, "vt", 2, vtLines);
                size_t ni = nor.get({q(c.n.x), q(c.n.y), q(c.n.z)}, "vn", 3, vnLines);
                fLines += ' ';
                fLines += std::to_string(pi);
                fLines += '/';
                fLines += std::to_string(ti);
                fLines += '/';
                fLines += std::to_string(ni);
            }
            fLines += '\n';
        }
        out += "o ";
        out += mesh.objects[o].name;
        out += '\n';
        out += vLines;
        out += vtLines;
        out += vnLines;
        out += fLines;
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose is called first in the expression, so the file is closed even after a short write,
    // and an error while flushing counts as a failure too.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace meshgen
