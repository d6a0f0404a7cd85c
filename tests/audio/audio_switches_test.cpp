// In-level sound switches and the settings panel, with real sources and the
// in-memory store.
#include <gtest/gtest.h>

#include "audio/my_sounds_manager.h"
#include "audio/settings.h"
#include "menu/game_main_menu_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/settings.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"
#include "support/engine_fixture.h"

using sky::GameObject;
using sky::PrefsStore;

namespace {

// Each test starts from an empty store, full master volume and a sounds manager whose two sources
// hang below it as child objects. The settings tests build on the same scene, which has no main
// menu in it.
class AudioTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::Close();
    PrefsStore::DeleteAll();
    // The master volume is static and the settings tests move it, so it is put back to a known
    // value for each test.
    sky::AudioListener::SetVolume(1);
    gam = GameObject::Create("GM")->AddComponent<GameActionManager>();
    GameObject* s = GameObject::Create("Sounds");
    snd = s->AddComponent<MySoundsManager>();
    snd->soundSource = GameObject::Create("Sfx", s->transform())->AddComponent<sky::AudioSource>();
    snd->musicSource = GameObject::Create("Music", s->transform())->AddComponent<sky::AudioSource>();
    // Both sources must be assigned before this step, because the manager's Start gives them their
    // volumes.
    Step();  // Starts
  }
  // A mono clip at 8000 Hz holding one constant value: 0.5 seconds gives 4000 samples. The name
  // matters, since the prop hit test finds the playing objects by it.
  static std::shared_ptr<sky::AudioClip> Clip(const char* name, float seconds) {
    return sky::AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 100), 1, 8000);
  }
  GameActionManager* gam = nullptr;
  MySoundsManager* snd = nullptr;
};

TEST_F(AudioTest, StartTakesTheManagersVolumesAndTheAcceleratorDipsTheMusic) {
  EXPECT_EQ(MySoundsManager::instance.get(), snd);
  EXPECT_FLOAT_EQ(snd->soundSource->volume(), 1.0f);
  // This is the music level for an empty store; a stored music volume would scale it.
  EXPECT_FLOAT_EQ(snd->musicSource->volume(), 0.4f);
  snd->HudAccelHandingStatus(true);
  EXPECT_NEAR(snd->musicSource->volume(), 0.2f, 1e-6f);
  // Each press takes off another 0.2, so 0.4 goes to 0.2 and then to 0. The single release below
  // sets the full level again instead of adding one step back.
  snd->HudAccelHandingStatus(true);  // a second press without release
  EXPECT_NEAR(snd->musicSource->volume(), 0.0f, 1e-6f);
  snd->HudAccelHandingStatus(false);
  EXPECT_FLOAT_EQ(snd->musicSource->volume(), 0.4f);
  snd->Set_MusicStatus(false);  // release restores even switched-off music
  snd->HudAccelHandingStatus(false);
  EXPECT_FLOAT_EQ(snd->musicSource->volume(), 0.4f);
}

TEST_F(AudioTest, SwitchesSetTheSourcesAndRememberTheStateInTheManager) {
  snd->Set_MusicStatus(false);
  EXPECT_EQ(snd->musicSource->volume(), 0.0f);
  // The switch is written to the game manager as well as to the source, so the state can be read
  // without looking at a volume.
  EXPECT_FALSE(gam->gameAudio);
  snd->Set_MusicStatus(true);
  EXPECT_EQ(snd->musicSource->volume(), snd->defaultMusicSourceVolume);
  EXPECT_TRUE(gam->GameAudio());
  snd->Set_SoundStatus(false);
  EXPECT_EQ(snd->soundSource->volume(), 0.0f);
  EXPECT_FALSE(gam->gameSound);
}

TEST_F(AudioTest, PropHitsPlayOnThrowAwayObjectsRemovedAfterTheirClip) {
  snd->propHitClip = {Clip("crate", 0.5f), Clip("ball", 1.0f)};
  snd->Set_SoundStatus(false);  // heard anyway: own sources
  for (int i = 0; i < 3; ++i) snd->PropHitSoundPlay(0);
  snd->PropHitSoundPlay(1);
  snd->PropHitSoundPlay(9);  // no such clip
  snd->PropHitSoundPlay(-1);
  Step();
  // Two sources come from the fixture and four from the hits, three crates and a ball. The indices
  // 9 and -1 must add none.
  EXPECT_EQ(GameObject::FindObjectsOfType<sky::AudioSource>().size(), 2u + 4u);
  ASSERT_TRUE(GameObject::Find("crate"));
  EXPECT_TRUE(GameObject::Find("crate")->GetComponent<sky::AudioSource>()->isPlaying());
  // 0.6 s is past the crate's 0.5 s but short of the ball's 1 s; the second run reaches 1.1 s and
  // outlasts both. The three crates share one name, so finding none means all of them are gone.
  RunFor(0.6f);
  EXPECT_FALSE(GameObject::Find("crate"));
  EXPECT_TRUE(GameObject::Find("ball"));
  RunFor(0.5f);
  EXPECT_FALSE(GameObject::Find("ball"));
}

TEST_F(AudioTest, PauseAndUnPauseBothSources) {
  snd->musicSource->clip = Clip("music", 30);
  snd->PlayMusic_Game();
  EXPECT_TRUE(snd->musicSource->loop);
  snd->PlaySound(Clip("tick", 10));
  // A null clip must leave the tick in place, which is why the effects source is expected to play
  // again after UnPause.
  snd->PlaySound(nullptr);  // nothing
  snd->Pause();
  EXPECT_TRUE(snd->musicSource->isPaused());
  EXPECT_FALSE(snd->soundSource->isPlaying());
  snd->UnPause();
  EXPECT_TRUE(snd->musicSource->isPlaying());
  EXPECT_TRUE(snd->soundSource->isPlaying());
  // Unlike PlaySound, a null clip here still stops what was playing and starts nothing.
  snd->PlaySoundAfterStop(nullptr);
  EXPECT_FALSE(snd->soundSource->isPlaying());
}

// ---- settings panel ----

class SettingsTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    panel = GameObject::Create("SettingsPanel");
    // The panel stays closed while its widgets are assigned, so each test decides when it opens
    // and can set fields or stored values first.
    panel->SetActive(false);
    st = panel->AddComponent<Settings>();
    st->qualityText = GameObject::Create("Q")->AddComponent<sky::Text>();
    st->soundSlider = GameObject::Create("S")->AddComponent<sky::Slider>();
    st->musicSlider = GameObject::Create("M")->AddComponent<sky::Slider>();
  }
  GameObject* panel = nullptr;
  Settings* st = nullptr;
};

TEST_F(SettingsTest, FreshInstallShowsHighAndHalfVolumes) {
  // Starting from the lowest level proves that the 2 read below was set by opening the panel.
  sky::QualitySettings::SetQualityLevel(0);
  panel->SetActive(true);
  EXPECT_EQ(st->qualityText->text, "HIGH");
  EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 2);
  EXPECT_FLOAT_EQ(st->soundSlider->value, 0.5f);
  EXPECT_FLOAT_EQ(st->musicSlider->value, 0.5f);
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0.5f);
}

TEST_F(SettingsTest, QualityStepsStopAtTheEndsAndOnlyDoneStoresThem) {
  panel->SetActive(true);
  // From HIGH, 1 steps up and both 0 and -1 step down; a step past either end keeps the label. The
  // walk finishes on LOW, which Done then stores as 0.
  const struct {
    int arg;
    const char* label;
  } steps[] = {{1, "HIGH"}, {0, "MEDIUM"}, {-1, "LOW"}, {0, "LOW"}, {1, "MEDIUM"}, {0, "LOW"}};
  for (auto s : steps) {
    st->QualityNext(s.arg);
    EXPECT_EQ(st->qualityText->text, s.label);
  }
  EXPECT_FALSE(PrefsStore::HasKey(DatabaseStrings::QualityIndex));
  EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 2);
  // Something else (a pause, a panel) moved the master volume meanwhile: Done puts the
  // player's sound volume back on it.
  sky::AudioListener::SetVolume(0.1f);
  st->Done_Button_Click();
  // The fallback of 2 differs from the expected 0, so a missing key fails the check.
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::QualityIndex, 2), 0);
  EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 0);
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), st->s_value);
  EXPECT_FLOAT_EQ(st->s_value, 0.5f);
}

TEST_F(SettingsTest, AStoredQualityOutsideThePresetsIsClamped) {
  for (auto [stored, label] : {std::pair{7, "HIGH"}, std::pair{-4, "LOW"}}) {
    PrefsStore::SetInt(DatabaseStrings::QualityIndex, stored);
    // Init is called directly with the panel still closed, once for each stored value.
    st->Init();
    EXPECT_EQ(st->qualityText->text, label);
    EXPECT_GE(sky::QualitySettings::GetQualityLevel(), 0);
    EXPECT_LE(sky::QualitySettings::GetQualityLevel(), 2);
  }
}

TEST_F(SettingsTest, VolumeStepsStoreApplyAndClamp) {
  panel->SetActive(true);
  // Five steps of 0.1 lead from the default 0.5 to 1; the sixth, below, must change nothing.
  for (int i = 0; i < 5; ++i) st->SoundIncDec(1);
  EXPECT_FLOAT_EQ(st->s_value, 1.0f);
  st->SoundIncDec(1);
  EXPECT_FLOAT_EQ(st->s_value, 1.0f);
  EXPECT_FLOAT_EQ(PrefsStore::GetFloat(DatabaseStrings::SoundVolume, 0), 1.0f);
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 1.0f);
  // Ten steps cover the range and the eleventh pushes against the lower end. Repeated float
  // subtraction can leave a tiny remainder, so the exact comparisons with 0 rely on that extra
  // clamped step.
  for (int i = 0; i < 11; ++i) st->SoundIncDec(0);
  EXPECT_EQ(st->s_value, 0.0f);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
  EXPECT_EQ(st->soundSlider->value, 0.0f);

  float masterBefore = sky::AudioListener::volume();
  st->MusicIncDec(1);  // no menu here: only stored and shown
  EXPECT_NEAR(PrefsStore::GetFloat(DatabaseStrings::MusicVolume, 0), 0.6f, 1e-6f);
  EXPECT_NEAR(st->musicSlider->value, 0.6f, 1e-6f);
  EXPECT_EQ(sky::AudioListener::volume(), masterBefore);
}

TEST_F(SettingsTest, TheGhostRowShowsAndFlipsTheStoredGhostSetting) {
  // Only this test assigns the ghost label; the others open the panel without one, so it has to
  // stay optional.
  st->ghostText = GameObject::Create("G")->AddComponent<sky::Text>();
  panel->SetActive(true);
  EXPECT_EQ(st->ghostText->text, "ON");  // nothing stored: ghosts show
  for (auto [stored, shown] : {std::pair{0, "OFF"}, std::pair{1, "ON"}, std::pair{0, "OFF"}}) {
    st->GhostToggle();
    // The fallback of -1 matches neither state, so the check passes only if the toggle really
    // stored a value.
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::GhostCar, -1), stored);
    EXPECT_EQ(st->ghostText->text, shown);
  }
  st->Init();  // a panel opened again shows what is stored
  EXPECT_EQ(st->ghostText->text, "OFF");
}

TEST_F(SettingsTest, WithoutInitOnEnableOpeningThePanelLeavesEverythingAlone) {
  st->initOnEnable = false;
  PrefsStore::SetInt(DatabaseStrings::QualityIndex, 0);
  // Silence serves as the marker: had the panel applied its default sound volume, the master would
  // read 0.5.
  sky::AudioListener::SetVolume(0);
  panel->SetActive(true);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
  st->Init();  // loads values, still not the master volume
  EXPECT_EQ(st->qualityText->text, "LOW");
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
}

}  // namespace
