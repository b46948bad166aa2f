// orvalith_music_review: marks the scene start times on a spectrogram of the
// soundtrack and prints, per scene, what the ear would notice: level (RMS),
// brightness (spectral centroid) and peak, plus the silent tail.
//   orvalith_music_review PLAIN.png OUT.png TRACK.wav T0 T1 ... (seconds)
// PLAIN.png is sox's axis-free spectrogram spanning the whole track.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Draws scene marks onto a spectrogram picture and prints a table of measurements for the same
// scenes. readWav fills a Wav, whose left and right channels serve level, peak and the silent
// tail, while the mono mix goes through centroid and fft for brightness. Each mark is used twice,
// as a picture column and as a frame index at 44100 frames per second. A scene runs from one mark
// to the next, so the last mark only closes the last scene.
struct Wav {
  std::vector<float> mono;   // (left + right) / 2
  std::vector<float> left, right;
  double seconds = 0.0;
};

// The top byte is widened before the shift, because a byte of 128 or more shifted by 24 would not
// fit in a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Expects the plain 44-byte header: channels at byte 22, bits at 34, data size at 40, samples from
// 44. The size test comes first so that those reads stay inside the buffer; a file that cannot be
// opened reads as empty and fails there.
bool readWav(const std::string& path, Wav& wav) {
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || le16(&b[22]) != 2 || le16(&b[34]) != 16) return false;
  // The smaller of the declared and the present size wins, so a cut-off file yields the frames it
  // has. Dividing by 4 drops a partial frame.
  const size_t frames = std::min<size_t>(le32(&b[40]), b.size() - 44) / 4;
  wav.left.resize(frames);
  wav.right.resize(frames);
  wav.mono.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    // The cast to int16_t restores the sign: 0xC000 reads as 49152, becomes -16384 and gives -0.5.
    wav.left[i] = static_cast<int16_t>(le16(&b[44 + 4 * i])) / 32768.0f;
    wav.right[i] = static_cast<int16_t>(le16(&b[46 + 4 * i])) / 32768.0f;
    wav.mono[i] = 0.5f * (wav.left[i] + wav.right[i]);
  }
  wav.seconds = frames / 44100.0;
  return true;
}

// In-place radix-2 transform without scaling. The length must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Bit-reversal order: j counts upwards with the carry running from the top bit down, so for n =
  // 8 it goes 4, 2, 6 while i goes 1, 2, 3. Testing i < j swaps each pair once instead of swapping
  // it back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * 3.14159265358979 / len);
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Power-weighted mean frequency over [from, to) samples.
double centroid(const std::vector<float>& x, size_t from, size_t to) {
  const size_t n = 4096;
  double num = 0.0, den = 0.0;
  std::vector<std::complex<double>> a(n);
  // Only whole blocks count; a stretch shorter than 4096 samples has none and returns 0.
  for (size_t s = from; s + n <= to; s += n) {
    // The Hann window fades both block ends to keep the cut edges from smearing energy across the
    // spectrum.
    for (size_t i = 0; i < n; ++i) a[i] = x[s + i] * (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * i / n));
    fft(a);
    // Bin 0 is DC, and the bins above n / 2 mirror the lower ones for real input. Sums run over
    // all blocks, so loud blocks weigh more.
    for (size_t k = 1; k < n / 2; ++k) {
      const double p = std::norm(a[k]);
      num += p * k * 44100.0 / n;
      den += p;
    }
  }
  return den > 0.0 ? num / den : 0.0;
}

// 3x5 digits for the scene numbers above the marks.
const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                           "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                           "111101111101111", "111101111001111"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: orvalith_music_review PLAIN.png OUT.png TRACK.wav T0 T1 ...\n");
    return 2;
  }
  Wav wav;
  if (!readWav(argv[3], wav)) {
    std::fprintf(stderr, "orvalith_music_review: %s is not a 16-bit stereo WAV\n", argv[3]);
    return 1;
  }
  std::vector<double> marks;
  for (int i = 4; i < argc; ++i) marks.push_back(std::atof(argv[i]));

  int w = 0, h = 0, n = 0;
  unsigned char* plain = stbi_load(argv[1], &w, &h, &n, 3);
  if (!plain) {
    std::fprintf(stderr, "orvalith_music_review: cannot read %s\n", argv[1]);
    return 1;
  }
  const int band = 16;  // label strip above the spectrogram
  const int H = h + band;
  std::vector<unsigned char> img(static_cast<size_t>(w) * H * 3, 20);
  std::copy(plain, plain + static_cast<size_t>(w) * h * 3, img.begin() + static_cast<size_t>(w) * band * 3);
  stbi_image_free(plain);
  // Clips to the picture, so callers may pass coordinates beyond its edges.
  auto put = [&](int x, int y, int r, int g, int b) {
    if (x < 0 || x >= w || y < 0 || y >= H) return;
    unsigned char* p = &img[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = static_cast<unsigned char>(r);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(b);
  };
  // Ten-second ticks along the label strip.
  for (int s = 0; s < wav.seconds; s += 10) {
    const int x = static_cast<int>(s / wav.seconds * w);
    for (int y = band - 4; y < band; ++y) put(x, y, 140, 140, 140);
  }
  for (size_t m = 0; m < marks.size(); ++m) {
    // In a 200 s track 1000 pixels wide, a mark at 30 s lands on column 150. One at the very end
    // lands on column w and is clipped.
    const int x = static_cast<int>(std::lround(marks[m] / wav.seconds * w));
    for (int y = 0; y < H; ++y) {
      if (y >= band && (y / 3) % 2) continue;  // dashed over the picture
      put(x, y, 232, 198, 106);
    }
    if (m + 1 < marks.size()) {
      const char* d = kDigits[m % 10];
      // Each cell of the 3x5 digit becomes 2x2 pixels, filling rows 2 to 11 of the strip.
      for (int i = 0; i < 15; ++i) {
        if (d[i] != '1') continue;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) put(x + 3 + (i % 3) * 2 + dx, 2 + (i / 3) * 2 + dy, 242, 232, 207);
      }
    }
  }
  if (!stbi_write_png(argv[2], w, H, 3, img.data(), w * 3)) {
    std::fprintf(stderr, "orvalith_music_review: cannot write %s\n", argv[2]);
    return 1;
  }

  std::printf("%-6s %8s %8s %9s %9s\n", "scene", "from s", "RMS dB", "peak dB", "centroid");
  for (size_t m = 0; m + 1 < marks.size(); ++m) {
    const size_t a = static_cast<size_t>(marks[m] * 44100.0), b = std::min(wav.mono.size(), static_cast<size_t>(marks[m + 1] * 44100.0));
    double sum = 0.0, peak = 0.0;
    for (size_t i = a; i < b; ++i) {
      // Averages the power of both channels, as opposite signals would cancel in the mono mix.
      sum += 0.5 * (wav.left[i] * wav.left[i] + wav.right[i] * wav.right[i]);
      peak = std::max(peak, static_cast<double>(std::max(std::fabs(wav.left[i]), std::fabs(wav.right[i]))));
    }
    const double rms = b > a ? std::sqrt(sum / (b - a)) : 0.0;
    // The tiny offset keeps the logarithm finite: silence prints as -240 dB.
    std::printf("%-6zu %8.1f %8.1f %9.1f %8.0f Hz\n", m, marks[m], 20.0 * std::log10(rms + 1e-12),
                20.0 * std::log10(peak + 1e-12), centroid(wav.mono, a, b));
  }
  // Counts exact zeros in both channels back from the end; 22050 such frames print as 0.50 s.
  size_t tail = 0;
  while (tail < wav.mono.size() && wav.left[wav.left.size() - 1 - tail] == 0.0f && wav.right[wav.right.size() - 1 - tail] == 0.0f) ++tail;
  std::printf("length %.2f s, digital silence at the end %.2f s\nwrote %s\n", wav.seconds, tail / 44100.0, argv[2]);
  return 0;
}
