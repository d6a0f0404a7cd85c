// A sound emitter on a game object.
//
//   auto* s = go->AddComponent<AudioSource>();
//   s->clip = Assets::Load<AudioClip>("sounds/engine_loop.wav");
//   s->loop = true;
//   s->spatialBlend = 1;  // heard from where the object is
//   s->Play();
//   s->PlayOneShot(coin, 0.8f);  // on top, without cutting the loop
//
// With the sound service open, each Play gets a device voice and isPlaying()
// and time() report what the device is doing. With no service (tests of game
// logic, tools), the source keeps the same state on the real-time clock: Play
// makes isPlaying() true until the clip's length (divided by pitch) has passed
// in real seconds, or forever when looping; Pause/UnPause/Stop behave as with
// a device. A service opened later picks up sources that are still playing at
// the position they have reached.
//
// Sound runs on real time: the time scale does not slow it down (the game
// pauses its sources explicitly and lowers the master volume instead).
//
// Disabling the source (or deactivating its object) stops it; enabling it
// again plays the clip when playOnAwake is set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace sky {

class AudioService;

class AudioSource : public Component {
  SKY_COMPONENT(AudioSource, Component)
 public:
  std::shared_ptr<AudioClip> clip;  // read by the next Play; changing it does not cut the current sound
  float pitch = 1;                  // playback speed, also the pitch; kept within 0.05..4
  bool loop = false;
  bool playOnAwake = true;  // play `clip` when the source is enabled
  float spatialBlend = 0;   // 0: flat (2D), the same in both ears; 1: placed at the object (3D)
  bool mute = false;        // silent, but keeps playing and advancing
  float minDistance = 1;    // metres: full volume within this distance (3D)
  float maxDistance = 500;  // metres: no quieter beyond this distance (3D)

  // 0..1; out-of-range values (also from content) are clamped.
  float volume() const;
  void SetVolume(float v);

  // Plays `clip` from its start, cutting the previous Play (not the one-shots).
  // Nothing happens without a clip or while the source is disabled.
  void Play();
  // Plays `clip` once on top of whatever this source plays, at volume() ×
  // volumeScale, with this source's pitch and place. Stop and Pause apply to it.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
  void Stop();  // the clip and every one-shot; time goes back to 0
  void Pause();
  void UnPause();  // resumes where Pause left off

  // The clip of Play or a one-shot is sounding (false while paused).
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the clip of the last Play (0 when stopped).
  float time() const;
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;

  AudioSource();
  ~AudioSource() override;

 private:
  friend class AudioService;
  enum class State { Stopped, Playing, Paused };
  struct Shot {
    std::shared_ptr<AudioClip> clip;
    float scale = 1;
    uint32_t voice = 0;   // device voice, 0 with no service
    double endsAt = 0;    // real seconds, with no service
    double left = 0;      // real seconds still to play, while paused with no service
  };
  static std::vector<AudioSource*>& All();
  float ClockTime() const;    // position on the real-time clock (no device)
  bool ClockPlaying() const;  // the clip of Play still sounding by that clock
  float effectivePitch() const;

  float volume_ = 1;
  State state_ = State::Stopped;
  bool resumeMain_ = false;             // Pause caught the clip of Play sounding
  std::shared_ptr<AudioClip> playing_;  // the clip of the current Play
  double startedAt_ = 0;                // real seconds when the clock last (re)started
  float offset_ = 0;                    // clip seconds at startedAt_
  uint32_t voice_ = 0;                  // device voice of Play, 0 none
  std::vector<Shot> shots_;
};

}  // namespace sky
