// Synthesises the game's sounds into content/sounds.
//
//   make_sounds [output folder]     (default: the content folder's sounds/)
//
// Everything is made from sines, filtered noise and envelopes, so the clips
// are ours, small, and can be remade whenever a sound needs changing. The
// effects are written as 16-bit mono WAV (mono so that the engine can place
// them in 3D); the two music loops as stereo OGG Vorbis.
//
// Loops (engine, music) are rendered onto a circle: a note that rings past
// the end of the loop wraps round to its start, and filters run over the loop
// twice so that their state matches at the seam. The loop point is then just
// another sample, with no click.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// ------------------------------------------------------------ building blocks

// Deterministic noise: the same files come out on every machine.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  float operator()() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// A mono or stereo signal; with `circular` set, writes past the end wrap.
struct Track {
  std::vector<float> l, r;
  bool circular = false;
  explicit Track(float seconds, bool loop = false)
      : l(static_cast<size_t>(seconds * kRate)), r(l.size()), circular(loop) {}
  size_t size() const { return l.size(); }
  void AddLR(long i, float left, float right) {
    long n = static_cast<long>(l.size());
    if (circular) i = ((i % n) + n) % n;
    else if (i < 0 || i >= n) return;
    l[i] += left;
    r[i] += right;
  }
  void Add(long i, float v, float pan) {  // pan -1 left .. 1 right, equal power
    float a = (pan + 1) * std::numbers::pi_v<float> / 4;
    AddLR(i, v * std::cos(a) * std::numbers::sqrt2_v<float>, v * std::sin(a) * std::numbers::sqrt2_v<float>);
  }
};

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// Attack, then an exponential fall to -60 dB over `decay` seconds; `release`
// fades the last part to zero so that the note ends without a click.
float Envelope(float t, float attack, float decay, float length, float release = 0.01f) {
  if (t < 0 || t >= length) return 0;
  float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  a = a * a * (3 - 2 * a);  // smooth start
  float d = std::exp(-6.9f * std::max(0.0f, t - attack) / decay);
  float rel = std::min(1.0f, (length - t) / release);
  return a * d * rel;
}

// One-pole low pass, cutoff in Hz.
struct LowPass {
  float k, y = 0;
  explicit LowPass(float hz) : k(1 - std::exp(-kTau * hz / kRate)) {}
  float operator()(float x) { return y += k * (x - y); }
};

// Resonant band pass (state-variable filter): noise through it sounds like a
// voice, a wooden body or wind, depending on the centre.
struct BandPass {
  float f, q, low = 0, band = 0;
  BandPass(float hz, float quality) : f(2 * std::sin(std::numbers::pi_v<float> * hz / kRate)), q(1 / quality) {}
  float operator()(float x) {
    low += f * band;
    float high = x - low - q * band;
    band += f * high;
    return band;
  }
};

// A tone from a list of partials (ratio to the fundamental, level, decay time
// in seconds): bells, plucks and buzzes all come out of this.
struct Partial {
  float ratio, level, decay;
};
void Voice(Track& t, float start, float hz, float length, float attack, const std::vector<Partial>& partials,
           float gain, float pan = 0, float vibrato = 0) {
  long s0 = static_cast<long>(start * kRate);
  long n = static_cast<long>(length * kRate);
  float phase[16] = {};
  for (long i = 0; i < n; ++i) {
    float tt = static_cast<float>(i) / kRate;
    float wob = 1 + vibrato * std::sin(kTau * 5.5f * tt) * std::min(1.0f, tt * 3);
    float v = 0;
    for (size_t p = 0; p < partials.size() && p < 16; ++p) {
      const Partial& pt = partials[p];
      float f = hz * pt.ratio * wob;
      if (f >= kRate / 2.2f) continue;
      phase[p] += kTau * f / kRate;
      v += pt.level * std::sin(phase[p]) * Envelope(tt, attack, pt.decay, length);
    }
    t.Add(s0 + i, v * gain, pan);
  }
}

// Harmonic series that fall off as 1/n^rolloff (2: soft, 1: bright).
std::vector<Partial> Harmonics(int count, float rolloff, float decay, bool oddOnly = false) {
  std::vector<Partial> p;
  for (int n = 1, k = 0; k < count; ++n) {
    if (oddOnly && n % 2 == 0) continue;
    p.push_back({static_cast<float>(n), 1.0f / std::pow(static_cast<float>(n), rolloff), decay / (1 + 0.35f * k)});
    ++k;
  }
  return p;
}

void Normalize(Track& t, float peak) {
  float m = 1e-9f;
  for (size_t i = 0; i < t.size(); ++i) m = std::max({m, std::fabs(t.l[i]), std::fabs(t.r[i])});
  for (size_t i = 0; i < t.size(); ++i) {
    t.l[i] *= peak / m;
    t.r[i] *= peak / m;
  }
}

// Gentle saturation for the music bus: loud peaks round off instead of clipping.
void SoftLimit(Track& t, float drive) {
  for (size_t i = 0; i < t.size(); ++i) {
    t.l[i] = std::tanh(t.l[i] * drive) / std::tanh(drive);
    t.r[i] = std::tanh(t.r[i] * drive) / std::tanh(drive);
  }
}

// Fades a one-shot's last milliseconds so that no sound stops mid-wave.
void FadeTail(Track& t, float seconds) {
  size_t n = std::min(t.size(), static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < n; ++i) {
    float g = static_cast<float>(i) / n;
    t.l[t.size() - 1 - i] *= g;
    t.r[t.size() - 1 - i] *= g;
  }
}

// ------------------------------------------------------------------- writers

bool WriteWav(const std::filesystem::path& file, const Track& t, int channels) {
  std::vector<int16_t> pcm;
  pcm.reserve(t.size() * channels);
  for (size_t i = 0; i < t.size(); ++i) {
    float s[2] = {t.l[i], t.r[i]};
    if (channels == 1) s[0] = 0.5f * (s[0] + s[1]);
    for (int c = 0; c < channels; ++c)
      pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(s[c], -1.0f, 1.0f) * 32767)));
  }
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(kRate);
  u32(kRate * 2 * channels);
  u16(static_cast<uint16_t>(2 * channels));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
  return static_cast<bool>(out);
}

bool WriteOgg(const std::filesystem::path& file, const Track& t, const char* title) {
  std::ofstream out(file, std::ios::binary);
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.3f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5C1A);
  ogg_packet head, comm, code, op;
  ogg_page og;
  vorbis_analysis_headerout(&vd, &vc, &head, &comm, &code);
  ogg_stream_packetin(&os, &head);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  auto page = [&] {
    out.write(reinterpret_cast<const char*>(og.header), og.header_len);
    out.write(reinterpret_cast<const char*>(og.body), og.body_len);
  };
  while (ogg_stream_flush(&os, &og)) page();
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) page();
      }
    }
  };
  for (size_t at = 0; at < t.size(); at += 1024) {
    int n = static_cast<int>(std::min<size_t>(1024, t.size() - at));
    float** buf = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i) {
      buf[0][i] = t.l[at + i];
      buf[1][i] = t.r[at + i];
    }
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) page();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return static_cast<bool>(out);
}

// -------------------------------------------------------------------- sounds

// The car's engine at idle-to-cruise: a 55 Hz firing note with its harmonics,
// a slow throb and some filtered rumble. The game bends its pitch with speed.
Track EngineLoop() {
  const float len = 1.0f;  // whole cycles of every component fit in one second
  Track t(len, true);
  Noise noise(1);
  std::vector<float> raw(t.size()), rumble(t.size());
  for (float& v : raw) v = noise();
  LowPass lp(380);
  for (int pass = 0; pass < 2; ++pass)  // the second pass starts with the state the loop ends with
    for (size_t i = 0; i < t.size(); ++i) {
      float y = lp(raw[i]);
      if (pass) rumble[i] = y;
    }
  const float harm[] = {1.0f, 0.8f, 0.55f, 0.45f, 0.25f, 0.18f, 0.1f, 0.06f};
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float v = 0;
    for (int h = 0; h < 8; ++h) v += harm[h] * std::sin(kTau * 55.0f * (h + 1) * s + h * 0.7f);
    float firing = 0.75f + 0.25f * std::sin(kTau * 27.0f * s);  // cylinders beating at half the note
    float throb = 0.9f + 0.1f * std::sin(kTau * 3.0f * s);
    float out = (v * firing + 1.8f * rumble[i]) * throb;
    t.Add(static_cast<long>(i), out, 0.0f);
  }
  Normalize(t, 0.7f);
  return t;
}

Track CountdownTick() {
  Track t(0.35f);
  Voice(t, 0, 880, 0.35f, 0.002f, {{1, 1, 0.3f}, {2, 0.35f, 0.15f}, {3, 0.12f, 0.08f}}, 1.0f);
  Normalize(t, 0.85f);
  return t;
}

// "Go!": brighter and longer than the ticks, a major chord with a little vibrato.
Track CountdownGo() {
  Track t(1.1f);
  for (int note : {84, 88, 91})  // C6 E6 G6
    Voice(t, 0, NoteHz(note), 1.1f, 0.004f, Harmonics(5, 1.6f, 0.9f), 1.0f, 0, 0.004f);
  FadeTail(t, 0.05f);
  Normalize(t, 0.85f);
  return t;
}

const std::vector<Partial> kBell = {{1, 1, 1.2f}, {2.0f, 0.5f, 0.8f}, {2.76f, 0.35f, 0.5f},
                                    {5.4f, 0.2f, 0.25f}, {8.93f, 0.08f, 0.12f}};

Track Checkpoint() {
  Track t(0.9f);
  Voice(t, 0.0f, NoteHz(88), 0.9f, 0.002f, kBell, 0.7f);    // E6
  Voice(t, 0.09f, NoteHz(95), 0.81f, 0.002f, kBell, 0.8f);  // B6
  FadeTail(t, 0.05f);
  Normalize(t, 0.85f);
  return t;
}

// A short brass-like fanfare: an arpeggio up to a held chord.
Track LevelComplete() {
  Track t(2.6f);
  auto brass = Harmonics(8, 1.1f, 1.6f);
  const int arp[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) Voice(t, i * 0.14f, NoteHz(arp[i]), 0.35f, 0.015f, brass, 0.5f, 0, 0.003f);
  for (int note : {72, 76, 79, 84}) Voice(t, 0.45f, NoteHz(note), 2.1f, 0.03f, brass, 0.45f, 0, 0.005f);
  Voice(t, 0.45f, NoteHz(48), 2.1f, 0.02f, Harmonics(4, 1.5f, 1.5f), 0.5f);
  // A dull brass through a low pass that opens with the attack.
  LowPass lp(2600);
  for (size_t i = 0; i < t.size(); ++i) t.l[i] = t.r[i] = lp(t.l[i]);
  FadeTail(t, 0.2f);
  Normalize(t, 0.85f);
  return t;
}

// A crowd: many voices of band-passed noise swelling and falling, with a few
// whistles on top. `seed` makes the two cheers different crowds.
Track Cheer(uint32_t seed, float len) {
  Track t(len);
  Noise noise(seed);
  const int voices = 24;
  for (int v = 0; v < voices; ++v) {
    float centre = 350 + 1600 * std::fabs(noise());
    BandPass bp(centre, 3.0f);
    BandPass formant(centre * 2.3f, 5.0f);
    float start = 0.05f + 0.35f * std::fabs(noise());
    float rate = 2 + 5 * std::fabs(noise());  // syllables per second
    float ph = kTau * std::fabs(noise());
    for (size_t i = 0; i < t.size(); ++i) {
      float s = static_cast<float>(i) / kRate - start;
      if (s < 0) continue;
      float n = noise();
      float env = Envelope(s, 0.25f, len * 1.4f, len - start, 0.4f);
      float syll = 0.55f + 0.45f * std::sin(kTau * rate * s + ph);
      t.Add(static_cast<long>(i), (bp(n) + 0.4f * formant(n)) * env * syll * 0.3f, 0.0f);
    }
  }
  for (int w = 0; w < 2; ++w) {  // whistles: a rising then falling glide
    float start = 0.3f + 0.6f * w + 0.2f * std::fabs(noise());
    float hz = 2200 + 500 * std::fabs(noise());
    float ph = 0;
    for (long i = 0; i < static_cast<long>(0.7f * kRate); ++i) {
      float s = static_cast<float>(i) / kRate;
      float f = hz * (1 + 0.25f * std::sin(std::numbers::pi_v<float> * s / 0.7f));
      ph += kTau * f / kRate;
      t.Add(static_cast<long>(start * kRate) + i, 0.12f * std::sin(ph) * Envelope(s, 0.05f, 2, 0.7f, 0.15f), 0.0f);
    }
  }
  FadeTail(t, 0.3f);
  Normalize(t, 0.8f);
  return t;
}

// The classic pick-up: a short note and a higher ringing one, squarish.
Track Coin() {
  Track t(0.45f);
  auto square = Harmonics(5, 1.0f, 0.5f, true);
  Voice(t, 0, NoteHz(83), 0.07f, 0.001f, square, 0.5f);        // B5
  Voice(t, 0.07f, NoteHz(88), 0.38f, 0.001f, square, 0.5f);    // E6
  LowPass lp(6000);
  for (size_t i = 0; i < t.size(); ++i) t.l[i] = t.r[i] = lp(t.l[i]);
  Normalize(t, 0.8f);
  return t;
}

// Wood that splinters: a noise crack through the resonances of a box.
Track Crate() {
  Track t(0.55f);
  Noise noise(7);
  BandPass modes[] = {{170, 12}, {410, 14}, {760, 10}, {1300, 8}};
  const float levels[] = {1.0f, 0.8f, 0.5f, 0.35f};
  LowPass lp(5000);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float n = noise();
    // Two cracks: the hit, then the boards giving way.
    float exc = n * (Envelope(s, 0.0005f, 0.05f, 0.55f) + 0.6f * Envelope(s - 0.06f, 0.001f, 0.12f, 0.49f));
    float v = 0;
    for (int m = 0; m < 4; ++m) v += levels[m] * modes[m](exc);
    v += 0.25f * lp(exc);
    t.Add(static_cast<long>(i), v, 0.0f);
  }
  FadeTail(t, 0.05f);
  Normalize(t, 0.85f);
  return t;
}

// A rubber ball: a thump whose pitch drops as it squashes.
Track Ball() {
  Track t(0.35f);
  float ph = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float f = 140 + 180 * std::exp(-s * 25);
    ph += kTau * f / kRate;
    float v = (std::sin(ph) + 0.25f * std::sin(2 * ph)) * Envelope(s, 0.002f, 0.25f, 0.35f, 0.03f);
    t.Add(static_cast<long>(i), v, 0.0f);
  }
  Normalize(t, 0.85f);
  return t;
}

// A bowling pin: a hollow knock, then the clatter of it hitting the ground.
Track Pin() {
  Track t(0.6f);
  const std::vector<Partial> hollow = {{1, 1, 0.18f}, {1.58f, 0.6f, 0.12f}, {2.41f, 0.4f, 0.08f}, {3.9f, 0.2f, 0.05f}};
  Voice(t, 0.0f, 620, 0.3f, 0.0008f, hollow, 1.0f);
  Voice(t, 0.11f, 700, 0.25f, 0.0008f, hollow, 0.55f);
  Voice(t, 0.19f, 560, 0.3f, 0.0008f, hollow, 0.35f);
  Noise noise(11);
  BandPass bp(2500, 2);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    t.Add(static_cast<long>(i), 0.5f * bp(noise()) * Envelope(s, 0.0005f, 0.03f, 0.6f), 0.0f);
  }
  FadeTail(t, 0.05f);
  Normalize(t, 0.85f);
  return t;
}

Track ButtonClick() {
  Track t(0.08f);
  Voice(t, 0, 1800, 0.08f, 0.0005f, {{1, 1, 0.04f}, {2.3f, 0.3f, 0.02f}}, 1.0f);
  Noise noise(3);
  for (size_t i = 0; i < t.size(); ++i)
    t.Add(static_cast<long>(i), 0.3f * noise() * Envelope(static_cast<float>(i) / kRate, 0.0002f, 0.006f, 0.08f), 0.0f);
  Normalize(t, 0.7f);
  return t;
}

// A new car bought: two bright chimes and a shimmer of coins.
Track Purchase() {
  Track t(1.2f);
  Voice(t, 0.0f, NoteHz(91), 1.0f, 0.002f, kBell, 0.6f);   // G6
  Voice(t, 0.12f, NoteHz(96), 1.08f, 0.002f, kBell, 0.7f);  // C7
  Noise noise(5);
  for (int k = 0; k < 9; ++k) {
    float at = 0.05f + 0.07f * k + 0.03f * noise();
    Voice(t, at, 2600 + 900 * std::fabs(noise()), 0.15f, 0.0005f, {{1, 1, 0.08f}, {1.5f, 0.5f, 0.05f}}, 0.15f);
  }
  FadeTail(t, 0.1f);
  Normalize(t, 0.85f);
  return t;
}

// ---------------------------------------------------------------------- music

struct Drums {
  Noise noise{42};
  void Kick(Track& t, float at, float gain) {
    float ph = 0;
    for (long i = 0; i < static_cast<long>(0.3f * kRate); ++i) {
      float s = static_cast<float>(i) / kRate;
      ph += kTau * (45 + 90 * std::exp(-s * 30)) / kRate;
      t.Add(static_cast<long>(at * kRate) + i, gain * std::sin(ph) * Envelope(s, 0.001f, 0.22f, 0.3f, 0.02f), 0.0f);
    }
  }
  void Snare(Track& t, float at, float gain) {
    BandPass bp(1900, 1.2f);
    for (long i = 0; i < static_cast<long>(0.22f * kRate); ++i) {
      float s = static_cast<float>(i) / kRate;
      float body = 0.5f * std::sin(kTau * 190 * s) * Envelope(s, 0.001f, 0.06f, 0.22f);
      t.Add(static_cast<long>(at * kRate) + i, gain * (bp(noise()) * Envelope(s, 0.001f, 0.15f, 0.22f) + body), 0.1f);
    }
  }
  void Hat(Track& t, float at, float gain, float pan) {
    float prev = 0;
    for (long i = 0; i < static_cast<long>(0.06f * kRate); ++i) {
      float s = static_cast<float>(i) / kRate;
      float n = noise();
      float high = n - prev;  // crude high pass: hats are all hiss
      prev = n;
      t.Add(static_cast<long>(at * kRate) + i, gain * high * Envelope(s, 0.0005f, 0.04f, 0.06f), pan);
    }
  }
};

// A chord of three notes above a root, as MIDI numbers.
struct Chord {
  int root;
  bool minor;
  std::vector<int> Notes(int octaveBase) const {
    return {octaveBase + root, octaveBase + root + (minor ? 3 : 4), octaveBase + root + 7};
  }
};

// The menu: relaxed, 120 beats a minute, six bars of soft pad, plucked
// arpeggios, a round bass and light drums. 12 s.
Track MenuMusic() {
  const float beat = 0.5f, bar = 4 * beat;
  const Chord prog[] = {{0, false}, {7, false}, {9, true}, {5, false}, {2, true}, {7, false}};  // C G Am F Dm G
  Track t(6 * bar, true);
  Drums d;
  auto pad = Harmonics(6, 1.8f, 6.0f);
  auto pluck = Harmonics(6, 1.3f, 0.45f);
  auto bass = std::vector<Partial>{{1, 1, 1.2f}, {2, 0.35f, 0.6f}, {3, 0.1f, 0.3f}};
  for (int b = 0; b < 6; ++b) {
    float t0 = b * bar;
    const Chord& c = prog[b];
    std::vector<int> notes = c.Notes(60);
    // The pad swells through the bar, detuned a little between the ears.
    for (size_t k = 0; k < notes.size(); ++k) {
      Voice(t, t0, NoteHz(notes[k]) * 0.998f, bar + 0.4f, 0.5f, pad, 0.07f, -0.6f);
      Voice(t, t0, NoteHz(notes[k]) * 1.002f, bar + 0.4f, 0.5f, pad, 0.07f, 0.6f);
    }
    // Arpeggio in eighths: up the chord and an octave.
    const int order[] = {0, 1, 2, 1, 0, 1, 2, 3};
    for (int e = 0; e < 8; ++e) {
      int n = order[e] == 3 ? notes[0] + 12 : notes[order[e]];
      Voice(t, t0 + e * beat / 2, NoteHz(n + 12), 0.5f, 0.003f, pluck, 0.12f, e % 2 ? 0.4f : -0.4f);
    }
    // Bass on beats one and three, a passing note on four.
    int root = 36 + c.root;
    Voice(t, t0, NoteHz(root), 0.9f, 0.01f, bass, 0.35f);
    Voice(t, t0 + 2 * beat, NoteHz(root), 0.9f, 0.01f, bass, 0.3f);
    Voice(t, t0 + 3.5f * beat, NoteHz(root + 7), 0.45f, 0.01f, bass, 0.22f);
    for (int q = 0; q < 4; ++q) {
      if (q == 0 || q == 2) d.Kick(t, t0 + q * beat, 0.4f);
      if (q == 1 || q == 3) d.Snare(t, t0 + q * beat, 0.12f);
      d.Hat(t, t0 + q * beat + beat / 2, 0.08f, 0.3f);
    }
  }
  Normalize(t, 1.0f);
  SoftLimit(t, 1.4f);
  Normalize(t, 0.8f);
  return t;
}

// In the level: driving, 150 beats a minute in A minor, eight bars. 12.8 s.
Track GameMusic() {
  const float beat = 0.4f, bar = 4 * beat;
  const Chord prog[] = {{9, true}, {5, false}, {0, false}, {7, false},
                        {9, true}, {5, false}, {7, false}, {4, false}};  // Am F C G Am F G E
  Track t(8 * bar, true);
  Drums d;
  auto stab = Harmonics(8, 1.0f, 0.25f);
  auto bass = Harmonics(5, 1.2f, 0.35f);
  auto lead = Harmonics(6, 1.4f, 0.8f);
  const int melody[8][4] = {{76, 74, 72, 71}, {72, 69, 72, 74}, {76, 79, 76, 74}, {74, 71, 74, 79},
                            {81, 79, 76, 74}, {72, 74, 76, 77}, {79, 77, 74, 71}, {68, 71, 74, 76}};
  for (int b = 0; b < 8; ++b) {
    float t0 = b * bar;
    const Chord& c = prog[b];
    std::vector<int> notes = c.Notes(c.root > 6 ? 48 : 60);
    // Chord stabs on the off-beats, spread left and right.
    for (int q = 0; q < 4; ++q)
      for (size_t k = 0; k < notes.size(); ++k)
        Voice(t, t0 + q * beat + beat / 2, NoteHz(notes[k]), 0.2f, 0.004f, stab, 0.05f, k == 0 ? -0.5f : 0.5f);
    // Eighth-note bass, octave jumps on the off-beats.
    int root = 33 + (c.root + 3) % 12;  // around A1
    for (int e = 0; e < 8; ++e)
      Voice(t, t0 + e * beat / 2, NoteHz(root + (e % 2 ? 12 : 0)), 0.19f, 0.003f, bass, 0.3f);
    // The lead sings a note a beat.
    for (int q = 0; q < 4; ++q)
      Voice(t, t0 + q * beat, NoteHz(melody[b][q]), beat * 0.95f, 0.01f, lead, 0.1f, 0.15f, 0.006f);
    for (int q = 0; q < 4; ++q) {
      d.Kick(t, t0 + q * beat, 0.5f);
      if (q == 1 || q == 3) d.Snare(t, t0 + q * beat, 0.2f);
      d.Hat(t, t0 + q * beat + beat / 2, 0.1f, -0.3f);
      d.Hat(t, t0 + q * beat, 0.05f, 0.3f);
    }
  }
  Normalize(t, 1.0f);
  SoftLimit(t, 1.6f);
  Normalize(t, 0.8f);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1])
                                       : std::filesystem::path(SKY_CONTENT_DIR) / "sounds";
  std::filesystem::create_directories(dir);
  bool ok = true;
  auto wav = [&](const char* name, const Track& t) {
    bool w = WriteWav(dir / name, t, 1);
    std::printf("%s %s (%.2f s)\n", w ? "wrote" : "FAILED", (dir / name).c_str(), t.size() / double(kRate));
    ok &= w;
  };
  auto ogg = [&](const char* name, const Track& t, const char* title) {
    bool w = WriteOgg(dir / name, t, title);
    std::printf("%s %s (%.2f s)\n", w ? "wrote" : "FAILED", (dir / name).c_str(), t.size() / double(kRate));
    ok &= w;
  };
  wav("engine_loop.wav", EngineLoop());
  wav("countdown_tick.wav", CountdownTick());
  wav("countdown_go.wav", CountdownGo());
  wav("checkpoint.wav", Checkpoint());
  wav("level_complete.wav", LevelComplete());
  wav("cheer_1.wav", Cheer(21, 2.4f));
  wav("cheer_2.wav", Cheer(77, 2.8f));
  wav("coin.wav", Coin());
  wav("crate.wav", Crate());
  wav("ball.wav", Ball());
  wav("pin.wav", Pin());
  wav("button_click.wav", ButtonClick());
  wav("purchase.wav", Purchase());
  ogg("music_menu.ogg", MenuMusic(), "Skyramp menu");
  ogg("music_game.ogg", GameMusic(), "Skyramp level");
  return ok ? 0 : 1;
}
