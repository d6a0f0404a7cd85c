#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "audio_test_support.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace sky {
namespace {

using test::Rms;
using test::Tone;

constexpr int kRate = AudioService::kFrequency;

// A fresh engine with the loopback device: what the tests render is what a
// player would hear.
class AudioLoopbackTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AudioListener::SetVolume(1);
    audio = AudioService::Open(AudioMode::Loopback);
    ASSERT_TRUE(audio);
    engine->AddService(audio.get());
  }
  void TearDown() override {
    audio.reset();
    AudioListener::SetVolume(1);
    EngineTest::TearDown();
  }
  AudioSource* Source(std::shared_ptr<AudioClip> clip, bool loop = false, Vec3 at = Vec3(0.0f)) {
    GameObject* g = GameObject::Create("speaker");
    g->transform()->SetPosition(at);
    auto* s = g->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
  // Lets the service catch up with the scene, then listens.
  std::vector<float> Listen(float seconds) {
    audio->Sync();
    return audio->RenderSamples(static_cast<int>(seconds * kRate));
  }
  std::unique_ptr<AudioService> audio;
};

TEST_F(AudioLoopbackTest, PlayingAToneIsHeardAtItsPitchAndLoudness) {
  auto tone = Tone(440, 1.0f, 0.5f);
  AudioSource* s = Source(tone);
  EXPECT_FALSE(s->isPlaying());
  std::vector<float> quiet = Listen(0.1f);
  EXPECT_LT(Rms(quiet), 1e-4f);

  s->Play();
  EXPECT_TRUE(s->isPlaying());
  std::vector<float> heard = Listen(0.5f);
  float loud = Rms(heard);
  // A sine of amplitude 0.5 has an RMS of 0.354; the device's stereo panning
  // puts a centred mono source in each ear at between -6 dB and full level.
  EXPECT_GT(loud, 0.354f * 0.5f);
  EXPECT_LT(loud, 0.354f * 1.05f);
  EXPECT_NEAR(Rms(heard, 0), Rms(heard, 1), 0.01f);  // 2D: the same in both ears
  EXPECT_NEAR(test::Frequency(heard), 440.0f, 6.0f);
  EXPECT_NEAR(s->time(), 0.5f, 0.02f);

  // Half the volume is half the amplitude, and so is half the master volume.
  s->SetVolume(0.5f);
  Listen(0.05f);  // the device glides to a new gain over a few milliseconds
  EXPECT_NEAR(Rms(Listen(0.2f)) / loud, 0.5f, 0.02f);
  AudioListener::SetVolume(0.5f);
  Listen(0.05f);
  EXPECT_NEAR(Rms(Listen(0.2f)) / loud, 0.25f, 0.02f);
}

TEST_F(AudioLoopbackTest, SilencedSourcesAreNotHeard) {
  struct Case {
    const char* what;
    void (*silence)(AudioSource*);
  };
  const Case cases[] = {
      {"volume 0", [](AudioSource* s) { s->SetVolume(0); }},
      {"master volume 0", [](AudioSource*) { AudioListener::SetVolume(0); }},
      {"mute", [](AudioSource* s) { s->mute = true; }},
      {"stopped", [](AudioSource* s) { s->Stop(); }},
      {"disabled", [](AudioSource* s) { s->SetEnabled(false); }},
      {"object inactive", [](AudioSource* s) { s->gameObject()->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioListener::SetVolume(1);
    AudioSource* s = Source(Tone(330, 2.0f), true);
    s->Play();
    ASSERT_GT(Rms(Listen(0.05f)), 0.1f);
    c.silence(s);
    Step();
    Listen(0.05f);  // the device glides to a new gain over a few milliseconds
    EXPECT_LT(Rms(Listen(0.1f)), 1e-3f);
    GameObject::Destroy(s->gameObject());
    Step();
  }
  EXPECT_EQ(audio->voicesInUse(), 0u);
}

TEST_F(AudioLoopbackTest, MutedAndStoppedDiffer) {
  AudioSource* s = Source(Tone(330, 2.0f));
  s->mute = true;
  s->Play();
  Listen(0.5f);
  EXPECT_TRUE(s->isPlaying());  // muted sound goes on in silence
  EXPECT_NEAR(s->time(), 0.5f, 0.02f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioLoopbackTest, ClipEndsUnlessLooping) {
  auto shortClip = Tone(500, 0.25f);  // 125 whole cycles: no click at the loop point
  AudioSource* once = Source(shortClip);
  once->Play();
  std::vector<float> a = Listen(0.5f);
  EXPECT_GT(Rms(a, -1, 0, kRate / 5), 0.1f);
  EXPECT_LT(Rms(a, -1, kRate * 3 / 10), 1e-4f);
  EXPECT_FALSE(once->isPlaying());
  Step();
  EXPECT_EQ(audio->voicesInUse(), 0u);  // the finished voice went back

  AudioSource* looped = Source(shortClip, true);
  looped->Play();
  std::vector<float> b = Listen(1.1f);
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_GT(Rms(b, -1, kRate, kRate / 10), 0.1f);  // four lengths later, still sounding
  EXPECT_LT(looped->time(), 0.25f);
}

TEST_F(AudioLoopbackTest, OneShotPlaysOverALoopAndGoes) {
  AudioSource* s = Source(Tone(220, 1.0f, 0.25f), true);
  s->Play();
  float loopOnly = Rms(Listen(0.2f));
  s->PlayOneShot(Tone(880, 0.2f, 0.25f), 1.0f);
  EXPECT_TRUE(s->isPlaying());
  std::vector<float> both = Listen(0.3f);
  // Two uncorrelated sines of equal level: about √2 the RMS of one.
  EXPECT_NEAR(Rms(both, -1, 0, kRate / 10) / loopOnly, 1.414f, 0.1f);
  EXPECT_NEAR(Rms(both, -1, kRate / 4) / loopOnly, 1.0f, 0.05f);  // the shot is over, the loop goes on
  Step();
  EXPECT_EQ(audio->voicesInUse(), 1u);
  EXPECT_TRUE(s->isPlaying());

  // Stop cuts the one-shots as well as the loop.
  s->PlayOneShot(Tone(880, 1.0f), 0.5f);
  s->Stop();
  EXPECT_LT(Rms(Listen(0.1f), -1, kRate / 50), 1e-3f);
  EXPECT_EQ(audio->voicesInUse(), 0u);
}

TEST_F(AudioLoopbackTest, PauseHoldsThePlaceAndUnPauseResumes) {
  AudioSource* s = Source(Tone(440, 1.0f));
  s->PlayOneShot(Tone(660, 1.0f), 0.5f);
  s->Play();
  Listen(0.3f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  float at = s->time();
  EXPECT_NEAR(at, 0.3f, 0.02f);
  Listen(0.05f);
  EXPECT_LT(Rms(Listen(0.5f)), 1e-4f);  // the one-shot is held too
  Step(3);
  EXPECT_NEAR(s->time(), at, 1e-3f);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(Listen(0.2f)), 0.1f);
  EXPECT_NEAR(s->time(), at + 0.2f, 0.02f);
  // Pausing a stopped source and resuming it starts nothing.
  s->Stop();
  s->Pause();
  s->UnPause();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioLoopbackTest, AppPauseHoldsEverythingThatPlaysAndOnlyThat) {
  AudioSource* music = Source(Tone(440, 1.0f), true);
  AudioSource* paused = Source(Tone(330, 1.0f), true);
  music->Play();
  music->PlayOneShot(Tone(660, 1.0f), 0.5f);
  paused->Play();
  Listen(0.1f);
  paused->Pause();  // the game's own pause stays the game's
  engine->SetAppPaused(true);
  Step(3);
  EXPECT_LT(Rms(Listen(0.3f)), 1e-4f);
  engine->SetAppPaused(false);
  EXPECT_GT(Rms(Listen(0.2f)), 0.1f);
  EXPECT_TRUE(paused->isPaused());
}

TEST_F(AudioLoopbackTest, SpaceFarIsQuieterAndRightIsRight) {
  GameObject* ears = GameObject::Create("ears");
  ears->AddComponent<AudioListener>();
  auto tone = Tone(440, 2.0f);
  struct Measure {
    float both, left, right;
  };
  auto measure = [&](Vec3 at, float blend) {
    AudioSource* s = Source(tone, true, at);
    s->spatialBlend = blend;
    s->Play();
    Listen(0.05f);
    std::vector<float> h = Listen(0.2f);
    GameObject::Destroy(s->gameObject());
    Step();
    return Measure{Rms(h), Rms(h, 0), Rms(h, 1)};
  };
  Measure near = measure({0, 0, 2}, 1);
  Measure far = measure({0, 0, 40}, 1);
  EXPECT_LT(far.both, near.both * 0.2f);  // inverse distance: 2 m vs 40 m
  EXPECT_GT(far.both, 1e-3f);
  Measure flatFar = measure({0, 0, 40}, 0);  // 2D ignores distance
  EXPECT_GT(flatFar.both, near.both * 0.9f);

  Measure right = measure({3, 0, 0}, 1);
  EXPECT_GT(right.right, right.left * 2);
  // Turning the listener round puts that source on the left.
  ears->transform()->SetEulerAngles({0, 180, 0});
  Measure behind = measure({3, 0, 0}, 1);
  EXPECT_GT(behind.left, behind.right * 2);
  // The source follows its object while it plays.
  ears->transform()->SetEulerAngles({0, 0, 0});
  AudioSource* moving = Source(tone, true, {0, 0, 2});
  moving->spatialBlend = 1;
  moving->Play();
  float before = Rms(Listen(0.1f));
  moving->transform()->SetPosition({0, 0, 40});
  Step();
  Listen(0.05f);
  EXPECT_LT(Rms(Listen(0.1f)), before * 0.2f);
}

TEST_F(AudioLoopbackTest, SourceDestroyedWhilePlayingFreesItsVoice) {
  AudioSource* s = Source(Tone(440, 2.0f), true);
  s->Play();
  s->PlayOneShot(Tone(300, 2.0f));
  EXPECT_EQ(audio->voicesInUse(), 2u);
  GameObject::Destroy(s->gameObject());
  Step();
  EXPECT_EQ(audio->voicesInUse(), 0u);
  EXPECT_LT(Rms(Listen(0.1f)), 1e-4f);
}

TEST_F(AudioLoopbackTest, PlayOnAwakeAndEmptyClips) {
  GameObject* g = GameObject::Create("auto");
  g->SetActive(false);
  auto* s = g->AddComponent<AudioSource>();
  s->clip = Tone(440, 1.0f);
  g->SetActive(true);  // enabling a playOnAwake source plays it
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(Listen(0.1f)), 0.1f);

  // A silent clip (what a broken file loads as) plays nothing and ends at once.
  AudioSource* silent = Source(AudioClip::Silent("broken"));
  silent->Play();
  silent->PlayOneShot(AudioClip::Silent("broken"));
  EXPECT_FALSE(silent->isPlaying());
  AudioSource* none = Source(nullptr);
  none->Play();
  none->PlayOneShot(nullptr);
  EXPECT_FALSE(none->isPlaying());
  EXPECT_EQ(audio->voicesInUse(), 1u);
}

TEST_F(AudioLoopbackTest, StereoClipsAndPitch) {
  AudioSource* s = Source(Tone(440, 2.0f, 0.5f, 2, 22050));
  s->pitch = 2;  // also resampled from 22.05 kHz
  s->Play();
  std::vector<float> h = Listen(0.5f);
  EXPECT_NEAR(test::Frequency(h), 880.0f, 10.0f);
  EXPECT_NEAR(s->time(), 1.0f, 0.03f);
}

// Sources that started before the device was there carry on on it, and back.
TEST_F(AudioLoopbackTest, ServiceOpenedLaterPicksUpPlayingSources) {
  audio.reset();
  AudioSource* s = Source(Tone(440, 2.0f));
  s->Play();
  RunFor(0.5f);
  EXPECT_TRUE(s->isPlaying());
  audio = AudioService::Open(AudioMode::Loopback);
  ASSERT_TRUE(audio);
  engine->AddService(audio.get());
  std::vector<float> h = Listen(0.2f);
  EXPECT_GT(Rms(h), 0.1f);
  EXPECT_NEAR(s->time(), 0.7f, 0.05f);
  audio.reset();  // the clock takes over again where the device left it
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.7f, 0.05f);
}

TEST_F(AudioLoopbackTest, OnlyOneServiceAtATime) {
  log::Capture cap;
  EXPECT_FALSE(AudioService::Open(AudioMode::Loopback));
  EXPECT_TRUE(cap.Contains("already open"));
  EXPECT_EQ(AudioService::current(), audio.get());
}

// The default device, on a machine with no sound card, falls back to the
// silent output that follows the game's clock.
TEST(AudioDevice, DefaultDeviceOrSilentFallback) {
  Engine engine;
  engine.NewScene("Test");
  AudioListener::SetVolume(1);
  auto audio = AudioService::Open(AudioMode::Device);
  ASSERT_TRUE(audio);
  engine.AddService(audio.get());
  EXPECT_TRUE(audio->RenderSamples(100).empty());  // only the loopback device hands out samples
  GameObject* g = GameObject::Create("speaker");
  auto* s = g->AddComponent<AudioSource>();
  s->clip = Tone(440, 0.3f);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  if (audio->mode() == AudioMode::Null) {
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
    EXPECT_FALSE(s->isPlaying());
  }
}

// Game logic runs with no sound device at all: sources keep their state on
// the real-time clock.
class AudioNoDeviceTest : public test::EngineTest {};

TEST_F(AudioNoDeviceTest, SourcesTrackPlayStateOnTheClock) {
  ASSERT_EQ(AudioService::current(), nullptr);
  GameObject* g = GameObject::Create("speaker");
  auto* s = g->AddComponent<AudioSource>();
  s->clip = Tone(440, 0.5f);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.25f);
  EXPECT_NEAR(s->time(), 0.25f, 0.02f);
  s->Pause();
  RunFor(1.0f);
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();
  EXPECT_NEAR(s->time(), 0.25f, 0.02f);
  RunFor(0.3f);
  EXPECT_FALSE(s->isPlaying());

  s->loop = true;
  s->Play();
  RunFor(1.2f);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());

  // Time scale does not slow sound.
  Time::SetTimeScale(0);
  s->loop = false;
  s->PlayOneShot(Tone(300, 0.2f));
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.3f);
  EXPECT_FALSE(s->isPlaying());
  Time::SetTimeScale(1);
}

TEST(AudioListenerVolume, SharedClampedAndUsableWithoutAnything) {
  struct Case {
    float set, read;
  };
  for (Case c : {Case{0.6f, 0.6f}, Case{-1, 0}, Case{3, 1}, Case{0, 0}, Case{1, 1}}) {
    AudioListener::SetVolume(c.set);
    EXPECT_FLOAT_EQ(AudioListener::volume(), c.read) << c.set;
  }
  AudioSource s;  // a source not on any object: volume clamps, Play does nothing
  s.SetVolume(1.5f);
  EXPECT_FLOAT_EQ(s.volume(), 1.0f);
  s.SetVolume(-0.2f);
  EXPECT_FLOAT_EQ(s.volume(), 0.0f);
  s.clip = Tone(440, 0.1f);
  s.Play();
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The music is decoded on a worker while the level builds: its length is
// known at once, nothing waits for it, and it is heard once it is ready.
TEST_F(AudioLoopbackTest, MusicDecodedInTheBackgroundIsHeardOnceReady) {
  auto music = AudioClip::LoadFile(std::string(SKY_CONTENT_DIR) + "/sounds/music_env0.ogg");
  EXPECT_GT(music->length(), 10.0f);  // from the header, before any decoding
  EXPECT_EQ(music->channels(), 2);
  AudioSource* s = Source(music, /*loop=*/true);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  music->Finish();
  ASSERT_TRUE(music->ready());
  EXPECT_EQ(static_cast<int>(music->data().size()), music->samples() * music->channels());
  Listen(0.05f);  // the voice starts on the next sync
  EXPECT_GT(test::Rms(Listen(0.5f)), 0.01f);
  // A broken OGG still loads, as silence, with the reason said.
  log::Capture cap;
  test::TempDir dir("skyramp-bad-ogg");
  std::string bad = (dir / "bad.ogg").string();
  { std::ofstream(bad) << "OggS but not really"; }
  auto broken = AudioClip::LoadFile(bad);
  EXPECT_TRUE(broken->empty());
  EXPECT_TRUE(cap.Contains("plays as silence"));
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// A recording follows the game's clock, not the wall clock: 90 frames of
// 1/60 s are 1.5 s of sound however fast they ran, and the file says so.
TEST_F(AudioLoopbackTest, ARecordingHoldsTheGamesOwnTimeOfSound) {
  std::string file = (std::filesystem::temp_directory_path() /
                      ("skyramp-rec-" + std::to_string(::getpid()) + ".wav")).string();
  std::string error;
  ASSERT_TRUE(audio->RecordTo(file, error)) << error;
  Source(Tone(440, 1.0f, 0.5f), /*loop=*/true)->Play();
  Step(90);
  EXPECT_NEAR(static_cast<double>(audio->recordedFrames()), 1.5 * kRate, 2);
  audio.reset();  // closing completes the header
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  uint32_t dataBytes = 0;
  std::memcpy(&dataBytes, bytes.data() + 40, 4);
  EXPECT_EQ(dataBytes, bytes.size() - 44);
  EXPECT_NEAR(dataBytes / 4.0, 1.5 * kRate, 2);
  const int16_t* pcm = reinterpret_cast<const int16_t*>(bytes.data() + 44);
  int peak = 0;
  for (size_t i = 0; i < dataBytes / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
  EXPECT_GT(peak, 1000);  // the tone is in it
  std::filesystem::remove(file);
}

TEST(AudioRecording, OnlyTheLoopbackDeviceRecords) {
  auto null = AudioService::Open(AudioMode::Null);
  ASSERT_TRUE(null);
  std::string error;
  EXPECT_FALSE(null->RecordTo("/tmp/never.wav", error));
  EXPECT_NE(error.find("loopback"), std::string::npos);
  null.reset();
  auto loop = AudioService::Open(AudioMode::Loopback);
  ASSERT_TRUE(loop);
  EXPECT_FALSE(loop->RecordTo("/nonexistent-dir/x.wav", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace sky
