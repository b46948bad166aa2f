// A soundtrack made for finding out what was played, and its reader.
//
//   edit_music_ramp write <wav> <seconds> <rate>
//       16-bit stereo WAV in which sample frame i holds i itself: its low 16
//       bits on the left, its high bits plus 0x4000 on the right, so no frame
//       is silence (all zero).
//   edit_music_ramp runs <raw>
//       reads a recording of that format (SDL's disk audio driver writes the
//       bare samples) and prints every run of consecutive frame numbers as
//       "FIRST COUNT", one per line, skipping silence. A frame that is
//       neither silence nor a ramp frame is an error.
//
// Exit status 0, or 1 with a line on standard error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

int writeRamp(const char* path, double seconds, long rate) {
    if (seconds <= 0 || rate < 1000 || rate > 192000) {
        std::fprintf(stderr, "edit_music_ramp: bad length or rate\n");
        return 1;
    }
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(out, 36 + frames * 4, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 2, 2);  // stereo
    put(out, static_cast<uint32_t>(rate), 4);
    put(out, static_cast<uint32_t>(rate) * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, frames * 4, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        put(out, i & 0xffff, 2);
        put(out, (i >> 16) + 0x4000, 2);
    }
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "edit_music_ramp: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int printRuns(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "edit_music_ramp: cannot read %s\n", path);
        return 1;
    }
    uint8_t frame[4];
    long long first = -1, count = 0, expected = -1, position = 0;
    auto flush = [&]() {
        if (count > 0) std::printf("%lld %lld\n", first, count);
        count = 0;
        expected = -1;
    };
    while (std::fread(frame, 1, 4, f) == 4) {
        const uint32_t low = frame[0] | (frame[1] << 8);
        const uint32_t high = frame[2] | (frame[3] << 8);
        ++position;
        if (low == 0 && high == 0) {
            flush();
            continue;
        }
        if (high < 0x4000) {
            std::fprintf(stderr, "edit_music_ramp: frame %lld of the recording is no ramp frame\n",
                         position - 1);
            std::fclose(f);
            return 1;
        }
        const long long n = (static_cast<long long>(high - 0x4000) << 16) | low;
        if (n != expected) {
            flush();
            first = n;
        }
        ++count;
        expected = n + 1;
    }
    flush();
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "write") == 0)
        return writeRamp(argv[2], std::atof(argv[3]), std::atol(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "runs") == 0) return printRuns(argv[2]);
    std::fprintf(stderr, "usage: edit_music_ramp write WAV SECONDS RATE | runs RAW\n");
    return 1;
}
