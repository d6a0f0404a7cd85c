/*
 * Turns the car's state into effects once per frame, reading the VehicleController on the same
 * object. Update first matches the flame to the nitro, then takes each wheel's ground hit to drive
 * its smoke and skid line, and last uses the combined ground contact to time jumps and judge
 * landings. Start has to run first, because it sizes the per-wheel slide memory and prepares the
 * lines.
 */
#include "platform/vehicle/vehicle_effects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "platform/vehicle/wheel_collider.h"

namespace sky {

SKY_REGISTER(VehicleEffects) {
  t.Field("wheels", &VehicleEffects::wheels);
  t.Field("smoke", &VehicleEffects::smoke);
  t.Field("skids", &VehicleEffects::skids);
  t.Field("flame", &VehicleEffects::flame);
  t.Field("dust", &VehicleEffects::dust);
  t.Field("slipForSmoke", &VehicleEffects::slipForSmoke);
  t.Field("hardLanding", &VehicleEffects::hardLanding);
  t.Field("shake", &VehicleEffects::shake);
  t.Field("skidPoints", &VehicleEffects::skidPoints);
}

void VehicleEffects::Start() {
  sliding_.assign(wheels.size(), false);
  skidPoints = std::clamp(skidPoints, 2, 1024);
  for (auto& s : skids)
    if (LineRenderer* l = s.get()) {
      l->useWorldSpace = true;
      l->points.clear();
      l->points.reserve(static_cast<size_t>(skidPoints));  // marks never allocate while driving
    }
}

void VehicleEffects::Update() {
  VehicleController* car = gameObject()->GetComponent<VehicleController>();
  if (!car) return;
  if (ParticleSystem* f = flame.get()) {
    // Play and Stop are called only when the wanted state differs from the emitter's, so a burning
    // flame is not restarted every frame.
    if (car->nitroBurning && !f->isEmitting()) f->Play();
    else if (!car->nitroBurning && f->isEmitting()) f->Stop();
  }
  bool anyGrounded = false;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider* w = wheels[i].get();
    WheelHit hit;
    bool down = w && w->GetGroundHit(hit);
    anyGrounded = anyGrounded || down;
    bool slide = down && hit.sidewaysSlip >= slipForSmoke;
    if (i < smoke.size())
      if (ParticleSystem* s = smoke[i].get()) {
        if (slide && !s->isEmitting()) s->Play();
        else if (!slide && s->isEmitting()) s->Stop();
      }
    if (i < skids.size())
      if (LineRenderer* l = skids[i].get()) {
        if (slide) {
          Vec3 p = hit.point + hit.normal * 0.03f;  // just over the road, so it never flickers into it
          if (!sliding_[i]) l->points.clear();     // a new slide starts a new mark
          // Points are kept more than 0.3 m apart, so 48 of them cover at least 47 × 0.3 = 14.1 m.
          // When the slide ends the mark stays until this wheel slides again.
          if (l->points.empty() || glm::length(p - l->points.back()) > 0.3f) {
            if (static_cast<int>(l->points.size()) >= skidPoints) l->points.erase(l->points.begin());
            l->points.push_back(p);
          }
        }
      }
    if (i < sliding_.size()) sliding_[i] = slide;
  }
  Rigidbody* rb = car->rigidbody();
  float vy = rb ? rb->velocity().y : 0.0f;
  if (!anyGrounded) {
    airborne_ = true;
    airTime_ += Time::deltaTime();
    // Keeps the fastest fall of the whole jump, since the contact may already have slowed the body
    // when a wheel reports ground. Rising gives a negative value and never counts.
    fallSpeed_ = std::max(fallSpeed_, -vy);
    return;
  }
  // Air time of 0.25 s or less is treated as a bump and raises nothing.
  if (airborne_ && airTime_ > 0.25f && fallSpeed_ >= hardLanding) {
    // With hardLanding 6, a 9 m/s fall gives k = 0.75, so 33 particles and three quarters of the
    // shake; from 12 m/s both are at full strength.
    float k = std::clamp(fallSpeed_ / (2 * hardLanding), 0.0f, 1.0f);
    if (ParticleSystem* d = dust.get()) d->Emit(static_cast<int>(12 + 28 * k));
    VehicleSceneManager* vsm = VehicleSceneManager::instance.get();
    VehicleCamera* cam = vsm ? vsm->activePlayerCamera.get() : nullptr;
    if (cam && cam->playerCar.get() == car) cam->Shake(shake * k);
  }
  airborne_ = false;
  airTime_ = 0;
  fallSpeed_ = 0;
}

}  // namespace sky
