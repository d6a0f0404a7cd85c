// The car's and the hazards' sounds, driven by hand-set vehicle state (a
// controller with no body keeps what it is given) and by moving objects,
// with the real content clips and no sound device: what is checked is what
// each source is told to play.
#include <gtest/gtest.h>

#include "audio/hazard_sound.h"
#include "audio/my_sounds_manager.h"
#include "audio/vehicle_sounds.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "platform/store/prefs_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"
#include "support/engine_fixture.h"

using sky::GameObject;
using sky::PrefsStore;

namespace {

class WorldSoundsTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
    PrefsStore::Close();
    PrefsStore::DeleteAll();
    sky::Time::SetTimeScale(1);
  }
  void TearDown() override {
    sky::Time::SetTimeScale(1);
    EngineTest::TearDown();
  }
  // A car: a controller that keeps the revs and pedals it is given.
  sky::VehicleController* Car(const char* voice = "car4") {
    GameObject* g = GameObject::Create("Car");
    auto* vc = g->AddComponent<sky::VehicleController>();
    vc->usePlayerInput = false;
    sounds = g->AddComponent<VehicleSounds>();
    sounds->voice = voice;
    return vc;
  }
  // The car's source playing `clip` (null when none is).
  sky::AudioSource* Voice(const std::string& clip) const {
    for (sky::AudioSource* s : sounds->gameObject()->GetComponents<sky::AudioSource>())
      if (s->clip && s->clip->path() == "sounds/" + clip) return s;
    return nullptr;
  }
  VehicleSounds* sounds = nullptr;
};

// Which engine layer carries the sound, by revs and throttle, and the pitch
// every layer is bent to.
TEST_F(WorldSoundsTest, TheEngineBlendsItsLayersByRevsAndThrottle) {
  sky::VehicleController* vc = Car();
  struct Case {
    float rpm, throttle;
    const char* loudest;
  } cases[] = {{900, 0, "idle"}, {900, 1, "idle"}, {5200, 1, "load"}, {5200, 0, "off"}, {7000, 1, "load"}};
  for (const Case& c : cases) {
    vc->engineRPM = c.rpm;
    vc->throttleInput = c.throttle;
    RunFor(1.0f);  // the throttle is smoothed over a few frames
    const VehicleSounds::Mix& m = sounds->mix();
    SCOPED_TRACE(testing::Message() << c.rpm << " rpm, throttle " << c.throttle);
    float idle = m.idle, load = m.load, off = m.off;
    std::string top = idle >= load && idle >= off ? "idle" : load >= off ? "load" : "off";
    EXPECT_EQ(top, c.loudest);
    EXPECT_FLOAT_EQ(m.enginePitch, c.rpm / sounds->driveRecordedRpm);
    sky::AudioSource* lead = Voice("engine_car4_" + top + ".wav");
    ASSERT_NE(lead, nullptr);
    EXPECT_TRUE(lead->isPlaying());
    float recorded = top == "idle" ? sounds->idleRecordedRpm : sounds->driveRecordedRpm;
    EXPECT_NEAR(lead->pitch, c.rpm / recorded, 1e-4f);
    EXPECT_EQ(lead->spatialBlend, 1.0f);  // heard from the car
  }
}

// Slow motion bends the pitch with the clock; a clock at 0 holds the voice
// where it is; the showroom's copy (engineAudio off) and the effects switch
// silence it.
TEST_F(WorldSoundsTest, TheEngineFollowsTheClockTheShowroomAndTheEffectsSwitch) {
  sky::VehicleController* vc = Car();
  vc->engineRPM = 3000;
  vc->throttleInput = 1;
  RunFor(0.5f);
  sky::AudioSource* load = Voice("engine_car4_load.wav");
  ASSERT_NE(load, nullptr);
  EXPECT_NEAR(load->pitch, 1.0f, 1e-4f);
  sky::Time::SetTimeScale(0.3f);
  Step();
  EXPECT_NEAR(load->pitch, 0.3f, 1e-4f);
  sky::Time::SetTimeScale(0);
  Step();
  EXPECT_TRUE(load->isPaused());
  sky::Time::SetTimeScale(1);
  Step();
  EXPECT_TRUE(load->isPlaying());

  GameActionManager* gam = GameObject::Create("GM")->AddComponent<GameActionManager>();
  gam->soundVolume = 0.5f;
  Step();
  float half = load->volume();
  gam->soundVolume = 1;
  Step();
  EXPECT_NEAR(load->volume(), 2 * half, 1e-4f);
  gam->gameSound = false;
  Step();
  EXPECT_FALSE(load->isPlaying());
  gam->gameSound = true;
  Step();
  EXPECT_TRUE(load->isPlaying());

  vc->engineAudio = false;
  Step();
  for (sky::AudioSource* s : vc->gameObject()->GetComponents<sky::AudioSource>()) EXPECT_FALSE(s->isPlaying());
}

// A crunch when the body hits something head-on, none for a glancing touch
// or a nudge.
TEST_F(WorldSoundsTest, BodyHitsSoundByTheImpactIntoTheSurface) {
  struct Case {
    sky::Vec3 velocity;  // of the car against what it hits; the wall's normal is +z
    bool heard;
  } cases[] = {{{0, 0, -10}, true}, {{10, 0, 0}, false}, {{0, 0, -1}, false}, {{3, 0, -6}, true}};
  for (const Case& c : cases) {
    Car()->engineRPM = 900;
    Step();
    sky::AudioSource* shots = nullptr;
    for (sky::AudioSource* s : sounds->gameObject()->GetComponents<sky::AudioSource>())
      if (!s->clip) shots = s;
    ASSERT_NE(shots, nullptr);
    sky::Collision hit;
    hit.contacts.push_back(sky::ContactPoint{});
    hit.contacts[0].normal = sky::Vec3(0, 0, 1);
    hit.relativeVelocity = c.velocity;
    sounds->OnCollisionEnter(hit);
    EXPECT_EQ(shots->isPlaying(), c.heard) << c.velocity.x << ", " << c.velocity.z;
    GameObject::Destroy(sounds->gameObject());
    Step();
  }
}

TEST_F(WorldSoundsTest, EachCarHasItsOwnEngineVoice) {
  for (const char* voice : {"car0", "car7"}) {
    Car(voice)->engineRPM = 2000;
    Step();
    EXPECT_NE(Voice(std::string("engine_") + voice + "_idle.wav"), nullptr) << voice;
  }
}

// A pendulum's swish each time it speeds up through the bottom of its swing,
// once per pass however long it stays fast.
TEST_F(WorldSoundsTest, AHazardPassSoundsOncePerSwing) {
  GameObject* ball = GameObject::Create("Ball");
  auto* hs = ball->AddComponent<HazardSound>();
  hs->clip = sky::AudioClip::FromSamples("swish", std::vector<int16_t>(4410, 1000), 1, 44100);
  hs->mode = "pass";
  hs->passSpeed = 5;
  ball->transform()->SetPosition(sky::Vec3(4, 0, 0));
  Step();
  // x = 4 cos(2t), from rest at one end: top speed 8 m/s at the bottom (at
  // t = pi/4, 3pi/4, ...), 0 at each end.
  float t = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    t += 1.0f / 60;
    ball->transform()->SetPosition(sky::Vec3(4 * std::cos(2 * t), 0, 0));
    Step();
  }
  EXPECT_EQ(hs->plays(), 4);  // 6 s: through 5 m/s at 0.35, 1.9, 3.5 and 5.1 s
}

TEST_F(WorldSoundsTest, ALaserHumsWhileItsBeamIsDrawnAndABadModeIsSaid) {
  GameObject* beam = GameObject::Create("Beam");
  auto* line = beam->AddComponent<sky::LineRenderer>();
  auto* hs = beam->AddComponent<HazardSound>();
  hs->clip = sky::AudioClip::FromSamples("hum", std::vector<int16_t>(4410, 1000), 1, 44100);
  hs->mode = "drawn";
  Step();
  auto* src = beam->GetComponent<sky::AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->isPlaying());
  line->SetEnabled(false);
  Step();
  EXPECT_FALSE(src->isPlaying());

  sky::log::Capture cap;
  auto* bad = GameObject::Create("Odd")->AddComponent<HazardSound>();
  bad->clip = hs->clip;
  bad->mode = "sometimes";
  Step();
  EXPECT_TRUE(cap.Contains("unknown mode 'sometimes'"));
  EXPECT_EQ(bad->gameObject()->GetComponent<sky::AudioSource>(), nullptr);
}

// The level's music: the world's own track, the player's stored music
// volume on top of the manager's, and a dip under the gas that passes.
class LevelMusicTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::Close();
    PrefsStore::DeleteAll();
  }
  MySoundsManager* Make() {
    gam = GameObject::Create("GM")->AddComponent<GameActionManager>();
    GameObject* s = GameObject::Create("Sounds");
    s->SetActive(false);
    snd = s->AddComponent<MySoundsManager>();
    snd->musicSource = GameObject::Create("Music", s->transform())->AddComponent<sky::AudioSource>();
    snd->soundSource = GameObject::Create("Sfx", s->transform())->AddComponent<sky::AudioSource>();
    snd->environmentMusic = {"sounds/music_env0.ogg", "sounds/music_env1.ogg", "sounds/music_env2.ogg"};
    s->SetActive(true);  // Awake
    Step();              // Start
    return snd;
  }
  GameActionManager* gam = nullptr;
  MySoundsManager* snd = nullptr;
};

TEST_F(LevelMusicTest, TheStoredMusicVolumeScalesTheLevelsMusic) {
  struct Case {
    float stored;
    float music;
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 0.8f}};
  for (const Case& c : cases) {
    PrefsStore::SetFloat(DatabaseStrings::MusicVolume, c.stored);
    Make();
    EXPECT_NEAR(snd->musicSource->volume(), c.music, 1e-5f) << "stored " << c.stored;
    snd->HudAccelHandingStatus(true);
    snd->HudAccelHandingStatus(false);
    EXPECT_NEAR(snd->musicSource->volume(), c.music, 1e-5f) << "after the gas, stored " << c.stored;
  }
}

TEST_F(LevelMusicTest, TheWorldsTrackIsChosenByTheStoredEnvironment) {
  for (int env : {0, 2, 7}) {  // 7: beyond the list, the last track
    PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, env);
    Make();
    ASSERT_TRUE(snd->musicSource->clip);
    EXPECT_EQ(snd->musicSource->clip->path(), "sounds/music_env" + std::to_string(std::min(env, 2)) + ".ogg");
  }
}

TEST_F(LevelMusicTest, TheDipUnderTheGasIsBrief) {
  Make();
  snd->HudAccelHandingStatus(true);  // held from here on
  EXPECT_NEAR(snd->musicSource->volume(), 0.2f, 1e-5f);
  RunFor(snd->duckSeconds * 0.9f);
  EXPECT_NEAR(snd->musicSource->volume(), 0.2f, 1e-5f);
  RunFor(snd->duckSeconds * 0.1f + snd->duckReturnSeconds + 0.1f);
  EXPECT_NEAR(snd->musicSource->volume(), 0.4f, 1e-5f);
}

}  // namespace
