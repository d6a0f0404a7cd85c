// Synthesises the game's sounds into content/sounds.
//
//   make_sounds [output folder]     (default: the content folder's sounds/)
//
// Everything is made from sines, filtered noise and envelopes, so the clips
// are ours, small, and can be remade whenever a sound needs changing. The
// effects are written as 16-bit mono WAV (mono so that the engine can place
// them in 3D); the music as stereo OGG Vorbis. scripts/make-sounds rebuilds
// them and checks that the committed files are what the tool makes.
//
// Loops (engine, music) are rendered onto a circle: a note that rings past
// the end of the loop wraps round to its start, and filters run over the loop
// twice so that their state matches at the seam. The loop point is then just
// another sample, with no click.
#include <ebur128.h>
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

// Noise for a loop, drawn once: filters run over a loop twice (see the top),
// and both passes must hear the same noise for the seam to match.
std::vector<float> LoopNoise(Noise& noise, size_t n) {
  std::vector<float> v(n);
  for (float& x : v) x = noise();
  return v;
}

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
  if (vorbis_encode_init_vbr(&vi, 2, kRate, -0.1f) != 0) return false;  // about 45 kbit/s: the music is long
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

// ------------------------------------------------------------------ engines
//
// An engine is a train of firing pulses: every cylinder fires once per two
// turns of the crank, and each firing rings the exhaust's resonances. What
// makes one car sound unlike another is how many cylinders there are, how
// evenly they fire (a cross-plane eight lopes, a straight six purrs), the
// shape of each pulse and the pipes it rings. Each car has three loops,
// recorded at a fixed engine speed that the game bends with the revs:
//   idle   960 rpm, lumpy and soft
//   load   3000 rpm, the throttle open: hard pulses, bright, intake roar
//   off    3000 rpm, the throttle shut: thin pulses, dull, a few pops
// Every loop lasts one second, which holds a whole number of engine cycles
// at both speeds (8 and 25 cycles), so the seam is just the next firing.

struct EngineCharacter {
  const char* name;
  int cylinders;
  std::vector<float> firing;  // when each cylinder fires, as a fraction of the cycle (empty: evenly)
  std::vector<float> level;   // how hard each cylinder fires (empty: all alike)
  float pulse;                // pulse width, as a fraction of the firing interval
  float res1, res2;           // exhaust resonances, Hz
  float q1, q2;
  float body;                 // weight of the low, round part of the note
  float rasp;                 // noise riding on every firing
  float whistle;              // a turbo's whine, 0 for none
  float crackle;              // pops on the overrun
  float drive;                // saturation of the pipe
  float jitter;               // cycle-to-cycle roughness
};

const EngineCharacter kEngines[] = {
    // The hatch: a straight four, a busy, slightly nasal buzz.
    {"car0", 4, {}, {}, 0.45f, 820, 2100, 3.0f, 4.0f, 0.8f, 0.25f, 0, 0.15f, 1.6f, 0.05f},
    // The coupe: a straight six, smooth, rich and even.
    {"car1", 6, {}, {}, 0.5f, 640, 1650, 2.5f, 3.5f, 1.0f, 0.15f, 0, 0.2f, 1.4f, 0.03f},
    // The wedge: a high-strung ten, thin pulses, a shriek at the top.
    {"car2", 10, {}, {}, 0.35f, 1450, 3300, 3.5f, 5.0f, 0.5f, 0.2f, 0, 0.35f, 2.0f, 0.02f},
    // The off-roader: a big five, a warble and diesel-like clatter.
    {"car3", 5, {}, {1.0f, 0.85f, 1.1f, 0.9f, 1.05f}, 0.6f, 380, 1100, 2.0f, 3.0f, 1.4f, 0.5f, 0, 0.05f, 1.3f, 0.08f},
    // The muscle car: a cross-plane eight, the lope of uneven firing.
    {"car4", 8, {0.0f, 0.125f, 0.3125f, 0.375f, 0.5f, 0.625f, 0.8125f, 0.875f}, {1.1f, 0.9f, 1.0f, 1.05f, 0.95f, 1.1f, 0.9f, 1.0f},
     0.55f, 300, 900, 2.2f, 3.0f, 1.5f, 0.2f, 0, 0.5f, 2.2f, 0.06f},
    // The city car: a little three, a thrum with an off-beat.
    {"car5", 3, {}, {1.0f, 0.8f, 0.9f}, 0.5f, 950, 2500, 3.0f, 4.0f, 0.6f, 0.3f, 0, 0.05f, 1.4f, 0.06f},
    // The pickup: a big slow eight, deep and heavy, more rumble than bark.
    {"car6", 8, {0.0f, 0.125f, 0.3125f, 0.375f, 0.5f, 0.625f, 0.8125f, 0.875f}, {}, 0.7f, 210, 620, 1.8f, 2.5f, 1.8f, 0.3f, 0,
     0.1f, 1.8f, 0.05f},
    // The rally hatch: a hard four with a turbo's whistle and overrun bangs.
    {"car7", 4, {}, {}, 0.4f, 1100, 2700, 3.5f, 4.5f, 0.7f, 0.4f, 0.05f, 0.8f, 2.4f, 0.04f},
};

constexpr float kIdleRpm = 960, kDriveRpm = 3000;

enum class EngineLayer { Idle, Load, Off };

Track EngineVoice(const EngineCharacter& e, EngineLayer layer, uint32_t seed) {
  const float rpm = layer == EngineLayer::Idle ? kIdleRpm : kDriveRpm;
  const float cycleHz = rpm / 120;  // a four-stroke cycle is two turns
  const int cycles = static_cast<int>(std::lround(cycleHz));
  Track t(1.0f, true);
  const long n = static_cast<long>(t.size());
  Noise noise(seed);
  const float amp = layer == EngineLayer::Load ? 1.0f : layer == EngineLayer::Idle ? 0.55f : 0.3f;
  const float width = e.pulse * (layer == EngineLayer::Load ? 0.8f : layer == EngineLayer::Off ? 1.4f : 1.1f);
  const float jitter = e.jitter * (layer == EngineLayer::Idle ? 2.5f : 1.0f);
  std::vector<float> exc(t.size()), env(t.size());
  const float interval = 1.0f / (cycleHz * e.cylinders);
  const long w = std::max(8L, static_cast<long>(width * interval * kRate));
  for (int c = 0; c < cycles; ++c)
    for (int k = 0; k < e.cylinders; ++k) {
      float off = e.firing.empty() ? static_cast<float>(k) / e.cylinders : e.firing[static_cast<size_t>(k)];
      float lvl = e.level.empty() ? 1.0f : e.level[static_cast<size_t>(k)];
      float a = amp * lvl * (1 + jitter * noise());
      long at = static_cast<long>((c + off) / cycleHz * kRate + jitter * 0.1f * interval * kRate * noise());
      for (long i = 0; i < w; ++i) {
        float x = static_cast<float>(i) / w;
        float shape = std::sin(std::numbers::pi_v<float> * x);
        long j = ((at + i) % n + n) % n;
        exc[static_cast<size_t>(j)] += a * shape * shape * (1 - 0.6f * x);
        env[static_cast<size_t>(j)] += a * shape;
      }
    }
  // Overrun pops: a few sharp cracks among the firings.
  std::vector<float> pops(t.size());
  if (layer == EngineLayer::Off && e.crackle > 0) {
    int count = static_cast<int>(6 * e.crackle) + 1;
    for (int p = 0; p < count; ++p) {
      long at = static_cast<long>(std::fabs(noise()) * n);
      for (long i = 0; i < 300; ++i)
        pops[static_cast<size_t>((at + i) % n)] += e.crackle * noise() * std::exp(-i / 60.0f);
    }
  }
  std::vector<float> nz = LoopNoise(noise, t.size());
  BandPass r1(e.res1 * (layer == EngineLayer::Off ? 0.8f : 1.0f), e.q1), r2(e.res2, e.q2);
  BandPass raspBand(layer == EngineLayer::Load ? 2400 : 1500, 1.2f), popBand(1700, 1.5f);
  LowPass bodyLp(layer == EngineLayer::Load ? 420 : 260), tone(layer == EngineLayer::Off ? 1800 : 7000);
  float whistlePh = 0;
  for (int pass = 0; pass < 2; ++pass)  // the second pass starts where the loop ends: no seam
    for (size_t i = 0; i < t.size(); ++i) {
      float x = exc[i];
      float v = e.body * bodyLp(x) * 3 + r1(x) * 1.2f + 0.5f * r2(x);
      float grit = raspBand(nz[i]) * env[i] * e.rasp * (layer == EngineLayer::Load ? 1.6f : 0.6f);
      v += grit + popBand(pops[i]);
      if (layer == EngineLayer::Load && e.whistle > 0) {
        whistlePh += kTau * 3000 / kRate;  // 3 kHz at 3000 rpm: 3000 cycles fill the second exactly
        v += e.whistle * std::sin(whistlePh);
      }
      v = std::tanh(v * e.drive) / std::tanh(e.drive);
      v = tone(v);
      if (pass) t.l[i] = t.r[i] = v;
    }
  return t;
}

// ------------------------------------------------------------ car and world

// Tyres at the limit: a squeal of close, wandering tones over a hiss of rubber.
Track SkidLoop() {
  Track t(2.0f, true);
  Noise noise(31);
  BandPass a(1150, 18), b(1720, 20), c(2480, 16);
  LowPass hiss(3500);
  std::vector<float> nz = LoopNoise(noise, t.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < t.size(); ++i) {
      float s = static_cast<float>(i) / kRate;
      float x = nz[i];
      // The squeal breathes at 3 and 5 per loop (whole cycles: the seam matches).
      float wob = 0.7f + 0.3f * std::sin(kTau * 1.5f * s) * std::sin(kTau * 2.5f * s);
      float v = wob * (a(x) * 1.0f + b(x) * 0.7f + c(x) * 0.4f) + 0.08f * hiss(x);
      if (pass) t.l[i] = t.r[i] = v;
    }
  return t;
}

// Air over the body: low roar with slow gusts.
Track WindLoop() {
  Track t(4.0f, true);
  Noise noise(37);
  LowPass lp(600), lp2(140);
  BandPass whistle(900, 4);
  std::vector<float> nz = LoopNoise(noise, t.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < t.size(); ++i) {
      float s = static_cast<float>(i) / kRate;
      float x = nz[i];
      float gust = 0.75f + 0.25f * std::sin(kTau * 0.5f * s) + 0.1f * std::sin(kTau * 1.25f * s);
      float v = gust * (lp(x) * 1.5f + lp2(x) * 2.0f + 0.15f * whistle(x) * gust);
      if (pass) t.l[i] = t.r[i] = v;
    }
  return t;
}

// Metal dragged over concrete: a harsh band of noise full of little catches.
Track ScrapeLoop() {
  Track t(2.0f, true);
  Noise noise(41);
  BandPass a(2600, 3), b(5200, 4), grind(380, 2);
  std::vector<float> catches(t.size());
  for (int k = 0; k < 40; ++k) {
    long at = static_cast<long>(std::fabs(noise()) * t.size());
    for (long i = 0; i < 400; ++i) catches[static_cast<size_t>((at + i) % t.size())] += noise() * std::exp(-i / 90.0f);
  }
  std::vector<float> nz = LoopNoise(noise, t.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < t.size(); ++i) {
      float x = nz[i];
      float v = a(x) * 0.9f + b(x) * 0.5f + grind(x) * 0.6f + 1.5f * a(catches[i]);
      if (pass) t.l[i] = t.r[i] = v;
    }
  return t;
}

// Wheels back on the ground: a heavy low thud and the clunk of the springs.
Track LandThump() {
  Track t(0.6f);
  Noise noise(43);
  float ph = 0;
  LowPass lp(900);
  BandPass clunk(520, 6);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    ph += kTau * (48 + 70 * std::exp(-s * 22)) / kRate;
    float thud = std::sin(ph) * Envelope(s, 0.002f, 0.3f, 0.6f, 0.05f);
    float n = noise();
    float rattle = clunk(n) * Envelope(s - 0.015f, 0.001f, 0.08f, 0.5f) * 1.6f + lp(n) * Envelope(s, 0.001f, 0.05f, 0.6f);
    t.Add(static_cast<long>(i), thud + 0.6f * rattle, 0.0f);
  }
  FadeTail(t, 0.05f);
  return t;
}

// The body hitting something: a crunch of sheet metal and its ring.
Track BodyHit() {
  Track t(0.8f);
  Noise noise(47);
  const std::vector<Partial> panel = {{1, 1, 0.35f}, {1.71f, 0.7f, 0.25f}, {2.93f, 0.5f, 0.2f}, {4.2f, 0.3f, 0.12f}};
  Voice(t, 0.0f, 310, 0.8f, 0.001f, panel, 0.5f);
  BandPass crunch(1800, 1.5f), low(160, 2);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float n = noise();
    float v = crunch(n) * (Envelope(s, 0.0005f, 0.07f, 0.8f) + 0.5f * Envelope(s - 0.05f, 0.001f, 0.1f, 0.7f)) * 1.4f;
    v += low(n) * Envelope(s, 0.001f, 0.15f, 0.8f) * 3;
    t.Add(static_cast<long>(i), v, 0.0f);
  }
  FadeTail(t, 0.08f);
  return t;
}

// Nitro: a rushing burst whose band sweeps up, with a deep thump under it.
Track NitroBurst() {
  Track t(1.4f);
  Noise noise(53);
  float ph = 0;
  float low = 0, band = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float hz = 300 + 2600 * (1 - std::exp(-s * 3));
    float f = 2 * std::sin(std::numbers::pi_v<float> * hz / kRate);
    float x = noise();
    low += f * band;
    float high = x - low - 0.7f * band;
    band += f * high;
    ph += kTau * 55 / kRate;
    float v = band * Envelope(s, 0.03f, 1.4f, 1.4f, 0.3f) + 0.8f * std::sin(ph) * Envelope(s, 0.005f, 0.25f, 1.4f);
    t.Add(static_cast<long>(i), v, 0.0f);
  }
  return t;
}

// The laser's beam: a buzzing hum with a slow shimmer (a loop).
Track LaserHum() {
  Track t(1.0f, true);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float v = 0;
    for (int h = 1; h <= 9; ++h) v += std::sin(kTau * 120.0f * h * s + h) / h;
    v *= 0.8f + 0.2f * std::sin(kTau * 6 * s);
    v += 0.25f * std::sin(kTau * 1800 * s) * (0.5f + 0.5f * std::sin(kTau * 3 * s));
    t.l[i] = t.r[i] = v;
  }
  return t;
}

// The laser firing: a downward zap.
Track LaserZap() {
  Track t(0.45f);
  float ph = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    ph += kTau * (2400 * std::exp(-s * 9) + 180) / kRate;
    float v = (std::sin(ph) + 0.4f * std::sin(3 * ph)) * Envelope(s, 0.001f, 0.35f, 0.45f, 0.03f);
    t.Add(static_cast<long>(i), v, 0.0f);
  }
  return t;
}

// The hammer's strike: a heavy wooden slam with a metallic edge.
Track HammerStrike() {
  Track t(0.9f);
  Noise noise(59);
  const std::vector<Partial> beam = {{1, 1, 0.4f}, {2.3f, 0.5f, 0.25f}, {3.8f, 0.35f, 0.15f}, {6.1f, 0.2f, 0.08f}};
  Voice(t, 0.0f, 95, 0.9f, 0.001f, beam, 0.9f);
  BandPass crack(1200, 2), lowBand(120, 1.5f);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float n = noise();
    t.Add(static_cast<long>(i), crack(n) * Envelope(s, 0.0005f, 0.05f, 0.9f) * 2 + lowBand(n) * Envelope(s, 0.001f, 0.3f, 0.9f) * 3,
          0.0f);
  }
  FadeTail(t, 0.1f);
  return t;
}

// A fire ball going off: a roaring whoomp that crackles away.
Track FireBall() {
  Track t(1.8f);
  Noise noise(61);
  LowPass roar(500), roar2(150);
  BandPass crackle(2200, 2);
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float n = noise();
    float v = (roar(n) * 2 + roar2(n) * 3) * Envelope(s, 0.04f, 1.5f, 1.8f, 0.3f);
    if (std::fabs(noise()) > 0.997f) v += 4 * noise() * Envelope(s, 0.1f, 1.2f, 1.8f);
    v += crackle(n) * 0.3f * Envelope(s, 0.2f, 1.0f, 1.8f, 0.3f);
    t.Add(static_cast<long>(i), v, 0.0f);
  }
  return t;
}

// Something big swinging past: a swelling, falling whoosh.
Track PendulumSwish() {
  Track t(1.1f);
  Noise noise(67);
  float low = 0, band = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    float s = static_cast<float>(i) / kRate;
    float swell = std::sin(std::numbers::pi_v<float> * s / 1.1f);
    float hz = 250 + 700 * swell;
    float f = 2 * std::sin(std::numbers::pi_v<float> * hz / kRate);
    low += f * band;
    float high = noise() - low - 0.5f * band;
    band += f * high;
    t.Add(static_cast<long>(i), band * swell * swell, 0.0f);
  }
  return t;
}

// The turntable's motor and gears: a low hum and a rolling clatter (a loop).
Track TurntableHum() {
  Track t(2.0f, true);
  Noise noise(71);
  BandPass gear(700, 5);
  std::vector<float> nz = LoopNoise(noise, t.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < t.size(); ++i) {
      float s = static_cast<float>(i) / kRate;
      float v = 0.6f * std::sin(kTau * 50 * s) + 0.3f * std::sin(kTau * 100 * s) + 0.15f * std::sin(kTau * 150 * s);
      float tick = std::pow(0.5f + 0.5f * std::sin(kTau * 12 * s), 8.0f);  // teeth passing, 24 per loop
      v += gear(nz[i]) * (0.3f + 1.5f * tick);
      if (pass) t.l[i] = t.r[i] = v;
    }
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



// A longer piece for a world: four sections of eight bars (intro, theme,
// bridge, theme again with a counter-melody) over the world's own chords,
// tempo and instruments; long enough (at least 90 s) that a level never
// hears it twice, and on the circle like every loop.
struct SongStyle {
  const char* title;
  float bpm;
  int key;                            // MIDI of the tonic, around C4
  std::vector<Chord> theme, bridge;   // four bars each, relative to the key
  std::vector<Partial> lead, pad, pluck, bass;
  float leadVibrato;
  float drums;      // 0 none .. 1 full kit
  bool fourOnFloor;  // a kick on every beat
  float swing;       // 0 straight .. 0.3 lazy eighths
  uint32_t seed;
};

Track Song(const SongStyle& st, float minSeconds) {
  const float beat = 60.0f / st.bpm, bar = 4 * beat;
  int bars = 32;
  while (bars * bar < minSeconds) bars += 4;
  Track t(bars * bar, true);
  Drums d;
  d.noise = Noise(st.seed);
  Noise pick(st.seed * 7 + 1);
  // Two four-bar melodies made once from the chord tones and reused, so the
  // piece has tunes that come back rather than notes at random.
  auto melody = [&](const std::vector<Chord>& prog) {
    std::vector<std::vector<int>> m;
    for (const Chord& c : prog) {
      std::vector<int> notes = c.Notes(st.key + 12);
      std::vector<int> barNotes;
      int prev = notes[0];
      for (int q = 0; q < 8; ++q) {
        int choice = notes[static_cast<size_t>(std::fabs(pick()) * 2.99f)];
        if (std::fabs(pick()) < 0.3f) choice += 12;
        if (std::fabs(choice - prev) > 7) choice = prev + (choice > prev ? 2 : -2);
        barNotes.push_back(std::fabs(pick()) < 0.2f ? -1 : choice);  // -1 rests
        prev = choice;
      }
      m.push_back(barNotes);
    }
    return m;
  };
  auto themeTune = melody(st.theme), bridgeTune = melody(st.bridge);
  for (int b = 0; b < bars; ++b) {
    int section = (b / 8) % 4;  // 0 intro, 1 theme, 2 bridge, 3 theme + counter
    bool bridge = section == 2;
    const auto& prog = bridge ? st.bridge : st.theme;
    const Chord& c = prog[static_cast<size_t>(b % 4)];
    const auto& tune = bridge ? bridgeTune : themeTune;
    float t0 = b * bar;
    std::vector<int> notes = c.Notes(st.key);
    for (size_t k = 0; k < notes.size(); ++k) {
      Voice(t, t0, NoteHz(notes[k]) * 0.998f, bar + 0.5f, 0.4f, st.pad, 0.05f, -0.6f);
      Voice(t, t0, NoteHz(notes[k]) * 1.002f, bar + 0.5f, 0.4f, st.pad, 0.05f, 0.6f);
    }
    int root = st.key - 24 + c.root;
    for (int e = 0; e < 8; ++e) {
      float at = t0 + e * beat / 2 + (e % 2 ? st.swing * beat / 2 : 0.0f);
      if (section > 0 || e % 4 == 0)
        Voice(t, at, NoteHz(root + ((e == 3 || e == 7) ? 7 : 0)), beat * 0.45f, 0.004f, st.bass, 0.26f);
      if (section != 1 || b % 2) {  // the arpeggio drops out under the first theme's odd bars
        const int order[] = {0, 1, 2, 1, 2, 1, 0, 1};
        Voice(t, at, NoteHz(notes[static_cast<size_t>(order[e])] + 12), beat * 0.6f, 0.002f, st.pluck, 0.07f,
              e % 2 ? 0.45f : -0.45f);
      }
    }
    if (section == 1 || section == 3 || (bridge && b % 2 == 0)) {
      const auto& line = tune[static_cast<size_t>(b % 4)];
      for (int q = 0; q < 8; ++q) {
        if (line[static_cast<size_t>(q)] < 0) continue;
        float at = t0 + q * beat / 2 + (q % 2 ? st.swing * beat / 2 : 0.0f);
        Voice(t, at, NoteHz(line[static_cast<size_t>(q)]), beat * 0.5f, 0.01f, st.lead, 0.09f, 0.15f, st.leadVibrato);
      }
    }
    if (section == 3)  // the counter-melody: the bridge tune an octave down, on the other side
      for (int q = 0; q < 8; q += 2) {
        int n = bridgeTune[static_cast<size_t>(b % 4)][static_cast<size_t>(q)];
        if (n >= 0) Voice(t, t0 + q * beat / 2, NoteHz(n - 12), beat * 0.9f, 0.02f, st.lead, 0.05f, -0.4f);
      }
    if (st.drums > 0 && section > 0) {
      for (int q = 0; q < 4; ++q) {
        if (st.fourOnFloor || q == 0 || q == 2) d.Kick(t, t0 + q * beat, 0.45f * st.drums);
        if (q == 1 || q == 3) d.Snare(t, t0 + q * beat, 0.16f * st.drums);
        d.Hat(t, t0 + q * beat + beat / 2 + st.swing * beat / 2, 0.08f * st.drums, 0.3f);
        if (section == 3) d.Hat(t, t0 + q * beat, 0.04f * st.drums, -0.3f);
      }
      if (b % 8 == 7)  // a fill into the next section
        for (int k = 0; k < 4; ++k) d.Snare(t, t0 + 3 * beat + k * beat / 4, 0.1f * st.drums * (1 + 0.3f * k));
    }
  }
  Normalize(t, 1.0f);
  SoftLimit(t, 1.5f);
  return t;
}

// The worlds' tracks, in the order of the environment list.
std::vector<SongStyle> WorldSongs() {
  auto soft = Harmonics(6, 1.8f, 5.0f);
  auto reed = Harmonics(7, 1.3f, 1.2f);
  auto marimba = std::vector<Partial>{{1, 1, 0.35f}, {4, 0.25f, 0.08f}, {10, 0.05f, 0.03f}};
  auto twang = Harmonics(8, 1.1f, 0.7f);
  auto synth = Harmonics(9, 0.9f, 0.6f);
  auto bell = std::vector<Partial>{{1, 1, 1.4f}, {2.0f, 0.5f, 0.9f}, {2.76f, 0.3f, 0.5f}, {5.4f, 0.15f, 0.25f}};
  auto roundBass = std::vector<Partial>{{1, 1, 0.6f}, {2, 0.3f, 0.3f}, {3, 0.1f, 0.2f}};
  auto punchBass = Harmonics(6, 1.0f, 0.3f);
  return {
      {"Skyramp: sunny isles", 112, 62, {{0, false}, {7, false}, {9, true}, {5, false}},
       {{5, false}, {7, false}, {4, true}, {9, true}}, Harmonics(5, 1.5f, 0.9f), soft, marimba, roundBass, 0.004f, 0.8f,
       false, 0.18f, 101},
      {"Skyramp: sunset canyon", 92, 57, {{0, true}, {10, false}, {8, false}, {7, false}},
       {{5, true}, {0, true}, {3, false}, {7, false}}, twang, reed, twang, roundBass, 0.008f, 0.7f, false, 0.25f, 202},
      {"Skyramp: night city", 124, 57, {{0, true}, {8, false}, {3, false}, {10, false}},
       {{5, true}, {8, false}, {10, false}, {7, true}}, synth, Harmonics(8, 1.2f, 4.0f), synth, punchBass, 0.003f, 1.0f,
       true, 0.0f, 303},
      {"Skyramp: snow peaks", 100, 64, {{0, false}, {2, false}, {9, true}, {7, false}},
       {{5, false}, {2, false}, {4, true}, {7, false}}, bell, soft, bell, roundBass, 0.0f, 0.5f, false, 0.0f, 404},
      {"Skyramp: green valley", 118, 60, {{0, false}, {5, false}, {7, false}, {0, false}},
       {{9, true}, {5, false}, {2, true}, {7, false}}, reed, soft, twang, roundBass, 0.006f, 0.8f, false, 0.12f, 505},
  };
}

SongStyle MenuSong() {
  return {"Skyramp menu", 104, 60, {{0, false}, {7, false}, {9, true}, {5, false}},
          {{2, true}, {7, false}, {4, true}, {5, false}}, Harmonics(5, 1.6f, 1.0f), Harmonics(6, 1.8f, 6.0f),
          Harmonics(6, 1.3f, 0.45f), std::vector<Partial>{{1, 1, 1.2f}, {2, 0.35f, 0.6f}, {3, 0.1f, 0.3f}}, 0.004f,
          0.6f, false, 0.1f, 606};
}

// ----------------------------------------------------------------- loudness
//
// Every clip leaves here at its category's loudness (EBU R128 integrated,
// measured by libebur128), with its true peak under the ceiling; the
// loudness test over content/sounds holds the same table. A clip shorter
// than one 400 ms gating block is measured with silence after it up to
// 400 ms, in the tool and in the test alike.

struct Loudness {
  double lufs = -HUGE_VAL, peakDb = -HUGE_VAL;
};

Loudness Measure(const Track& t, int channels) {
  Loudness out;
  ebur128_state* st = ebur128_init(static_cast<unsigned>(channels), kRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  if (!st) return out;
  size_t frames = std::max(t.size(), static_cast<size_t>(0.4 * kRate));
  std::vector<float> buf(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < t.size(); ++i) {
    float l = std::clamp(t.l[i], -1.0f, 1.0f), r = std::clamp(t.r[i], -1.0f, 1.0f);
    if (channels == 1) buf[i] = static_cast<float>(std::lround(0.5f * (l + r) * 32767)) / 32768.0f;
    else {
      buf[2 * i] = static_cast<float>(std::lround(l * 32767)) / 32768.0f;
      buf[2 * i + 1] = static_cast<float>(std::lround(r * 32767)) / 32768.0f;
    }
  }
  ebur128_add_frames_float(st, buf.data(), frames);
  ebur128_loudness_global(st, &out.lufs);
  double peak = 0;
  for (int c = 0; c < channels; ++c) {
    double p = 0;
    ebur128_true_peak(st, static_cast<unsigned>(c), &p);
    peak = std::max(peak, p);
  }
  out.peakDb = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
  ebur128_destroy(&st);
  return out;
}

constexpr double kPeakCeilingDb = -1.0;

// Gain to the target, then (when the peaks would pass the ceiling) a soft
// limiter and another gain, a few rounds until both hold.
Loudness MatchLoudness(Track& t, int channels, double target) {
  Normalize(t, 0.5f);  // within the sample range before the first measure
  Loudness m = Measure(t, channels);
  for (int round = 0; round < 8; ++round) {
    float g = static_cast<float>(std::pow(10.0, (target - m.lufs) / 20));
    for (size_t i = 0; i < t.size(); ++i) {
      t.l[i] *= g;
      t.r[i] *= g;
    }
    m = Measure(t, channels);
    if (m.peakDb <= kPeakCeilingDb - 0.2) break;
    float ceiling = static_cast<float>(std::pow(10.0, (kPeakCeilingDb - 0.6) / 20));
    for (size_t i = 0; i < t.size(); ++i) {
      t.l[i] = ceiling * std::tanh(t.l[i] / ceiling);
      t.r[i] = ceiling * std::tanh(t.r[i] / ceiling);
    }
    m = Measure(t, channels);
    if (std::fabs(m.lufs - target) < 0.3 && m.peakDb <= kPeakCeilingDb - 0.1) break;
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1])
                                       : std::filesystem::path(SKY_CONTENT_DIR) / "sounds";
  std::filesystem::create_directories(dir);
  bool ok = true;
  // Targets in LUFS, by what a clip is: the same table as the loudness test.
  constexpr double kCue = -18, kHit = -18, kLoop = -20, kMusic = -20;
  constexpr double kLoud = -16;  // the squeal of tyres: over the engine, as it is on a real car
  auto report = [&](const std::filesystem::path& f, bool w, const Track& t, const Loudness& l) {
    std::printf("%s %s (%.2f s, %.1f LUFS, %.1f dBTP)\n", w ? "wrote" : "FAILED", f.c_str(), t.size() / double(kRate),
                l.lufs, l.peakDb);
    ok &= w;
  };
  auto wav = [&](const std::string& name, Track t, double target) {
    Loudness l = MatchLoudness(t, 1, target);
    report(dir / name, WriteWav(dir / name, t, 1), t, l);
  };
  auto ogg = [&](const std::string& name, Track t, const char* title) {
    Loudness l = MatchLoudness(t, 2, kMusic);
    report(dir / name, WriteOgg(dir / name, t, title), t, l);
  };
  std::string only = argc > 2 ? argv[2] : "";  // a single file by name, for quick work on one sound
  auto want = [&](const std::string& name) { return only.empty() || only == name; };
  for (size_t i = 0; i < std::size(kEngines); ++i) {
    const EngineCharacter& e = kEngines[i];
    std::string base = std::string("engine_") + e.name;
    uint32_t seed = static_cast<uint32_t>(100 + 10 * i);
    if (want(base + "_idle.wav")) wav(base + "_idle.wav", EngineVoice(e, EngineLayer::Idle, seed), kLoop);
    if (want(base + "_load.wav")) wav(base + "_load.wav", EngineVoice(e, EngineLayer::Load, seed + 1), kLoop);
    if (want(base + "_off.wav")) wav(base + "_off.wav", EngineVoice(e, EngineLayer::Off, seed + 2), kLoop - 2);
  }
  struct Clip {
    const char* name;
    Track (*make)();
    double target;
  };
  const Clip clips[] = {
      {"countdown_tick.wav", CountdownTick, kCue}, {"countdown_go.wav", CountdownGo, kCue},
      {"checkpoint.wav", Checkpoint, kCue},        {"level_complete.wav", LevelComplete, kCue},
      {"coin.wav", Coin, kCue},                    {"button_click.wav", ButtonClick, kCue},
      {"purchase.wav", Purchase, kCue},            {"crate.wav", Crate, kHit},
      {"ball.wav", Ball, kHit},                    {"pin.wav", Pin, kHit},
      {"land_thump.wav", LandThump, kHit},         {"body_hit.wav", BodyHit, kHit},
      {"nitro_burst.wav", NitroBurst, kHit},       {"laser_zap.wav", LaserZap, kHit},
      {"hammer_strike.wav", HammerStrike, kHit},   {"fire_ball.wav", FireBall, kHit},
      {"pendulum_swish.wav", PendulumSwish, kHit}, {"skid_loop.wav", SkidLoop, kLoud},
      {"wind_loop.wav", WindLoop, kLoop},          {"scrape_loop.wav", ScrapeLoop, kLoop},
      {"laser_hum.wav", LaserHum, kLoop},          {"turntable_hum.wav", TurntableHum, kLoop},
  };
  for (const Clip& c : clips)
    if (want(c.name)) wav(c.name, c.make(), c.target);
  if (want("cheer_1.wav")) wav("cheer_1.wav", Cheer(21, 2.4f), kCue);
  if (want("cheer_2.wav")) wav("cheer_2.wav", Cheer(77, 2.8f), kCue);
  if (want("music_menu.ogg")) ogg("music_menu.ogg", Song(MenuSong(), 90), "Skyramp menu");
  std::vector<SongStyle> songs = WorldSongs();
  for (size_t i = 0; i < songs.size(); ++i) {
    std::string name = "music_env" + std::to_string(i) + ".ogg";
    if (want(name)) ogg(name, Song(songs[i], 90), songs[i].title);
  }
  return ok ? 0 : 1;
}
