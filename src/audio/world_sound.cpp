/*
 * Gives world sounds one shared rule for volume and clock. AddLoop creates a silent voice, and
 * Drive, called each frame, starts, holds, resumes or stops it from the gain and the time scale.
 * Shot plays single effects under the same limits.
 */
#include "audio/world_sound.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "play/game_action_manager.h"

namespace world_sound {

float EffectsVolume() {
  GameActionManager* gam = GameActionManager::instance.get();
  if (!gam) return 1;
  return gam->gameSound ? std::clamp(gam->soundVolume, 0.0f, 1.0f) : 0.0f;
}

sky::AudioSource* AddLoop(sky::GameObject* owner, std::shared_ptr<sky::AudioClip> clip, float minDistance) {
  auto* s = owner->AddComponent<sky::AudioSource>();
  s->playOnAwake = false;
  s->clip = std::move(clip);
  s->loop = true;
  s->spatialBlend = 1;
  s->minDistance = minDistance;
  s->SetVolume(0);
  return s;
}

void Drive(sky::AudioSource* s, float gain, float pitch) {
  if (!s) return;
  float scale = sky::Time::timeScale();
  // Written as a negated test so that a NaN gain also counts as silence. It comes before the clock
  // check, so a muted loop is stopped even during a pause.
  if (!(gain > 0.0005f)) {
    if (s->isPlaying() || s->isPaused()) s->Stop();
    return;
  }
  s->SetVolume(gain);
  if (scale <= 0) {
    if (s->isPlaying()) s->Pause();
    return;
  }
  // At time scale 0.3 a pitch of 2 becomes 0.6.
  s->pitch = std::clamp(pitch * scale, 0.05f, 4.0f);
  if (s->isPaused()) s->UnPause();
  else if (!s->isPlaying()) s->Play();
}

void Shot(sky::AudioSource* s, const std::shared_ptr<sky::AudioClip>& clip, float gain) {
  if (!s || !clip || !(gain > 0.0005f) || sky::Time::timeScale() <= 0) return;
  // Slow motion lowers a shot, but a time scale above 1 does not raise it.
  s->pitch = std::clamp(sky::Time::timeScale(), 0.05f, 1.0f);
  s->PlayOneShot(clip, std::min(gain, 1.0f));
}

std::shared_ptr<sky::AudioClip> Clip(const char* name) {
  return sky::Assets::Load<sky::AudioClip>(std::string("sounds/") + name);
}

}  // namespace world_sound
