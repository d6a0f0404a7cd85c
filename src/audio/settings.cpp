/*
 * Keeps the stored settings, the shown controls and the running audio and quality in step. Init
 * copies the store into the fields and the controls, and the step methods then work on those
 * fields, so it has to run before them. A volume step is clamped, stored, shown and applied in one
 * go. A quality step changes just the field and the label, and waits for Done_Button_Click to
 * store and apply it.
 */
#include "audio/settings.h"

#include <algorithm>

#include "audio/my_sounds_manager.h"
#include "menu/game_main_menu_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/settings.h"
#include "platform/ui/button.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "state/database_strings.h"

using sky::PrefsStore;

SKY_REGISTER(Settings) {
  t.Field("initOnEnable", &Settings::initOnEnable);
  t.Field("qualityPreButton", &Settings::qualityPreButton);
  t.Field("qualityNextButton", &Settings::qualityNextButton);
  t.Field("qualityText", &Settings::qualityText);
  t.Field("soundSlider", &Settings::soundSlider);
  t.Field("soundPlusButton", &Settings::soundPlusButton);
  t.Field("soundNagtiveButton", &Settings::soundNagtiveButton);
  t.Field("musicSlider", &Settings::musicSlider);
  t.Field("musicPlusButton", &Settings::musicPlusButton);
  t.Field("musicNagtiveButton", &Settings::musicNagtiveButton);
  t.Field("ghostText", &Settings::ghostText);
  t.Field("QualityIndex", &Settings::QualityIndex);
  t.Field("s_value", &Settings::s_value);
  t.Field("m_value", &Settings::m_value);
  t.Method("Init", &Settings::Init);
  t.Method("QualityTextSetting", &Settings::QualityTextSetting);
  t.Method("QualityNext", &Settings::QualityNext);
  t.Method("SoundIncDec", &Settings::SoundIncDec);
  t.Method("MusicIncDec", &Settings::MusicIncDec);
  t.Method("Done_Button_Click", &Settings::Done_Button_Click);
  t.Method("GhostToggle", &Settings::GhostToggle);
}

namespace {
// Sets the slider without raising its change event, so showing a value is not mistaken for the
// player moving it. A panel without that slider is skipped.
void Show(const sky::Ref<sky::Slider>& s, float v) {
  if (s) s->SetValueWithoutNotify(v);
}
}  // namespace

void Settings::OnEnable() {
  // With initOnEnable off, enabling the panel loads nothing and Init has to be called separately.
  if (initOnEnable) Init();
}

void Settings::Init() {
  // A stored step outside the three presets (older builds, a hand-edited
  // store) falls back to the nearest one. Until the player picks one, the
  // device check's level holds (HIGH on a device it scores high).
  QualityIndex =
      std::clamp(PrefsStore::GetInt(DatabaseStrings::QualityIndex, sky::QualitySettings::deviceQualityLevel()), 0, 2);
  sky::QualitySettings::SetQualityLevel(QualityIndex);
  QualityTextSetting(QualityIndex);
  s_value = PrefsStore::GetFloat(DatabaseStrings::SoundVolume, 0.5f);
  Show(soundSlider, s_value);
  // With initOnEnable off, Init shows the stored sound volume but leaves the listener as it is.
  if (initOnEnable) sky::AudioListener::SetVolume(s_value);
  m_value = PrefsStore::GetFloat(DatabaseStrings::MusicVolume, 0.5f);
  Show(musicSlider, m_value);
  if (ghostText) ghostText->text = PrefsStore::GetInt(DatabaseStrings::GhostCar, 1) != 0 ? "ON" : "OFF";
}

void Settings::GhostToggle() {
  // The default of 1 matches the one in Init: with nothing stored the ghost counts as on, so the
  // first toggle stores 0.
  bool on = PrefsStore::GetInt(DatabaseStrings::GhostCar, 1) == 0;
  PrefsStore::SetInt(DatabaseStrings::GhostCar, on ? 1 : 0);
  if (ghostText) ghostText->text = on ? "ON" : "OFF";
}

void Settings::QualityTextSetting(int number) {
  if (!qualityText) return;
  static const char* const kLabels[] = {"LOW", "MEDIUM", "HIGH"};
  // A number outside 0..2 leaves the label as it was.
  if (number >= 0 && number <= 2) qualityText->text = kLabels[number];
}

void Settings::QualityNext(int index) {
  if (index == 1) {
    // The steps stop at the ends and do not wrap: up from 2 stays 2, down from 0 stays 0.
    if (QualityIndex <= 1) QualityIndex += 1;
  } else if (QualityIndex > 0) {
    QualityIndex -= 1;
  }
  QualityTextSetting(QualityIndex);
}

void Settings::SoundIncDec(int incVal) {
  if (incVal == 1) {
    if (s_value < 1) s_value += 0.1f;
  } else if (s_value > 0) {
    s_value -= 0.1f;
  }
  // A step can overshoot the range: 0.95 goes up to 1.05 and is cut back to 1, 0.05 goes down to
  // -0.05 and becomes 0.
  s_value = std::clamp(s_value, 0.0f, 1.0f);
  PrefsStore::SetFloat(DatabaseStrings::SoundVolume, s_value);
  Show(soundSlider, s_value);
  sky::AudioListener::SetVolume(s_value);
}

void Settings::MusicIncDec(int incVal) {
  if (incVal == 1) {
    if (m_value < 1) m_value += 0.1f;
  } else if (m_value > 0) {
    m_value -= 0.1f;
  }
  m_value = std::clamp(m_value, 0.0f, 1.0f);
  // Stored before the level's music is updated below, because ApplyMusicVolume works from the
  // stored volume, not from m_value.
  PrefsStore::SetFloat(DatabaseStrings::MusicVolume, m_value);
  Show(musicSlider, m_value);
  if (GameMainMenuManager::instance) GameMainMenuManager::instance->SetMusicVolume(m_value);
  // In a level the music follows the setting too: a player who turns it down
  // in the pause panel expects to hear it lower when play resumes.
  if (MySoundsManager* snd = MySoundsManager::instance.get(); snd && snd->gameObject()->activeInHierarchy())
    snd->ApplyMusicVolume();
}

void Settings::Done_Button_Click() {
  PrefsStore::SetInt(DatabaseStrings::QualityIndex, QualityIndex);
  sky::QualitySettings::SetQualityLevel(QualityIndex);
  sky::AudioListener::SetVolume(s_value);
  // Comes last, after the choice is stored and applied; without a menu manager those steps still
  // take effect.
  if (GameMainMenuManager::instance) GameMainMenuManager::instance->Back();
}
