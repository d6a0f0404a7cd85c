#include "audio/my_sounds_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"

SKY_REGISTER(MySoundsManager) {
  t.Field("defaultSoundSourceVolume", &MySoundsManager::defaultSoundSourceVolume);
  t.Field("defaultMusicSourceVolume", &MySoundsManager::defaultMusicSourceVolume);
  t.Field("soundSource", &MySoundsManager::soundSource);
  t.Field("musicSource", &MySoundsManager::musicSource);
  t.Field("buttonPress", &MySoundsManager::buttonPress);
  t.Field("levelComplete", &MySoundsManager::levelComplete);
  t.Field("countdownTimer3", &MySoundsManager::countdownTimer3);
  t.Field("countdownTimer2", &MySoundsManager::countdownTimer2);
  t.Field("countdownTimer1", &MySoundsManager::countdownTimer1);
  t.Field("countdownTimerEnd", &MySoundsManager::countdownTimerEnd);
  t.Field("CheckPoint", &MySoundsManager::CheckPoint);
  t.Field("AppSounds", &MySoundsManager::AppSounds);
  t.Field("propHitClip", &MySoundsManager::propHitClip);
  t.Field("environmentMusic", &MySoundsManager::environmentMusic);
  t.Field("duckSeconds", &MySoundsManager::duckSeconds);
  t.Field("duckReturnSeconds", &MySoundsManager::duckReturnSeconds);
  t.Method("PropHitSoundPlay", &MySoundsManager::PropHitSoundPlay);
  t.Method("Stop_PlayingSound", &MySoundsManager::Stop_PlayingSound);
  t.Method("PlayMusic_Menu", &MySoundsManager::PlayMusic_Menu);
  t.Method("PlayMusic_Game", &MySoundsManager::PlayMusic_Game);
  t.Method("Pause", &MySoundsManager::Pause);
  t.Method("PauseSound", &MySoundsManager::PauseSound);
  t.Method("UnPause", &MySoundsManager::UnPause);
  t.Method("Set_MusicStatus", &MySoundsManager::Set_MusicStatus);
  t.Method("Set_SoundStatus", &MySoundsManager::Set_SoundStatus);
  t.Method("Set_SoundVolume", &MySoundsManager::Set_SoundVolume);
  t.Method("Set_MusicVolume", &MySoundsManager::Set_MusicVolume);
  t.Method("HudAccelHandingStatus", &MySoundsManager::HudAccelHandingStatus);
}

float MySoundsManager::StoredMusicFactor() {
  float stored = sky::PrefsStore::GetFloat(DatabaseStrings::MusicVolume, 0.5f);
  return std::isnan(stored) ? 1.0f : std::clamp(stored / 0.5f, 0.0f, 2.0f);
}

// Every volume given to the level's music passes through the player's own
// music setting: stored at 0, the level is as silent as the menu.
float MySoundsManager::LevelMusic(float v) const { return std::clamp(v * StoredMusicFactor(), 0.0f, 1.0f); }

void MySoundsManager::ApplyMusicVolume() {
  if (!musicSource) return;
  GameActionManager* gam = GameActionManager::instance.get();
  bool on = gam ? gam->gameAudio : true;
  musicSource->SetVolume(on ? LevelMusic(gam ? gam->musicVolume : defaultMusicSourceVolume) : 0.0f);
  duckedAt_ = -1;
}

// The world's track is chosen before anything starts, so the music that the
// game action manager starts is already the right one, and no other track is
// loaded.
void MySoundsManager::Awake() {
  if (environmentMusic.empty() || !musicSource) return;
  int env = sky::PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, 0);
  env = std::clamp(env, 0, static_cast<int>(environmentMusic.size()) - 1);
  const std::string& path = environmentMusic[static_cast<size_t>(env)];
  if (!path.empty()) musicSource->clip = sky::Assets::Load<sky::AudioClip>(path);
}

void MySoundsManager::Start() {
  instance = this;
  GameActionManager* gam = GameActionManager::instance.get();
  if (!gam) return;
  Set_MusicStatus(gam->gameAudio);
  Set_SoundStatus(gam->gameSound);
  // The manager's volumes win over the switches' defaults.
  if (soundSource) soundSource->SetVolume(gam->soundVolume);
  if (musicSource) musicSource->SetVolume(LevelMusic(gam->musicVolume));
}

void MySoundsManager::Update() {
  if (duckedAt_ < 0 || !musicSource) return;
  // The dip lasts a moment, then the music returns to where it was, on the
  // real clock (a slow-motion jump does not stretch it).
  double since = sky::Time::unscaledTime() - duckedAt_ - duckSeconds;
  if (since < 0) return;
  GameActionManager* gam = GameActionManager::instance.get();
  float target = LevelMusic(gam ? gam->musicVolume : 0.4f);
  if (gam && !gam->gameAudio) target = 0;
  float k = duckReturnSeconds > 0 ? std::clamp(static_cast<float>(since) / duckReturnSeconds, 0.0f, 1.0f) : 1.0f;
  musicSource->SetVolume(duckFrom_ + (target - duckFrom_) * k);
  if (k >= 1) duckedAt_ = -1;
}

void MySoundsManager::PlaySound(std::shared_ptr<sky::AudioClip> _clip) {
  // A null clip or a missing source makes this a silent no-op, so callers may pass a clip field
  // that was left unassigned.
  if (_clip && soundSource) soundSource->PlayOneShot(std::move(_clip));
}

void MySoundsManager::PlaySoundAfterStop(std::shared_ptr<sky::AudioClip> _clip) {
  // The stop does not depend on the clip: a null _clip still silences the source.
  if (soundSource) soundSource->Stop();
  PlaySound(std::move(_clip));
}

void MySoundsManager::Stop_PlayingSound() {
  if (soundSource) soundSource->Stop();
}

// A source of its own, so a hit is heard even with the effects switched off
// and several hits never cut each other.
void MySoundsManager::PlaySoundUsingSoundObject(std::shared_ptr<sky::AudioClip> _clip) {
  if (!_clip) return;
  sky::GameObject* go = sky::GameObject::Create(_clip->name());
  auto* src = go->AddComponent<sky::AudioSource>();
  src->clip = _clip;
  src->Play();
  // The delayed destroy ties the object's life to the clip: a 1.5 s clip keeps it for 1.5 s.
  // Without it each hit would leave an object behind.
  sky::GameObject::Destroy(go, _clip->length());
}

void MySoundsManager::PropHitSoundPlay(int index) {
  // With four clips, 0 to 3 pass while -1 and 4 return. The sign is tested before the cast to
  // size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int>(propHitClip.size())) return;
  PlaySoundUsingSoundObject(propHitClip[static_cast<size_t>(index)]);
}

void MySoundsManager::PlayMusic_Menu() {
  if (musicSource) musicSource->Play();
}

void MySoundsManager::PlayMusic_Game() {
  if (!musicSource) return;
  musicSource->Play();
  musicSource->loop = true;
}

void MySoundsManager::Pause() {
  if (soundSource) soundSource->Pause();
  if (musicSource) musicSource->Pause();
}

void MySoundsManager::PauseSound() {
  // Holds the effects while the music plays on. UnPause resumes both sources, so it also ends this
  // pause.
  if (soundSource) soundSource->Pause();
}

void MySoundsManager::UnPause() {
  if (soundSource) soundSource->UnPause();
  if (musicSource) musicSource->UnPause();
}

void MySoundsManager::Set_MusicStatus(bool _val) {
  if (musicSource) musicSource->SetVolume(_val ? LevelMusic(defaultMusicSourceVolume) : 0.0f);
  if (GameActionManager::instance) GameActionManager::instance->gameAudio = _val;
}

void MySoundsManager::Set_SoundStatus(bool _val) {
  if (soundSource) soundSource->SetVolume(_val ? defaultSoundSourceVolume : 0.0f);
  if (GameActionManager::instance) GameActionManager::instance->gameSound = _val;
}

void MySoundsManager::Set_SoundVolume(float _val) {
  if (soundSource) soundSource->SetVolume(_val);
}

void MySoundsManager::Set_MusicVolume(float _val) {
  if (musicSource) musicSource->SetVolume(LevelMusic(_val));
}

// The engine takes over as the car pulls away: the music steps back for a
// moment (see Update), and comes back on release at once.
void MySoundsManager::HudAccelHandingStatus(bool _pressed) {
  if (!musicSource) return;
  GameActionManager* gam = GameActionManager::instance.get();
  if (_pressed) {
    musicSource->SetVolume(musicSource->volume() - 0.2f);
    duckedAt_ = sky::Time::unscaledTime();
    duckFrom_ = musicSource->volume();
  } else {
    musicSource->SetVolume(LevelMusic(gam ? gam->musicVolume : 0.4f));
    duckedAt_ = -1;
  }
}
