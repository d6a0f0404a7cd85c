/*
 * Drives one positional audio source per component. Update calls Ready each frame, which makes the
 * source on first use, then either steers a loop's gain or decides whether a one-shot is due.
 * OnEnable resets the one-shot state, so a reactivated object starts afresh on the source it
 * already has.
 */
#include "audio/hazard_sound.h"

#include <algorithm>

#include "audio/world_sound.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"

SKY_REGISTER(HazardSound) {
  t.Field("clip", &HazardSound::clip);
  t.Field("mode", &HazardSound::mode);
  t.Field("volume", &HazardSound::volume);
  t.Field("passSpeed", &HazardSound::passSpeed);
  t.Field("minDistance", &HazardSound::minDistance);
}

bool HazardSound::Ready() {
  if (source_) return true;
  if (!clip) return false;
  if (mode != "loop" && mode != "drawn" && mode != "pass" && mode != "start") {
    sky::log::Warn("HazardSound on '", gameObject()->name, "': unknown mode '", mode,
                   "' (loop, drawn, pass or start); it stays silent");
    // Without a clip, later calls stop at the check above, so the warning is logged once and not
    // every frame.
    clip.reset();
    return false;
  }
  bool looping = mode == "loop" || mode == "drawn";
  source_ = looping ? world_sound::AddLoop(gameObject(), clip, minDistance) : gameObject()->AddComponent<sky::AudioSource>();
  if (!looping) {
    source_->playOnAwake = false;
    source_->spatialBlend = 1;
    source_->minDistance = minDistance;
  }
  return true;
}

void HazardSound::OnEnable() {
  // A move made while disabled must not count as speed.
  haveLast_ = false;
  armed_ = true;
  startPending_ = mode == "start";
}

void HazardSound::OnDisable() {
  if (source_) source_->Stop();
}

void HazardSound::Update() {
  if (!Ready()) return;
  const float gain = std::clamp(volume, 0.0f, 1.0f) * world_sound::EffectsVolume();
  const float scale = sky::Time::timeScale();
  if (mode == "loop" || mode == "drawn") {
    bool on = true;
    if (mode == "drawn") {
      auto* line = GetComponent<sky::LineRenderer>();
      on = line && line->enabled();
    }
    // A paused loop counts as running, so resuming it adds nothing to plays_.
    bool was = source_->isPlaying() || source_->isPaused();
    world_sound::Drive(source_, on ? gain : 0.0f, 1);
    if (!was && source_->isPlaying()) ++plays_;
    return;
  }
  // One-shots: held with the clock.
  if (scale <= 0) {
    if (source_->isPlaying()) source_->Pause();
    return;
  }
  if (source_->isPaused()) source_->UnPause();
  // Still pending after frames with no clip or a stopped clock, since both return earlier.
  if (startPending_) {
    startPending_ = false;
    world_sound::Shot(source_, clip, gain);
    ++plays_;
    return;
  }
  if (mode != "pass") return;
  sky::Vec3 p = transform()->position();
  float dt = sky::Time::deltaTime();
  if (haveLast_ && dt > 0) {
    float speed = sky::math::Length(p - last_) / dt;
    // With passSpeed 6, reaching 6 m/s plays and disarms; wobbling between 5 and 7 stays silent
    // until speed drops below 3.
    if (armed_ && speed >= passSpeed) {
      armed_ = false;
      world_sound::Shot(source_, clip, gain);
      ++plays_;
    } else if (!armed_ && speed < 0.5f * passSpeed) {
      armed_ = true;
    }
  }
  last_ = p;
  haveLast_ = true;
}
