/*
 * Turns the car's state into loop volumes and pitches once a frame. Update builds the sources the
 * first time the controller allows engine audio, then works out each layer's gain in mix_ and
 * passes it, scaled by the effects volume, to world_sound::Drive. The collision callbacks do
 * nothing until that build. A hit plays at once, while a scrape just raises scrapeTarget_, which
 * the next Update uses and clears. Landing, hit and nitro sounds share the source shots_.
 */
#include "audio/vehicle_sounds.h"

#include <algorithm>
#include <cmath>

#include "audio/world_sound.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/wheel_collider.h"

SKY_REGISTER(VehicleSounds) {
  t.Field("voice", &VehicleSounds::voice);
  t.Field("engineVolume", &VehicleSounds::engineVolume);
  t.Field("idleRecordedRpm", &VehicleSounds::idleRecordedRpm);
  t.Field("driveRecordedRpm", &VehicleSounds::driveRecordedRpm);
}

namespace {
float Smooth(float edge0, float edge1, float x) {
  // Eased 0..1 ramp, flat at both ends: from 0.2 to 0.7, an x of 0.45 gives 0.5. The edges must
  // differ, or the division is by zero.
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
// Moves `v` towards `target` at `rate` per second (both ways).
float Follow(float v, float target, float rate, float dt) {
  // The exponential makes the result independent of the frame rate: two half steps land where one
  // full step does. At rate 12 and 1/60 s, k is about 0.18.
  float k = 1 - std::exp(-rate * dt);
  return v + (target - v) * k;
}
constexpr float kNear = 4;  // metres: full volume within this distance
}  // namespace

bool VehicleSounds::Build() {
  controller_ = GetComponent<sky::VehicleController>();
  // Fails before anything is added to the object, so Update can try again each frame until
  // engineAudio is on.
  if (!controller_ || !controller_->engineAudio) return false;
  sky::GameObject* g = gameObject();
  // The voice is read here, once; changing it after the build does not swap the clips.
  auto engine = [&](const char* layer) { return world_sound::Clip(("engine_" + voice + "_" + layer + ".wav").c_str()); };
  idle_ = world_sound::AddLoop(g, engine("idle"), kNear);
  load_ = world_sound::AddLoop(g, engine("load"), kNear);
  off_ = world_sound::AddLoop(g, engine("off"), kNear);
  skid_ = world_sound::AddLoop(g, world_sound::Clip("skid_loop.wav"), kNear);
  wind_ = world_sound::AddLoop(g, world_sound::Clip("wind_loop.wav"), kNear);
  scrape_ = world_sound::AddLoop(g, world_sound::Clip("scrape_loop.wav"), kNear);
  shots_ = g->AddComponent<sky::AudioSource>();
  shots_->playOnAwake = false;
  shots_->spatialBlend = 1;
  shots_->minDistance = kNear;
  land_ = world_sound::Clip("land_thump.wav");
  hit_ = world_sound::Clip("body_hit.wav");
  nitro_ = world_sound::Clip("nitro_burst.wav");
  built_ = true;
  return true;
}

void VehicleSounds::Silence() {
  for (sky::AudioSource* s : {idle_, load_, off_, skid_, wind_, scrape_, shots_})
    if (s) s->Stop();
  // mix_ is also the smoothing state of skid, wind and scrape, so clearing it makes them rise from
  // zero when sound returns.
  mix_ = Mix{};
}

void VehicleSounds::OnDisable() {
  if (built_) Silence();
}

void VehicleSounds::Update() {
  if (!built_ && !Build()) return;
  sky::VehicleController* vc = controller_;
  if (!vc || !vc->engineAudio) {
    Silence();
    return;
  }
  const float scale = sky::Time::timeScale();
  // The game's clock stands: every voice is held where it is.
  if (scale <= 0) {
    for (sky::AudioSource* s : {idle_, load_, off_, skid_, wind_, scrape_, shots_})
      if (s && s->isPlaying()) s->Pause();
    // Leaving here keeps the smoothed values and the air time, so the sounds resume from where
    // they were held.
    return;
  }
  // The loops are resumed by Drive; shots_ never goes through it and has to be resumed here.
  if (shots_->isPaused()) shots_->UnPause();
  const float dt = sky::Time::deltaTime();
  const float vol = world_sound::EffectsVolume();

  // ---- engine
  float minRpm = std::max(300.0f, vc->minEngineRPM);
  // A stopped engine gives 0, which mutes the three engine layers below; a running one never
  // counts as slower than minRpm.
  float rpm = vc->engineRunning ? std::max(vc->engineRPM, minRpm) : 0.0f;
  throttle_ = Follow(throttle_, std::clamp(vc->throttleInput, 0.0f, 1.0f), 12, dt);
  // Idle fades out over 1300 rpm: with minRpm at 1000 its weight is 1 at 1000, 0.5 at 1650 and 0
  // from 2300.
  float idleW = 1 - Smooth(minRpm, minRpm + 1300, rpm);
  float above = 1 - idleW;
  float rev = std::clamp((rpm - minRpm) / std::max(1.0f, vc->maxEngineRPM - minRpm), 0.0f, 1.0f);
  float level = engineVolume * (0.55f + 0.45f * rev);
  // Equal-power blends: the sum stays as loud while the layers cross.
  mix_.idle = rpm > 0 ? level * std::sqrt(idleW) * (0.8f + 0.2f * throttle_) : 0.0f;
  // The squares of load and off add up to level² × above at any throttle: with above and throttle
  // both 0.5, each layer gets half of level.
  mix_.load = rpm > 0 ? level * std::sqrt(above * throttle_) : 0.0f;
  mix_.off = rpm > 0 ? level * std::sqrt(above * (1 - throttle_)) : 0.0f;
  mix_.enginePitch = rpm / driveRecordedRpm;
  world_sound::Drive(idle_, mix_.idle * vol, rpm / idleRecordedRpm);
  world_sound::Drive(load_, mix_.load * vol, mix_.enginePitch);
  world_sound::Drive(off_, mix_.off * vol, mix_.enginePitch);

  // ---- tyres and air
  float kmh = std::fabs(vc->speed);
  float slip = 0;
  int grounded = 0;
  for (sky::WheelCollider* w : vc->wheels()) {
    sky::WheelHit hit;
    if (!w->GetGroundHit(hit)) continue;
    ++grounded;
    // The wheel that slides most sets the squeal, so one sliding wheel is not averaged away by the
    // others.
    slip = std::max(slip, hit.sidewaysSlip);
  }
  float skid = grounded ? Smooth(0.2f, 0.7f, slip) : 0.0f;
  if (grounded && vc->handbrakeInput > 0.5f) skid = 1;
  // Applied after the handbrake too, so a locked car is silent up to 8 km/h and squeals fully from
  // 35.
  skid *= Smooth(8, 35, kmh);
  // Rises fast and dies away more slowly, so brief gaps in the slip do not chop the squeal.
  mix_.skid = Follow(mix_.skid, skid, skid > mix_.skid ? 30.0f : 8.0f, dt);
  world_sound::Drive(skid_, mix_.skid * vol, 1);

  // A vehicle with no wheels has none grounded either, but must not count as flying.
  bool airborne = grounded == 0 && !vc->wheels().empty();
  float wind = Smooth(30, 220, kmh) * (airborne ? 1.0f : 0.6f);
  mix_.wind = Follow(mix_.wind, wind, 4, dt);
  world_sound::Drive(wind_, 0.6f * mix_.wind * vol, 0.8f + kmh / 400);

  // ---- landing: after a real jump, by how fast the car was falling
  sky::Rigidbody* rb = vc->rigidbody();
  float vy = rb ? rb->velocity().y : 0.0f;
  if (airborne) {
    airTime_ += dt;
    // Overwritten each frame in the air, because touching down changes the velocity: the landing
    // uses the last airborne value.
    fallSpeed_ = std::max(0.0f, -vy);
  } else {
    // Short hops and soft touches stay silent. A fall at 6 m/s plays at 0.75 of the effects
    // volume, and from 9 m/s at all of it.
    if (airTime_ > 0.3f && fallSpeed_ > 1.5f)
      world_sound::Shot(shots_, land_, vol * std::clamp(0.25f + fallSpeed_ / 12, 0.0f, 1.0f));
    airTime_ = 0;
    fallSpeed_ = 0;
  }

  // ---- scraping, from the contacts of this frame's steps
  mix_.scrape = Follow(mix_.scrape, scrapeTarget_, scrapeTarget_ > mix_.scrape ? 25.0f : 6.0f, dt);
  world_sound::Drive(scrape_, 0.8f * mix_.scrape * vol, 0.9f + 0.2f * mix_.scrape);
  // Contacts have to raise it again before the next frame; once they stop, the scrape fades out.
  scrapeTarget_ = 0;

  // ---- nitro
  if (vc->nitroBurning && !wasBurning_) world_sound::Shot(shots_, nitro_, 0.9f * vol);
  // Remembered so that the burst plays on the frame the nitro lights, not on each frame it burns.
  wasBurning_ = vc->nitroBurning;
}

void VehicleSounds::OnCollisionEnter(const sky::Collision& c) {
  if (!built_ || c.contacts.empty()) return;
  // The impact's speed into the surface: a glancing touch is quiet, a head-on hit loud.
  float into = std::fabs(sky::math::Dot(c.relativeVelocity, c.contacts.front().normal));
  float now = static_cast<float>(sky::Time::time());
  // The gap of 0.12 game seconds keeps a burst of contacts from stacking crunches.
  if (into < 1.5f || now - lastHit_ < 0.12f) return;
  lastHit_ = now;
  world_sound::Shot(shots_, hit_, world_sound::EffectsVolume() * std::clamp(into / 12, 0.15f, 1.0f));
}

void VehicleSounds::OnCollisionStay(const sky::Collision& c) {
  if (!built_ || c.contacts.empty()) return;
  // Sliding along a surface: the speed across the contact normal.
  sky::Vec3 n = c.contacts.front().normal;
  sky::Vec3 v = c.relativeVelocity;
  // Taking out the part along the normal leaves the sliding speed, so pressing straight into a
  // wall gives no scrape.
  sky::Vec3 along = v - n * sky::math::Dot(v, n);
  float speed = sky::math::Length(along);
  // Several contacts can report before the next Update; the strongest wins.
  scrapeTarget_ = std::max(scrapeTarget_, Smooth(2, 15, speed));
}
