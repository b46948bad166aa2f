// Median-cut palettes, Floyd-Steinberg mapping and the indexed PNG writer.
#include "palette.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Colours are grouped into 15-bit cells (5 bits per channel) for the cut.
constexpr int kCells = 32 * 32 * 32;

// Drops the low three bits of each channel and packs the rest as red, green, blue from the top:
// (255, 128, 7) gives 31, 16, 0, which is cell 31 * 1024 + 16 * 32 = 32256.
int cellOf(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// `count` is the number of pixels in the cells, not the number of cells, so the cut follows how
// much of the image a box covers.
struct Box {
    std::vector<int> cells;  // non-empty histogram cells inside the box
    long count = 0;
};

// The channel (0..2) with the widest range of cell coordinates in the box.
int widestChannel(const Box& box, int* range) {
    // Starting at the opposite extremes lets the first cell set both bounds.
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    for (int cell : box.cells) {
        const int c[3] = {cell >> 10, (cell >> 5) & 31, cell & 31};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    // On a tie the lower channel wins, red before green before blue. A range of 0 means the box
    // holds a single cell and cannot be split.
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[best] - lo[best]) best = k;
    *range = hi[best] - lo[best];
    return best;
}

int channelOf(int cell, int k) { return k == 0 ? cell >> 10 : k == 1 ? (cell >> 5) & 31 : cell & 31; }

// Writes one PNG chunk: big-endian length, type, data, CRC. A 13-byte header has the length bytes
// 0, 0, 0, 13.
void appendChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the start at `typeAt`.
    const uLong crc = crc32(0L, &out[typeAt], static_cast<uInt>(4 + data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
}

}  // namespace

IndexedImage quantizeImage(const Image& image, int colours) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    // An empty or inconsistent image comes back with no palette and no indices, which
    // encodeIndexedPng turns into an empty result.
    if (pixels == 0 || image.rgb.size() != pixels * 3) return out;
    // Each index is stored in one byte, so 256 entries is the limit.
    colours = std::clamp(colours, 1, 256);

    std::vector<long> count(kCells, 0);
    // Sums keep the full 8-bit values, so palette colours are true averages and not cell centres.
    std::vector<std::array<long, 3>> sum(kCells, {0, 0, 0});
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &image.rgb[3 * i];
        const int cell = cellOf(p[0], p[1], p[2]);
        ++count[cell];
        for (int k = 0; k < 3; ++k) sum[cell][k] += p[k];
    }

    std::vector<Box> boxes(1);
    for (int cell = 0; cell < kCells; ++cell) {
        if (count[cell] == 0) continue;
        boxes[0].cells.push_back(cell);
        boxes[0].count += count[cell];
    }
    // Split the most populous box that can still be split, at the median of
    // its widest channel, until there are enough boxes.
    while (static_cast<int>(boxes.size()) < colours) {
        int pick = -1, pickAxis = 0;
        long pickCount = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            int range = 0;
            const int axis = widestChannel(boxes[b], &range);
            if (range > 0 && boxes[b].count > pickCount) {
                pick = static_cast<int>(b);
                pickAxis = axis;
                pickCount = boxes[b].count;
            }
        }
        // No box spans more than one cell, so the palette ends up smaller than asked; a one-colour
        // image gets one entry.
        if (pick < 0) break;
        Box& box = boxes[pick];
        // Equal channel values are ordered by cell number, so the same image gives the same split
        // every time.
        std::sort(box.cells.begin(), box.cells.end(), [&](int a, int b) {
            const int ca = channelOf(a, pickAxis), cb = channelOf(b, pickAxis);
            return ca != cb ? ca < cb : a < b;
        });
        long seen = 0;
        size_t split = 1;
        // Stopping before the last cell leaves at least one for the upper box. With counts 1, 2, 5
        // the half of 8 is never reached, and the split falls at 2, leaving the 5 alone.
        for (size_t i = 0; i + 1 < box.cells.size(); ++i) {
            seen += count[box.cells[i]];
            split = i + 1;
            if (seen * 2 >= box.count) break;
        }
        Box upper;
        upper.cells.assign(box.cells.begin() + static_cast<long>(split), box.cells.end());
        box.cells.resize(split);
        box.count = 0;
        for (int cell : box.cells) box.count += count[cell];
        for (int cell : upper.cells) upper.count += count[cell];
        // push_back may move the boxes and invalidate the reference `box`, so it comes after the
        // last use of it.
        boxes.push_back(std::move(upper));
    }
    // Each box becomes its rounded mean colour: a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4.
    // The count cannot be zero, since every box keeps at least one non-empty cell.
    for (const Box& box : boxes) {
        long s[3] = {0, 0, 0};
        for (int cell : box.cells)
            for (int k = 0; k < 3; ++k) s[k] += sum[cell][k];
        for (int k = 0; k < 3; ++k)
            out.palette.push_back(static_cast<uint8_t>((s[k] + box.count / 2) / box.count));
    }

    // Nearest palette entry per 15-bit cell, found on first use.
    std::vector<int16_t> nearest(kCells, -1);
    auto lookup = [&](int r, int g, int b) {
        int16_t& hit = nearest[cellOf(r, g, b)];
        if (hit >= 0) return static_cast<int>(hit);
        // Measures from the middle of the cell, so the answer does not depend on which of its
        // colours came first: 200 to 207 all become 204.
        const int cr = (r & ~7) | 4, cg = (g & ~7) | 4, cb = (b & ~7) | 4;
        int best = 0;
        long bestDistance = -1;
        for (size_t i = 0; i < out.palette.size() / 3; ++i) {
            const long dr = cr - out.palette[3 * i], dg = cg - out.palette[3 * i + 1],
                       db = cb - out.palette[3 * i + 2];
            // A weighted squared distance in which green differences count most and red least; on
            // a tie the earlier entry stays.
            const long d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        hit = static_cast<int16_t>(best);
        return best;
    };

    // Floyd-Steinberg, left to right, with the error of two rows in flight.
    out.indices.resize(pixels);
    const int w = image.width;
    // Each row has a spare slot at both ends, with pixel x in slot x + 1, so error pushed past the
    // left or right edge needs no bounds check.
    std::vector<float> error((static_cast<size_t>(w) + 2) * 3 * 2, 0.0f);
    for (int y = 0; y < image.height; ++y) {
        // The two rows swap roles on each line: what was filled as `next` is read as `current`,
        // and the older row is cleared for reuse.
        float* current = &error[(y % 2) * (w + 2) * 3];
        float* next = &error[((y + 1) % 2) * (w + 2) * 3];
        std::fill(next, next + (w + 2) * 3, 0.0f);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * w + x) * 3];
            int want[3];
            for (int k = 0; k < 3; ++k)
                want[k] = std::clamp(static_cast<int>(p[k] + current[(x + 1) * 3 + k] + 0.5f), 0, 255);
            const int index = lookup(want[0], want[1], want[2]);
            out.indices[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(index);
            for (int k = 0; k < 3; ++k) {
                // The error is taken from the clamped colour, which keeps it from building up
                // beyond the 0 to 255 range. An error of 16 spreads as 7 right, 3 below left, 5
                // below and 1 below right.
                const float e = static_cast<float>(want[k] - out.palette[3 * index + k]);
                current[(x + 2) * 3 + k] += e * (7.0f / 16.0f);
                next[x * 3 + k] += e * (3.0f / 16.0f);
                next[(x + 1) * 3 + k] += e * (5.0f / 16.0f);
                next[(x + 2) * 3 + k] += e * (1.0f / 16.0f);
            }
        }
    }
    return out;
}

std::vector<uint8_t> encodeIndexedPng(const IndexedImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.palette.empty() ||
        image.indices.size() != static_cast<size_t>(image.width) * image.height)
        return {};
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    // Width and height go in as four bytes each, high byte first, as PNG requires.
    for (uint32_t v : {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices, palette colour, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "PLTE", image.palette);

    // Indexed rows compress best unfiltered.
    std::vector<uint8_t> raw;
    raw.reserve(image.indices.size() + image.height);
    for (int y = 0; y < image.height; ++y) {
        // Every PNG row starts with its filter type; 0 means no filter. This is the extra byte per
        // row in the reserve above.
        raw.push_back(0);
        const auto row = image.indices.begin() + static_cast<long>(y) * image.width;
        raw.insert(raw.end(), row, row + image.width);
    }
    // `size` goes in as the buffer's capacity and comes back as the compressed length, to which
    // the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return {};
    packed.resize(size);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}
