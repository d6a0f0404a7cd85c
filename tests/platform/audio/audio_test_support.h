// Shared helpers of the sound tests: made-up clips and measurements of what
// the loopback device rendered.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace sky::test {

// A plain sine at `hz`, `amplitude` of full scale (the same in every channel).
inline std::shared_ptr<AudioClip> Tone(float hz, float seconds, float amplitude = 0.5f, int channels = 1,
                                       int rate = 44100) {
  int frames = static_cast<int>(seconds * rate);
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    float v = amplitude * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
    for (int c = 0; c < channels; ++c) pcm[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(v * 32767);
  }
  return AudioClip::FromSamples("tone" + std::to_string(static_cast<int>(hz)), std::move(pcm), channels, rate);
}

// Root mean square of one channel (0 left, 1 right) or of both (-1) of
// interleaved stereo.
inline float Rms(const std::vector<float>& s, int channel = -1, size_t firstFrame = 0, size_t frames = SIZE_MAX) {
  double sum = 0;
  size_t n = 0;
  size_t end = std::min(s.size() / 2, frames == SIZE_MAX ? SIZE_MAX : firstFrame + frames);
  for (size_t f = firstFrame; f < end; ++f)
    for (int c = 0; c < 2; ++c)
      if (channel < 0 || channel == c) {
        sum += double(s[2 * f + c]) * s[2 * f + c];
        ++n;
      }
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

// Upward zero crossings per second of the left channel: the pitch heard.
inline float Frequency(const std::vector<float>& s, int rate = 44100) {
  int ups = 0;
  for (size_t f = 1; f < s.size() / 2; ++f)
    if (s[2 * (f - 1)] < 0 && s[2 * f] >= 0) ++ups;
  return ups * static_cast<float>(rate) / static_cast<float>(s.size() / 2);
}

// A WAV file's bytes, written by hand so that tests can break any part.
struct WavSpec {
  uint16_t format = 1, channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right value
  std::vector<uint8_t> data;
  bool fmtChunk = true, dataChunk = true;
  bool leadingList = false;  // an odd-sized LIST chunk before "fmt " (padding must be skipped)
  int fmtSize = 16;
};

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutId(std::vector<uint8_t>& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

inline std::vector<uint8_t> MakeWav(const WavSpec& w) {
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, 0);
  PutId(b, "WAVE");
  if (w.leadingList) {
    PutId(b, "LIST");
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes and a pad byte
  }
  if (w.fmtChunk) {
    PutId(b, "fmt ");
    Put32(b, static_cast<uint32_t>(w.fmtSize));
    Put16(b, w.format);
    Put16(b, w.channels);
    Put32(b, w.rate);
    uint16_t align = w.blockAlign >= 0 ? static_cast<uint16_t>(w.blockAlign) : static_cast<uint16_t>(w.channels * w.bits / 8);
    Put32(b, w.rate * align);
    Put16(b, align);
    Put16(b, w.bits);
    for (int i = 16; i < w.fmtSize; ++i) b.push_back(0);
  }
  if (w.dataChunk) {
    PutId(b, "data");
    Put32(b, static_cast<uint32_t>(w.data.size()));
    b.insert(b.end(), w.data.begin(), w.data.end());
  }
  uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return b;
}

}  // namespace sky::test
