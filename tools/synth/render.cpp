// Mixing the score into a track and writing it out (see render.h).
#include "render.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "dsp.h"
#include "effects.h"
#include "voice.h"

namespace synth {

namespace {

// Channel parameters are read every this many samples and smoothed in
// between, so that even a stepped ramp cannot click.
constexpr int64_t kControlBlock = 32;

// Decaying echoes and room tails sink into denormal floats, which the CPU
// handles dozens of times slower; they are far below anything audible, so
// each rendering thread flushes them to zero.
struct FlushDenormals {
#if defined(__SSE__) || defined(__x86_64__)
  unsigned int saved = _mm_getcsr();
  FlushDenormals() { _mm_setcsr(saved | 0x8040u); }  // flush-to-zero and denormals-are-zero
  ~FlushDenormals() { _mm_setcsr(saved); }
#endif
};

void report(const std::function<void(double)>& progress, double f) {
  if (progress) progress(f);
}


// The stretch [first, last) of the track where a channel sounds.
struct Span {
  int64_t first = 0, last = 0;
};

Span channelSpan(const Channel& c, int64_t frames) {
  Span s{frames, 0};
  for (const Note& n : c.notes) {
    const int64_t start = noteStartSample(n);
    s.first = std::min(s.first, start);
    s.last = std::max(s.last, start + voiceLength(c.inst, n));
  }
  s.first = std::max<int64_t>(0, s.first);
  s.last = std::min(s.last, frames);
  return s;
}

void renderChannel(const Channel& c, const Span& span, std::vector<float>& chL, std::vector<float>& chR) {
  std::fill(chL.begin() + span.first, chL.begin() + span.last, 0.0f);
  std::fill(chR.begin() + span.first, chR.begin() + span.last, 0.0f);
  const Curve* cutoff = c.cutoff.times.empty() ? nullptr : &c.cutoff;
  const int64_t frames = static_cast<int64_t>(chL.size());
  // Chords (notes starting and ending together at the same velocity) are
  // rendered together where the instrument allows it.
  const bool chords = canRenderAsChord(c.inst);
  for (size_t i = 0; i < c.notes.size();) {
    size_t j = i + 1;
    while (chords && j < c.notes.size() && c.notes[j].start == c.notes[i].start &&
           c.notes[j].length == c.notes[i].length && c.notes[j].velocity == c.notes[i].velocity) {
      ++j;
    }
    renderChord(c.inst, &c.notes[i], j - i, cutoff, chL.data(), chR.data(), frames);
    i = j;
  }
}

struct Buses {
  std::vector<float> left, right, delaySend, reverbSend;
};

// Level, pan and sends: read at control rate, smoothed per sample.
void mixChannel(const Channel& c, const Span& span, const std::vector<float>& chL, const std::vector<float>& chR,
                Buses& bus) {
  const float smooth = static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * kSampleRate)));
  auto targets = [&](int64_t i, float& gl, float& gr, float& dly, float& rev) {
    const double t = static_cast<double>(i) / kSampleRate;
    const float gain = curveAt(c.gain, t);
    float pan = curveAt(c.pan, t);
    if (c.inst.panDepth > 0.0f) pan += c.inst.panDepth * fastSin(c.inst.panRate * t);
    pan = std::min(1.0f, std::max(-1.0f, pan));
    // Constant-power pan, unity in the middle.
    const double angle = (pan + 1.0) * 0.125;  // 0..a quarter turn
    gl = 1.41421356f * fastSin(angle + 0.25) * gain;
    gr = 1.41421356f * fastSin(angle) * gain;
    dly = curveAt(c.delay, t);
    rev = curveAt(c.reverb, t);
  };
  float gl, gr, dly, rev;
  targets(span.first, gl, gr, dly, rev);
  if (c.gain.times.empty() && c.pan.times.empty() && c.delay.times.empty() && c.reverb.times.empty() &&
      c.inst.panDepth == 0.0f) {
    // Nothing moves: a plain loop the compiler can vectorise.
    for (int64_t i = span.first; i < span.last; ++i) {
      const size_t k = static_cast<size_t>(i);
      const float l = chL[k] * gl, r = chR[k] * gr;
      bus.left[k] += l;
      bus.right[k] += r;
      const float mono = 0.5f * (l + r);
      bus.delaySend[k] += mono * dly;
      bus.reverbSend[k] += mono * rev;
    }
    return;
  }
  float tl = gl, tr = gr, td = dly, tv = rev;
  for (int64_t i = span.first; i < span.last; ++i) {
    if ((i - span.first) % kControlBlock == 0) targets(i, tl, tr, td, tv);
    gl += smooth * (tl - gl);
    gr += smooth * (tr - gr);
    dly += smooth * (td - dly);
    rev += smooth * (tv - rev);
    const size_t k = static_cast<size_t>(i);
    const float l = chL[k] * gl, r = chR[k] * gr;
    bus.left[k] += l;
    bus.right[k] += r;
    const float mono = 0.5f * (l + r);
    bus.delaySend[k] += mono * dly;
    bus.reverbSend[k] += mono * rev;
  }
}

}  // namespace

Track renderScore(const Score& score, const std::function<void(double)>& progress) {
  const FlushDenormals flush;
  const int64_t frames = static_cast<int64_t>(std::llround(score.seconds * kSampleRate));
  const size_t n = static_cast<size_t>(frames);
  Buses bus;
  bus.left.assign(n, 0.0f);
  bus.right.assign(n, 0.0f);
  bus.delaySend.assign(n, 0.0f);
  bus.reverbSend.assign(n, 0.0f);

  // Channels render in parallel, but they are mixed strictly in score order,
  // so the sums (and so the bytes) are the same however the work is shared.
  const size_t channels = score.channels.size();
  const double voiceShare = 0.8;
  std::atomic<size_t> nextChannel{0};
  size_t nextToMix = 0;
  std::mutex mixLock;
  std::condition_variable mixTurn;
  auto worker = [&]() {
    const FlushDenormals flush;
    std::vector<float> chL(n), chR(n);
    for (;;) {
      const size_t i = nextChannel.fetch_add(1);
      if (i >= channels) return;
      const Channel& c = score.channels[i];
      const Span span = channelSpan(c, frames);
      if (span.first < span.last) renderChannel(c, span, chL, chR);
      std::unique_lock<std::mutex> lock(mixLock);
      mixTurn.wait(lock, [&] { return nextToMix == i; });
      if (span.first < span.last) mixChannel(c, span, chL, chR, bus);
      ++nextToMix;
      report(progress, voiceShare * static_cast<double>(nextToMix) / static_cast<double>(channels));
      mixTurn.notify_all();
    }
  };
  const unsigned hw = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < hw && t < channels; ++t) helpers.emplace_back(worker);
  worker();
  for (std::thread& t : helpers) t.join();
  Track track;
  track.left = std::move(bus.left);
  track.right = std::move(bus.right);
  std::vector<float>& delaySend = bus.delaySend;
  std::vector<float>& reverbSend = bus.reverbSend;
  report(progress, voiceShare);

  // The echo's own output goes partly into the room, so echoes fade into space.
  std::vector<float> echoL(static_cast<size_t>(frames), 0.0f), echoR(static_cast<size_t>(frames), 0.0f);
  applyDelay(score.delay, delaySend.data(), echoL.data(), echoR.data(), frames);
  for (int64_t i = 0; i < frames; ++i) {
    const size_t k = static_cast<size_t>(i);
    track.left[k] += echoL[k];
    track.right[k] += echoR[k];
    reverbSend[k] += score.delayToReverb * 0.5f * (echoL[k] + echoR[k]);
  }
  report(progress, 0.85);
  applyReverb(score.reverb, reverbSend.data(), track.left.data(), track.right.data(), frames);
  report(progress, 0.93);

  removeDc(track.left.data(), frames);
  removeDc(track.right.data(), frames);
  for (int64_t i = 0; i < frames; ++i) {
    track.left[static_cast<size_t>(i)] *= score.masterGain;
    track.right[static_cast<size_t>(i)] *= score.masterGain;
  }
  LimiterParams lim;
  lim.ceiling = static_cast<float>(std::pow(10.0, score.ceilingDb / 20.0));
  track.limiterGain = limit(lim, track.left.data(), track.right.data(), frames);

  // The last `fade` seconds fall to zero along a raised cosine, and the final
  // half second is digital silence.
  const int64_t silent = std::min<int64_t>(frames, static_cast<int64_t>(0.5 * kSampleRate));
  const int64_t fadeLen = std::min<int64_t>(frames - silent, static_cast<int64_t>(score.fade * kSampleRate));
  const int64_t fadeStart = frames - silent - fadeLen;
  for (int64_t i = fadeStart; i < frames; ++i) {
    float g = 0.0f;
    if (i < frames - silent) g = 0.5f + 0.5f * fastSin(0.25 + 0.5 * static_cast<double>(i - fadeStart) / static_cast<double>(fadeLen));
    track.left[static_cast<size_t>(i)] *= g;
    track.right[static_cast<size_t>(i)] *= g;
  }
  report(progress, 1.0);
  return track;
}

std::vector<int16_t> toPcm16(const Track& track) {
  const size_t n = std::min(track.left.size(), track.right.size());
  std::vector<int16_t> pcm(2 * n);
  auto q = [](float x) {
    const double v = std::round(static_cast<double>(x) * 32767.0);
    return static_cast<int16_t>(std::min(32767.0, std::max(-32768.0, v)));
  };
  for (size_t i = 0; i < n; ++i) {
    pcm[2 * i] = q(track.left[i]);
    pcm[2 * i + 1] = q(track.right[i]);
  }
  return pcm;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int rate,
              std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](uint32_t v) {
    bytes.push_back(static_cast<unsigned char>(v));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint32_t>(channels * 2));
  u16(16);
  tag("data");
  u32(dataBytes);
  for (int16_t s : interleaved) u16(static_cast<uint16_t>(s));
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    error = "error while writing " + path;
    return false;
  }
  return true;
}

}  // namespace synth
