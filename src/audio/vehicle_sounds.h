// The sounds a car makes, on the car: its engine, its tyres, its body and
// the air around it. A component on the vehicle's root, beside its
// VehicleController, whose state it reads every frame (revs, gear, throttle,
// wheel slip and contact, speed, nitro) and never writes.
//
//   engine   three loops of the car's own voice ("sounds/engine_<voice>_idle",
//            "_load", "_off"), blended by the revs and the throttle: idle
//            below about 2000 rpm, then the loaded loop with the throttle
//            open and the overrun loop with it shut. Each loop's pitch is the
//            revs over the revs it was recorded at, so a gear change is heard
//            as the drop in revs it is.
//   tyres    a squeal while the wheels slide sideways or the handbrake drags
//            them at speed, louder with the slip.
//   landing  a thump when the wheels touch down after a jump, by the speed of
//            the fall.
//   hits     a crunch when the body hits a wall, a prop or a hazard, by the
//            impact's speed along the contact normal; a scrape while it
//            drags along something at speed.
//   wind     rising with speed, stronger in the air.
//   nitro    a burst when the nitro lights.
//
// All of it is switched off when the controller's engineAudio is off (the
// showroom's cars), follows the effects switch and SoundVolume of the level
// and the game's clock (see world_sound.h).
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"

namespace sky {
class AudioClip;
class AudioSource;
class VehicleController;
}  // namespace sky

class VehicleSounds : public sky::Component {
  SKY_COMPONENT(VehicleSounds, sky::Component)
 public:
  std::string voice = "car0";  // the engine's clips: sounds/engine_<voice>_idle.wav, _load.wav, _off.wav
  float engineVolume = 0.8f;   // 0..1, the engine at full load
  float idleRecordedRpm = 960;   // the revs the idle loop was recorded at
  float driveRecordedRpm = 3000; // the revs the load and overrun loops were recorded at

  // What the mix was set to in the last frame (for tests and the debug overlay).
  struct Mix {
    float idle = 0, load = 0, off = 0;  // engine layer gains, before the effects volume
    float enginePitch = 0;              // pitch of the load and overrun loops
    float skid = 0, wind = 0, scrape = 0;
  };
  const Mix& mix() const { return mix_; }

  void Update() override;
  void OnDisable() override;
  void OnCollisionEnter(const sky::Collision& c) override;
  void OnCollisionStay(const sky::Collision& c) override;

 private:
  bool Build();
  void Silence();
  sky::VehicleController* controller_ = nullptr;
  bool built_ = false;
  sky::AudioSource* idle_ = nullptr;
  sky::AudioSource* load_ = nullptr;
  sky::AudioSource* off_ = nullptr;
  sky::AudioSource* skid_ = nullptr;
  sky::AudioSource* wind_ = nullptr;
  sky::AudioSource* scrape_ = nullptr;
  sky::AudioSource* shots_ = nullptr;
  std::shared_ptr<sky::AudioClip> land_, hit_, nitro_;
  Mix mix_;
  float throttle_ = 0;       // smoothed
  float airTime_ = 0;        // seconds with every wheel off the ground
  float fallSpeed_ = 0;      // m/s downward, the last frame in the air
  float scrapeTarget_ = 0;   // from this frame's contacts
  float lastHit_ = -1;       // game seconds of the last crunch
  bool wasBurning_ = false;
};
