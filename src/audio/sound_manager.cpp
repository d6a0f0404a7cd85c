/*
 * Plays the menu's music from two long-lived sources and its effects from temporary objects. Awake
 * settles which manager stays, then Start loads the stored volumes and scales the music sources.
 * The effect methods check their clip or index and pass the clip to PlayEffect, using the
 * soundVolume read in Start unless the caller gives a volume of its own.
 */
#include "audio/sound_manager.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/store/prefs_store.h"
#include "state/database_strings.h"
#include "state/record_codec.h"

using sky::PrefsStore;

namespace {
const std::vector<RecordField<SoundsClip>>& SoundsClipFields() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid and
  // does not depend on the order in which static objects are initialised.
  static const std::vector<RecordField<SoundsClip>> f = {RecordMember("audioClip", &SoundsClip::audioClip),
                                                         RecordMember("soundName", &SoundsClip::soundName)};
  return f;
}
}  // namespace

// Has to stand before the registration below, whose soundsClips field is a list of these records.
template <>
struct sky::FieldCodec<SoundsClip> : RecordCodec<SoundsClip, SoundsClipFields> {};

SKY_REGISTER(SoundManager) {
  t.Field("soundsClips", &SoundManager::soundsClips);
  t.Field("buttonSoundClip", &SoundManager::buttonSoundClip);
  t.Field("OtherSoundsClip", &SoundManager::OtherSoundsClip);
  t.Field("mainMenuAudioSource", &SoundManager::mainMenuAudioSource);
  t.Field("gamePlayAudioSource", &SoundManager::gamePlayAudioSource);
  t.Method("ButtonSoundPlay", &SoundManager::ButtonSoundPlay);
  // PlaySound is overloaded, so its address alone would be ambiguous here. PlaySoundAt gives the
  // one-argument form a unique name, registered as "PlaySound".
  t.Method("PlaySound", &SoundManager::PlaySoundAt);
  t.Method("PlayOtherSound", &SoundManager::PlayOtherSound);
  t.Method("MainMenuSound", &SoundManager::MainMenuSound);
  t.Method("GamePlaySound", &SoundManager::GamePlaySound);
  t.Method("SetMusicVolume", &SoundManager::SetMusicVolume);
}

void SoundManager::Awake() {
  // One per scene. Of two tagged managers the one that woke first stays (as
  // written, both would count two and both would go, leaving no sound).
  for (sky::GameObject* g : sky::GameObject::FindGameObjectsWithTag("SoundManager")) {
    // Objects already on their way out are skipped, otherwise a dying manager could make this one
    // go too.
    if (g == gameObject() || g->destroyPending()) continue;
    // The awoken flag breaks the tie: the first manager to wake finds the other not yet awoken and
    // stays, and the second finds an awoken one and destroys its own object.
    for (SoundManager* other : g->GetComponents<SoundManager>())
      if (other != this && other->state.awoken && !other->state.destroyPending) {
        sky::GameObject::Destroy(gameObject());
        return;
      }
  }
}

void SoundManager::Start() {
  musicVolume = PrefsStore::GetFloat(DatabaseStrings::MusicVolume, 0.5f);
  soundVolume = PrefsStore::GetFloat(DatabaseStrings::SoundVolume, 0.5f);
  // A stored volume of 0.5 gives the source 0.5 * 0.6 = 0.3.
  if (mainMenuAudioSource) mainMenuAudioSource->SetVolume(musicVolume * kMusicFactor);
  if (gamePlayAudioSource) gamePlayAudioSource->SetVolume(musicVolume * kMusicFactor);
}

void SoundManager::PlayEffect(const std::shared_ptr<sky::AudioClip>& clip, float volume) {
  sky::GameObject* g = sky::GameObject::Create("SoundEffect");
  auto* src = g->AddComponent<sky::AudioSource>();
  // Playback is left to Play() below, after the clip and volume have been set.
  src->playOnAwake = false;
  src->clip = clip;
  src->SetVolume(volume);
  src->spatialBlend = 0;
  src->pitch = 1;
  src->Play();
  // The object lives as long as its clip; a null clip gives a delay of 0.
  sky::GameObject::Destroy(g, clip ? clip->length() : 0.0f);
}

void SoundManager::ButtonSoundPlay() {
  if (buttonSoundClip) PlayEffect(buttonSoundClip, soundVolume);
}

void SoundManager::PlaySound(int index) {
  if (index >= 0 && index < static_cast<int>(soundsClips.size()))
    PlayEffect(soundsClips[static_cast<size_t>(index)].audioClip, soundVolume);
}

// vol replaces soundVolume and is not multiplied by it: with soundVolume 0.5 and vol 1, the effect
// plays at 1.
void SoundManager::PlaySound(int index, float vol) {
  if (index >= 0 && index < static_cast<int>(soundsClips.size()))
    PlayEffect(soundsClips[static_cast<size_t>(index)].audioClip, vol);
}

void SoundManager::PlayOtherSound(int index) {
  if (index >= 0 && index < static_cast<int>(OtherSoundsClip.size()))
    PlayEffect(OtherSoundsClip[static_cast<size_t>(index)], soundVolume);
}

std::string SoundManager::GetSoundString(int index) const {
  // An index out of range gives the same empty string as a clip without a name, so callers cannot
  // tell the two apart.
  if (index < 0 || index >= static_cast<int>(soundsClips.size())) return "";
  return soundsClips[static_cast<size_t>(index)].soundName;
}

void SoundManager::MainMenuSound(bool check) {
  if (!mainMenuAudioSource) return;
  if (check) mainMenuAudioSource->Play();
  else mainMenuAudioSource->Stop();
}

void SoundManager::GamePlaySound(bool check) {
  if (!gamePlayAudioSource) return;
  if (check) gamePlayAudioSource->Play();
  else gamePlayAudioSource->Stop();
}

// Expects the unscaled music volume: 1 sets both sources to 0.6. A caller that had already applied
// kMusicFactor would get it twice, 0.36.
void SoundManager::SetMusicVolume(float volume) {
  if (mainMenuAudioSource) mainMenuAudioSource->SetVolume(volume * kMusicFactor);
  if (gamePlayAudioSource) gamePlayAudioSource->SetVolume(volume * kMusicFactor);
}
