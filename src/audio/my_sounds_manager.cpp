/*
 * Plays the level's effects and music through two shared audio sources and keeps the music and
 * effect switches in step with GameActionManager. Start publishes the instance and loads the saved
 * switches and volumes. The Set_ methods then change source volumes without stopping playback, so
 * a source that is switched off keeps running at volume 0. Prop hits get a short-lived object
 * each, which puts them out of reach of Stop_PlayingSound and the pause methods.
 */
#include "audio/my_sounds_manager.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "play/game_action_manager.h"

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

void MySoundsManager::Start() {
  instance = this;
  GameActionManager* gam = GameActionManager::instance.get();
  // With no GameActionManager there is nothing to load, and both sources keep the volumes they
  // already have.
  if (!gam) return;
  // The switches must be applied before the volumes: each call sets its source to the default
  // volume or 0, which would overwrite a volume set earlier.
  Set_MusicStatus(gam->gameAudio);
  Set_SoundStatus(gam->gameSound);
  // The manager's volumes win over the switches' defaults.
  if (soundSource) soundSource->SetVolume(gam->soundVolume);
  if (musicSource) musicSource->SetVolume(gam->musicVolume);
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
  if (musicSource) musicSource->SetVolume(_val ? defaultMusicSourceVolume : 0.0f);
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
  if (musicSource) musicSource->SetVolume(_val);
}

// Engine noise takes over while the accelerator is held: the music steps back.
void MySoundsManager::HudAccelHandingStatus(bool _pressed) {
  if (!musicSource) return;
  if (_pressed) {
    // The dip is relative and the release absolute: with musicVolume 0.7 a press gives 0.5 and the
    // release 0.7 again. Call it once per press, since a second press before the release takes off
    // another 0.2.
    musicSource->SetVolume(musicSource->volume() - 0.2f);
  } else {
    GameActionManager* gam = GameActionManager::instance.get();
    musicSource->SetVolume(gam ? gam->musicVolume : 0.4f);
  }
}
