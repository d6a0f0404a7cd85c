#include "track/hazard_tell.h"

#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "track/beam_cycle.h"
#include "track/pendulum.h"

SKY_REGISTER(HazardTell) {
  t.Field("hazard", &HazardTell::hazard);
  t.Field("warnSeconds", &HazardTell::warnSeconds);
  t.Field("flashesPerSecond", &HazardTell::flashesPerSecond);
  t.Field("lit", &HazardTell::lit);
}

void HazardTell::Awake() { renderer_ = GetComponent<sky::MeshRenderer>(); }

void HazardTell::Start() {
  if (!hazard || (!hazard->GetComponent<Pendulum>() && !hazard->GetComponent<BeamCycle>()))
    sky::log::Warn(gameObject()->name, ": HazardTell.hazard holds no Pendulum or BeamCycle; the lamp stays dark");
}

float HazardTell::SecondsToStrike() const {
  if (!hazard) return -1;
  if (const Pendulum* p = hazard->GetComponent<Pendulum>()) {
    // The swing blends towards its end side by (sin(startTime * speed +
    // pi/2) + 1) / 2: it is down on the road, striking, where the phase is
    // pi/2, once a turn (and starts there).
    if (p->speed <= 0) return -1;
    const float turn = 2 * sky::math::kPi;
    float phase = p->startTime * p->speed + sky::math::kPi / 2;
    float left = std::fmod(0.5f * sky::math::kPi - phase, turn);
    if (left < 0) left += turn;
    return left / p->speed;
  }
  if (const BeamCycle* b = hazard->GetComponent<BeamCycle>()) {
    float period = b->onSeconds + b->offSeconds;
    if (period <= 0) return -1;
    return b->phase < b->onSeconds ? 0.0f : period - b->phase;
  }
  return -1;
}

bool HazardTell::Lit() const {
  float left = SecondsToStrike();
  if (left < 0 || left > warnSeconds) return false;
  if (left == 0) return true;
  // Flashes counted back from the strike, so the last one ends on it.
  return std::fmod(left * flashesPerSecond, 1.0f) < 0.5f;
}

void HazardTell::Update() {
  bool on = Lit();
  if (known_ && on == shown_) return;
  known_ = true;
  shown_ = on;
  if (!renderer_) return;
  if (sky::Material* m = renderer_->material())
    m->SetColor(sky::Material::kEmissionColor, on ? lit : sky::Color(lit.r * 0.08f, lit.g * 0.08f, lit.b * 0.08f, 1));
}
