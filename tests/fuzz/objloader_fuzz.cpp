// Fuzz target for the OBJ loader: arbitrary bytes as OBJ text must load
// without a crash, a hang or a read outside the loader's lists, and whatever
// is appended must be consistent (one index per new vertex, counting up from
// the first free record). Now and then the same bytes go through a real file,
// so the file path form is exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "assets/objloader.h"

namespace {

// Swallows the loader's messages: printing them would dominate the run.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c == EOF ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

NullBuffer nullBuffer;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkAppended(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                   size_t before) {
    check(vertices.size() == indices.size());
    check(vertices.size() % 3 == 0);
    for (size_t i = before; i < indices.size(); ++i) check(indices[i] == i);
}

const std::string& scratchFile() {
    static const std::string path = "/tmp/orvalith_fuzz_obj_" + std::to_string(getpid()) + ".obj";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cerr.rdbuf(&nullBuffer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A previous model in the lists, as after a background quad.
    std::vector<Vertex> vertices(3);
    std::vector<uint32_t> indices = {0, 1, 2};
    loadObjText(text, "fuzz.obj", vertices, indices, Float3{1, 2, 3}, size % 2 == 0 ? -1 : 7);
    checkAppended(vertices, indices, 3);

    if (size > 0 && data[0] % 16 == 0) {
        std::FILE* f = std::fopen(scratchFile().c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
            std::vector<Vertex> fromFile;
            std::vector<uint32_t> fileIndices;
            loadObj(scratchFile(), fromFile, fileIndices, Float3{1, 2, 3}, size % 2 == 0 ? -1 : 7);
            std::remove(scratchFile().c_str());
            check(fromFile.size() + 3 == vertices.size());
            checkAppended(fromFile, fileIndices, 0);
        }
    }
    return 0;
}
