// Every clip the game ships sits at its category's loudness: integrated
// loudness (EBU R128, measured with libebur128) within ±1 LU of the target,
// true peak at or under -1 dBTP. tools/make_sounds matches its clips to the
// same table; a clip dropped in by hand is held to it too.
//
// A clip shorter than one 400 ms gating block is measured followed by
// silence up to 400 ms (as the tool measures it). The loops join without a
// click.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace fs = std::filesystem;

namespace {

struct Category {
  const char* what;
  double lufs;
};

// Targets, LUFS. Cues and hits meet in the middle of the mix; engines and
// other loops sit under them (they play all the time, and several at once);
// the overrun is quieter than the pull; tyres squeal over the engine; the
// music sits under everything.
Category CategoryOf(const std::string& file) {
  auto starts = [&](const char* p) { return file.rfind(p, 0) == 0; };
  auto ends = [&](const char* p) {
    std::string s(p);
    return file.size() >= s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0;
  };
  if (starts("music_")) return {"music", -20};
  if (starts("engine_") && ends("_off.wav")) return {"engine overrun", -22};
  if (starts("engine_")) return {"engine", -20};
  if (file == "skid_loop.wav") return {"tyres", -16};
  if (ends("_loop.wav") || ends("_hum.wav")) return {"loop", -20};
  static const char* const cues[] = {"countdown_tick.wav", "countdown_go.wav", "checkpoint.wav", "level_complete.wav",
                                     "coin.wav",           "button_click.wav", "purchase.wav",   "cheer_1.wav",
                                     "cheer_2.wav"};
  for (const char* c : cues)
    if (file == c) return {"cue", -18};
  static const char* const hits[] = {"crate.wav",     "ball.wav",          "pin.wav",      "land_thump.wav",
                                     "body_hit.wav",  "nitro_burst.wav",   "laser_zap.wav", "hammer_strike.wav",
                                     "fire_ball.wav", "pendulum_swish.wav"};
  for (const char* h : hits)
    if (file == h) return {"hit", -18};
  return {nullptr, 0};
}

constexpr double kWindowLu = 1.0;
constexpr double kPeakCeilingDb = -1.0;

TEST(Loudness, EveryShippedClipSitsAtItsCategorysTarget) {
  fs::path dir = fs::path(SKY_CONTENT_DIR) / "sounds";
  int measured = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    std::string ext = e.path().extension().string();
    if (ext != ".wav" && ext != ".ogg") continue;
    SCOPED_TRACE(name);
    Category cat = CategoryOf(name);
    if (!cat.what) {
      ADD_FAILURE() << "no loudness category: add it to the table here and in tools/make_sounds";
      continue;
    }
    auto clip = sky::AudioClip::LoadFile(e.path().string());
    ASSERT_FALSE(clip->empty());
    const unsigned ch = static_cast<unsigned>(clip->channels());
    ebur128_state* st =
        ebur128_init(ch, static_cast<unsigned long>(clip->frequency()), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ASSERT_NE(st, nullptr);
    std::vector<float> buf(clip->data().size());
    std::transform(clip->data().begin(), clip->data().end(), buf.begin(), [](int16_t s) { return s / 32768.0f; });
    size_t minFrames = static_cast<size_t>(0.4 * clip->frequency());
    if (buf.size() / ch < minFrames) buf.resize(minFrames * ch, 0.0f);
    ebur128_add_frames_float(st, buf.data(), buf.size() / ch);
    double lufs = 0, peak = 0;
    ebur128_loudness_global(st, &lufs);
    for (unsigned c = 0; c < ch; ++c) {
      double p = 0;
      ebur128_true_peak(st, c, &p);
      peak = std::max(peak, p);
    }
    ebur128_destroy(&st);
    double peakDb = 20 * std::log10(std::max(peak, 1e-9));
    EXPECT_NEAR(lufs, cat.lufs, kWindowLu) << cat.what;
    EXPECT_LE(peakDb, kPeakCeilingDb) << cat.what;
    ++measured;
  }
  EXPECT_GT(measured, 0);
}

// The loops (engines, tyres, wind, hums, the music) join without a click:
// the step from the last sample back to the first is no bigger than the
// steps the clip takes inside itself nearly all the time.
TEST(Loops, JoinWithoutAClick) {
  fs::path dir = fs::path(SKY_CONTENT_DIR) / "sounds";
  int loops = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    bool loop = name.rfind("engine_", 0) == 0 || name.rfind("music_", 0) == 0 || name.find("_loop.") != std::string::npos ||
                name.find("_hum.") != std::string::npos;
    if (!loop) continue;
    SCOPED_TRACE(name);
    auto clip = sky::AudioClip::LoadFile(e.path().string());
    const auto& d = clip->data();
    const size_t ch = static_cast<size_t>(clip->channels());
    ASSERT_GT(d.size(), 1000 * ch);
    for (size_t c = 0; c < ch; ++c) {
      std::vector<int> steps;
      for (size_t i = c + ch; i < d.size(); i += ch) steps.push_back(std::abs(d[i] - d[i - ch]));
      std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
      int usual = steps[steps.size() * 999 / 1000];
      int seam = std::abs(d[c] - d[d.size() - ch + c]);
      EXPECT_LE(seam, usual) << "channel " << c;
    }
    ++loops;
  }
  EXPECT_GE(loops, 30);  // 24 engine loops, the car's and hazards' loops, the music
}

}  // namespace
