// Listening to a whole run: the autopilot drives a level in-process with the
// sound mixed through OpenAL's loopback device into a WAV in simulated time
// (as `--audio-dump` does), while the test notes, frame by frame, where in
// the recording each moment falls and what the car was doing (its speed, as
// `--trace` writes it, and its revs). The recording is then read back and
// analysed: the engine's pitch, the coin, the landings and the skid, the
// silence of pause and of music stored at 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/vehicle_sounds.h"
#include "e2e/in_process_game.h"
#include "e2e/run_game.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/wheel_collider.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "state/database_strings.h"

namespace fs = std::filesystem;
using sky::PrefsStore;

namespace {

constexpr int kRate = sky::AudioService::kFrequency;

// The recording as one channel (the mean of left and right).
std::vector<float> ReadMonoWav(const fs::path& file, int& channels, int& rate) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  channels = rate = 0;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return out;
  uint16_t ch = 0;
  uint32_t r = 0, dataBytes = 0;
  std::memcpy(&ch, bytes.data() + 22, 2);
  std::memcpy(&r, bytes.data() + 24, 4);
  std::memcpy(&dataBytes, bytes.data() + 40, 4);
  channels = ch;
  rate = static_cast<int>(r);
  size_t n = std::min<size_t>(dataBytes, bytes.size() - 44) / 2 / std::max<uint16_t>(ch, 1);
  out.resize(n);
  const int16_t* s = reinterpret_cast<const int16_t*>(bytes.data() + 44);
  for (size_t i = 0; i < n; ++i) {
    float v = 0;
    for (int c = 0; c < ch; ++c) v += s[i * ch + static_cast<size_t>(c)];
    out[i] = v / ch / 32768.0f;
  }
  return out;
}

std::vector<float> ClipSamples(const std::string& name) {
  auto clip = sky::AudioClip::LoadFile(std::string(SKY_CONTENT_DIR) + "/sounds/" + name);
  std::vector<float> out;
  const auto& d = clip->data();
  int ch = std::max(1, clip->channels());
  for (size_t i = 0; i + static_cast<size_t>(ch) - 1 < d.size(); i += static_cast<size_t>(ch)) {
    float v = 0;
    for (int c = 0; c < ch; ++c) v += d[i + static_cast<size_t>(c)];
    out.push_back(v / ch / 32768.0f);
  }
  return out;
}

// How much of `templ` the mix holds at `at`: the least-squares gain, best
// over a few milliseconds either side (a voice starts within a mix block).
float GainAt(const std::vector<float>& mix, const std::vector<float>& templ, long at, long slack = 1200,
             long* where = nullptr) {
  double tt = 0;
  for (float v : templ) tt += double(v) * v;
  float best = 0;
  for (long lag = -slack; lag <= slack; lag += 1) {
    long s = at + lag;
    if (s < 0 || s + static_cast<long>(templ.size()) > static_cast<long>(mix.size())) continue;
    double dot = 0;
    for (size_t i = 0; i < templ.size(); i += 2) dot += double(mix[static_cast<size_t>(s) + i]) * templ[i];
    float g = static_cast<float>(2 * dot / tt);
    if (g > best) {
      best = g;
      if (where) *where = s;
    }
  }
  return best;
}

float Rms(const std::vector<float>& x, long from, long to) {
  from = std::max(0L, from);
  to = std::min(static_cast<long>(x.size()), to);
  if (to <= from) return 0;
  double e = 0;
  for (long i = from; i < to; ++i) e += double(x[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
  return static_cast<float>(std::sqrt(e / double(to - from)));
}

// The engine's firing frequency in a stretch of the mix: a low-passed
// autocorrelation, taking the shortest period that repeats nearly as well
// as the best one (an engine's whole cycle also repeats, at a fraction of
// the firing rate).
float Fundamental(const std::vector<float>& mix, long at, long len, float lo, float hi) {
  if (at < 0 || at + len > static_cast<long>(mix.size())) return 0;
  const int dec = 4;
  std::vector<float> x;
  float y = 0, k = 1 - std::exp(-2 * 3.14159265f * 900.0f / kRate);
  for (long i = at; i < at + len; ++i) {
    y += k * (mix[static_cast<size_t>(i)] - y);
    if ((i - at) % dec == 0) x.push_back(y);
  }
  float mean = 0;
  for (float v : x) mean += v;
  mean /= x.size();
  for (float& v : x) v -= mean;
  const float rate = static_cast<float>(kRate) / dec;
  int minLag = static_cast<int>(rate / hi), maxLag = static_cast<int>(rate / lo);
  std::vector<float> ac(static_cast<size_t>(maxLag + 2), 0);
  double e0 = 0;
  for (float v : x) e0 += double(v) * v;
  if (e0 <= 1e-12) return 0;
  for (int lag = minLag; lag <= maxLag + 1; ++lag) {
    double s = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < x.size(); ++i) s += double(x[i]) * x[i + static_cast<size_t>(lag)];
    ac[static_cast<size_t>(lag)] = static_cast<float>(s / e0 * x.size() / (x.size() - lag));
  }
  float best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, ac[static_cast<size_t>(lag)]);
  if (best < 0.3f) return 0;
  for (int lag = minLag + 1; lag <= maxLag; ++lag) {
    float a = ac[static_cast<size_t>(lag)];
    if (a >= 0.85f * best && a >= ac[static_cast<size_t>(lag - 1)] && a >= ac[static_cast<size_t>(lag + 1)]) {
      // Parabolic interpolation around the peak.
      float l = ac[static_cast<size_t>(lag - 1)], r = ac[static_cast<size_t>(lag + 1)];
      float d = (l - r) / (2 * (l - 2 * a + r) + 1e-9f);
      return rate / (lag + std::clamp(d, -0.5f, 0.5f));
    }
  }
  return 0;
}

// What the test saw at one frame, and where that frame's sound begins in
// the recording.
struct Moment {
  long sample = 0;  // first sample of the frame's sound
  double time = 0;  // game seconds
  float speed = 0;  // km/h, as the driver's trace writes it
  float rpm = 0;
  int gear = 0;
  int coins = 0;
  bool grounded = true;
  bool allGrounded = true;
  float ratio = 0;  // of the gear engaged
  float fall = 0;  // m/s downward
  float skid = 0;  // the car's skid mix
  float scale = 1;
  std::string countdown;  // the countdown's number on screen
};

class AudioRun : public ::testing::Test {
 protected:
  void SetUp() override { data_ = e2e::FreshDataDir(); }
  void TearDown() override {
    game_.Stop();
    fs::remove_all(data_);
  }
  bool Start(float musicVolume, int level = 0) {
    std::string err;
    wav_ = data_ / "mix.wav";
    bool ok = game_.Start(data_, err, [&](sky::app::Options& o) { o.audioDump = wav_.string(); });
    EXPECT_TRUE(ok) << err;
    if (!ok) return false;
    EXPECT_NE(sky::AudioService::current(), nullptr);
    PrefsStore::SetFloat(DatabaseStrings::MusicVolume, musicVolume);
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, 0);
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, level);
    PrefsStore::SetInt(DatabaseStrings::SelectedCar, 0);
    PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, 0);
    EXPECT_TRUE(game_.engine()->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
    return true;
  }
  static GameActionManager* Gam() { return GameActionManager::instance.get(); }
  void Frame() {
    Moment m;
    m.sample = static_cast<long>(sky::AudioService::current()->recordedFrames());
    game_.Frame();
    m.time = sky::Time::time();
    if (musicStart_ < 0 && Gam() && Gam()->BgMusic)
      if (auto* music = Gam()->BgMusic->GetComponent<sky::AudioSource>(); music && music->isPlaying())
        musicStart_ = m.sample - static_cast<long>(music->time() * kRate);
    m.scale = sky::Time::timeScale();
    if (Gam()) m.coins = Gam()->gameCoins;
    if (Gam() && Gam()->CountDown) m.countdown = Gam()->CountDown->text;
    sky::GameObject* car = Gam() ? Gam()->selectedVehicle.get() : nullptr;
    if (auto* vc = car ? car->GetComponent<sky::VehicleController>() : nullptr) {
      m.speed = vc->speed;
      m.rpm = vc->engineRunning ? std::max(vc->engineRPM, vc->minEngineRPM) : 0;
      m.gear = vc->currentGear;
      m.grounded = vc->AnyWheelGrounded();
      m.allGrounded = vc->AllWheelsGrounded();
      if (m.gear >= 1 && m.gear <= static_cast<int>(vc->gearRatios.size()))
        m.ratio = vc->gearRatios[static_cast<size_t>(m.gear - 1)];
      if (auto* rb = vc->rigidbody()) m.fall = std::max(0.0f, -rb->velocity().y);
      if (auto* vs = car->GetComponent<VehicleSounds>()) m.skid = vs->mix().skid;
    }
    moments_.push_back(m);
  }
  void RunFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  std::vector<float> Finish() {
    game_.Stop();  // closes the recording
    int ch = 0, rate = 0;
    std::vector<float> mix = ReadMonoWav(wav_, ch, rate);
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(rate, kRate);
    return mix;
  }

  // How much of the world's track the recording holds, 3 to 6 s after the
  // level started it (the least-squares gain of the track itself).
  float MusicGain(const std::vector<float>& mix) const {
    std::vector<float> track = ClipSamples("music_env0.ogg");
    long start = musicStart_ + 3 * kRate;
    if (track.size() < static_cast<size_t>(6 * kRate)) return -1;
    std::vector<float> part(track.begin() + 3 * kRate, track.begin() + 6 * kRate);
    return GainAt(mix, part, start, 1024);
  }

  fs::path data_, wav_;
  long musicStart_ = -1;  // sample where the level's music began
  e2e::InProcessGame game_;
  std::vector<Moment> moments_;
};

// Band energy around `hz` (a resonant band pass), RMS over [from, to).
float BandRms(const std::vector<float>& x, long from, long to, float hz, float q) {
  from = std::max(0L, from);
  to = std::min(static_cast<long>(x.size()), to);
  float f = 2 * std::sin(3.14159265f * hz / kRate), low = 0, band = 0;
  double e = 0;
  for (long i = from; i < to; ++i) {
    low += f * band;
    float high = x[static_cast<size_t>(i)] - low - band / q;
    band += f * high;
    e += double(band) * band;
  }
  return to > from ? static_cast<float>(std::sqrt(e / double(to - from))) : 0.0f;
}

// Gains of several copies of `templ` starting at `starts`, fitted together
// (a row of coins overlaps): the normal equations of the least squares fit.
std::vector<double> JointGains(const std::vector<float>& mix, const std::vector<float>& templ,
                               const std::vector<long>& starts) {
  size_t n = starts.size();
  std::vector<double> a(n * n, 0), b(n, 0);
  long len = static_cast<long>(templ.size());
  auto T = [&](size_t k, long s) {
    long j = s - starts[k];
    return j >= 0 && j < len ? templ[static_cast<size_t>(j)] : 0.0f;
  };
  long lo = *std::min_element(starts.begin(), starts.end());
  long hi = std::min(static_cast<long>(mix.size()), *std::max_element(starts.begin(), starts.end()) + len);
  for (long s = lo; s < hi; ++s) {
    for (size_t i = 0; i < n; ++i) {
      float ti = T(i, s);
      if (ti == 0) continue;
      b[i] += double(ti) * mix[static_cast<size_t>(s)];
      for (size_t j = 0; j < n; ++j) a[i * n + j] += double(ti) * T(j, s);
    }
  }
  // Gaussian elimination (small and well conditioned: the copies are apart).
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
    for (size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[p * n + k]);
    std::swap(b[c], b[p]);
    for (size_t r = 0; r < n; ++r) {
      if (r == c || a[c * n + c] == 0) continue;
      double f = a[r * n + c] / a[c * n + c];
      for (size_t k = 0; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> g(n);
  for (size_t i = 0; i < n; ++i) g[i] = a[i * n + i] != 0 ? b[i] / a[i * n + i] : 0;
  return g;
}

bool PanelOpen() {
  GameActionManager* g = GameActionManager::instance.get();
  return g && ((g->stuntWinPanel && g->stuntWinPanel->activeInHierarchy()) ||
               (g->failPanal && g->failPanal->activeInHierarchy()));
}

// The whole of a level as the player hears it, with music stored at 0. On
// the way the test pulls the handbrake once at speed (a skid) and pauses once.
// The level is the career's nitro one: long straights for many steady spells
// of engine note through the gears, and a kicker taken fast for a landing.
TEST_F(AudioRun, AnAutopilotRunSoundsAsItDrives) {
  ASSERT_TRUE(Start(0.0f, 3));
  AutoDriver::engaged = true;
  long pauseFrom = -1, pauseTo = -1;
  size_t skidFrom = 0, skidTo = 0;
  int fastFrames = 0;
  enum { Driving, Skidding, WaitingToPause, Done } phase = Driving;
  for (int f = 0; f < 150 * 60 && !PanelOpen(); ++f) {
    Frame();
    const Moment& m = moments_.back();
    bool fast = m.speed > 60 && m.grounded && m.scale == 1;
    fastFrames = fast ? fastFrames + 1 : 0;
    HUDListnerController* hud = HUDListnerController::instance.get();
    if (phase == Driving && fastFrames > 120 && hud) {
      hud->OnPress_Handbrake();
      skidFrom = moments_.size();
      phase = Skidding;
    } else if (phase == Skidding && moments_.size() >= skidFrom + 36) {
      hud->OnRelease_Handbrake();
      skidTo = moments_.size();
      phase = WaitingToPause;
    } else if (phase == WaitingToPause && moments_.size() >= skidTo + 120 && m.scale == 1) {
      Gam()->Pause();
      pauseFrom = static_cast<long>(sky::AudioService::current()->recordedFrames());
      RunFor(1.5f);
      pauseTo = static_cast<long>(sky::AudioService::current()->recordedFrames());
      Gam()->resume();
      phase = Done;
    }
  }
  ASSERT_EQ(phase, Done) << "the car never drove fast long enough for the skid and the pause";
  std::vector<float> mix = Finish();
  ASSERT_GT(mix.size(), static_cast<size_t>(20 * kRate));

  // ---- the engine: its firing note follows the revs, and so the car's
  // speed through the gearbox. The hatch has four cylinders, each firing
  // once in two turns: the note is rpm / 30 Hz.
  std::vector<double> wheelRevs, notes;  // speed × gear ratio: what turns the engine on the road
  int windows = 0, onPitch = 0;
  for (size_t i = 30; i + 30 < moments_.size(); i += 15) {
    const Moment& m = moments_[i];
    // Steady moments only: full time scale, no gear change nearby, not the pause.
    if (m.scale != 1 || m.speed < 15 || m.rpm < 1200 || moments_[i + 15].gear != m.gear || moments_[i - 15].gear != m.gear)
      continue;
    if (m.sample >= pauseFrom - kRate && m.sample <= pauseTo + kRate) continue;
    // Nor in the second after slow motion: its cinematic view hands back to
    // the chase camera, and the listener on it swings round behind the car.
    bool afterSlowMotion = false;
    for (size_t k = i >= 60 ? i - 60 : 0; k < i; ++k) afterSlowMotion |= moments_[k].scale != 1;
    if (afterSlowMotion) continue;
    // Nor while the tyres howl: the skid loop is broadband noise as loud as
    // the engine, and the car slides now and then on its own (out of a
    // landing, through a correction), not only on the handbrake.
    if (std::max({moments_[i - 15].skid, m.skid, moments_[i + 15].skid}) > 0.5f) continue;
    float note = Fundamental(mix, m.sample, 4096, 25, 320);
    ++windows;
    if (std::fabs(note - m.rpm / 30) < 0.08f * m.rpm / 30) ++onPitch;
    // On all four wheels the engine turns with the road; in the air it revs freely.
    if (note > 0 && m.allGrounded && moments_[i - 15].allGrounded && m.ratio > 0) {
      wheelRevs.push_back(double(m.speed) * m.ratio);
      notes.push_back(note);
    }
  }
  ASSERT_GT(windows, 20);
  EXPECT_GT(onPitch, windows * 7 / 10) << onPitch << " of " << windows << " windows on the engine's note";
  // One factor (the final drive and the wheel) turns speed × ratio into the
  // note; most windows sit on that line, through every gear.
  ASSERT_GT(notes.size(), 10u);
  std::vector<double> k;
  for (size_t i = 0; i < notes.size(); ++i) k.push_back(notes[i] / wheelRevs[i]);
  std::nth_element(k.begin(), k.begin() + k.size() / 2, k.end());
  double factor = k[k.size() / 2];
  size_t onLine = 0;
  for (size_t i = 0; i < notes.size(); ++i) onLine += std::fabs(notes[i] - factor * wheelRevs[i]) < 0.1 * notes[i];
  EXPECT_GT(onLine, notes.size() * 7 / 10) << onLine << " of " << notes.size() << " windows follow speed × gear ratio";
  double lo = *std::min_element(wheelRevs.begin(), wheelRevs.end()), hi = *std::max_element(wheelRevs.begin(), wheelRevs.end());
  EXPECT_GT(hi, 2.5 * lo) << "the run covers a range of engine speeds";

  // ---- the coin, once per pickup: each pickup's coin sound is as loud as
  // one countdown tick (both flat, at full source volume), not twice that.
  std::vector<float> tick = ClipSamples("countdown_tick.wav"), coin = ClipSamples("coin.wav");
  float tickGain = 0;
  // The ticks sound as the countdown shows 3, 2 and 1.
  for (size_t i = 1; i < moments_.size(); ++i)
    if (moments_[i].countdown != moments_[i - 1].countdown && !moments_[i].countdown.empty() && moments_[i].scale > 0)
      tickGain = std::max(tickGain, GainAt(mix, tick, moments_[i].sample, 256));
  ASSERT_GT(tickGain, 0.05f);
  std::vector<long> pickups;
  for (size_t i = 1; i < moments_.size(); ++i)
    for (int c = moments_[i - 1].coins; c < moments_[i].coins; ++c)
      if (moments_[i].scale == 1) pickups.push_back(moments_[i].sample);
  ASSERT_GE(pickups.size(), 3u) << "the driving line passes rows of coins";
  std::vector<double> coinGains = JointGains(mix, coin, pickups);
  for (size_t i = 0; i < pickups.size(); ++i)
    EXPECT_NEAR(coinGains[i] / tickGain, 1.0, 0.3) << "pickup at " << double(pickups[i]) / kRate << " s";

  // ---- landings: a thump where the car comes down hard, well above what
  // the same thump "finds" in the mix at other moments.
  std::vector<float> thump = ClipSamples("land_thump.wav");
  std::vector<float> elsewhere;
  for (size_t i = 600; i < moments_.size(); i += 97)
    if (moments_[i].scale == 1) elsewhere.push_back(GainAt(mix, thump, moments_[i].sample, 0));
  std::sort(elsewhere.begin(), elsewhere.end());
  float background = elsewhere.empty() ? 0 : elsewhere[elsewhere.size() / 2];
  int landings = 0;
  for (size_t i = 1; i < moments_.size(); ++i) {
    if (moments_[i - 1].grounded || !moments_[i].grounded || moments_[i - 1].fall < 6 || moments_[i].scale != 1) continue;
    ++landings;
    float g = GainAt(mix, thump, moments_[i].sample, 2048);
    EXPECT_GT(g, std::max(0.02f, 5 * background)) << "landing at " << moments_[i].time << " s";
  }
  EXPECT_GE(landings, 1);

  // ---- the skid: the tyres' squeal band rises while the handbrake drags.
  ASSERT_GT(skidTo, skidFrom);
  float skidMix = 0;
  for (size_t i = skidFrom; i < skidTo; ++i) skidMix = std::max(skidMix, moments_[i].skid);
  EXPECT_GT(skidMix, 0.5f);
  long s0 = moments_[skidFrom].sample, s1 = moments_[skidTo].sample;
  // The squeal's own tones against the bands between them, where the engine
  // sings too: the shape of the spectrum changes, whatever the engine does.
  auto squeal = [&](long from, long to) {
    float tones = BandRms(mix, from, to, 1150, 15) + BandRms(mix, from, to, 1720, 15) + BandRms(mix, from, to, 2480, 15);
    float between = BandRms(mix, from, to, 1400, 15) + BandRms(mix, from, to, 2100, 15) + BandRms(mix, from, to, 3000, 15);
    return tones / std::max(between, 1e-9f);
  };
  float during = squeal(s0 + (s1 - s0) / 4, s1), before = squeal(s0 - (s1 - s0), s0);
  EXPECT_GT(during, 1.8f * before) << "squeal tones " << during << " against " << before << " before";

  // ---- pause: nothing at all (the first frame of it still carries the
  // sound of the frame that paused).
  ASSERT_GT(pauseTo, pauseFrom);
  EXPECT_LT(Rms(mix, pauseFrom + 2048, pauseTo), 1e-4f);
  EXPECT_GT(Rms(mix, pauseTo + kRate / 2, pauseTo + kRate), 2e-3f) << "the car is heard again after resume";

  // ---- music stored at 0 is silent in the level (see the next test for
  // the same measure finding it at the stored default).
  EXPECT_LT(MusicGain(mix), 0.01f);
}

TEST_F(AudioRun, TheLevelsMusicPlaysAtTheStoredDefault) {
  ASSERT_TRUE(Start(0.5f));
  RunFor(7);
  std::vector<float> mix = Finish();
  EXPECT_GT(MusicGain(mix), 0.1f);
}

// A headless run that records nothing opens no sound device and decodes no
// music: the level plays on, and its sources keep their state on the clock.
TEST(HeadlessSound, ARunWithoutARecordingOpensNoVoiceAndDecodesNoMusic) {
  fs::path data = e2e::FreshDataDir();
  {
    e2e::InProcessGame game;
    std::string err;
    ASSERT_TRUE(game.Start(data, err)) << err;
    EXPECT_EQ(sky::AudioService::current(), nullptr);
    ASSERT_TRUE(game.engine()->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
    game.RunFor(2);
    GameActionManager* gam = GameActionManager::instance.get();
    ASSERT_TRUE(gam && gam->BgMusic);
    auto* music = gam->BgMusic->GetComponent<sky::AudioSource>();
    ASSERT_TRUE(music && music->clip);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->clip->decodePending());
  }
  fs::remove_all(data);
}

// The command line: the recording is as long as the run's simulated time,
// and a file that cannot be written is said before anything starts.
TEST(HeadlessSound, AudioDumpWritesTheRunsOwnLengthOfSound) {
  fs::path data = e2e::FreshDataDir();
  fs::path wav = data / "run.wav";
  e2e::RunResult r = e2e::RunGameIn(data, "--seconds 2 --audio-dump " + wav.string());
  EXPECT_EQ(r.status, 0) << r.output;
  int ch = 0, rate = 0;
  std::vector<float> mix = ReadMonoWav(wav, ch, rate);
  EXPECT_EQ(ch, 2);
  EXPECT_EQ(rate, kRate);
  EXPECT_NEAR(static_cast<double>(mix.size()), 2.0 * kRate, kRate / 60.0 + 1);

  // A level's music is in the recording from its first seconds, although the
  // run goes far faster than the music's decoder would on the wall clock.
  r = e2e::RunGameIn(data, "--mode 0 --level 0 --env 0 --seconds 6 --audio-dump " + wav.string());
  ASSERT_EQ(r.status, 1) << r.output;  // a level not finished in 6 s
  mix = ReadMonoWav(wav, ch, rate);
  std::vector<float> track = ClipSamples("music_env0.ogg");
  ASSERT_GE(track.size(), static_cast<size_t>(5 * kRate));
  std::vector<float> part(track.begin() + 3 * kRate, track.begin() + 5 * kRate);
  EXPECT_GT(GainAt(mix, part, 3 * kRate, 3000), 0.1f) << "the world's music 3 s into the level";

  r = e2e::RunGameIn(data, "--seconds 1 --audio-dump " + (data / "no-such-dir" / "x.wav").string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("cannot write the sound recording"), std::string::npos) << r.output;
  fs::remove_all(data);
}

}  // namespace
