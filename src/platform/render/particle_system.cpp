/*
 * Simulates particle systems on the CPU: emission over a repeating or single cycle, motion, fading
 * and death. Play starts a cycle, and LateUpdate passes the frame time to Simulate, which first
 * ages and moves the existing particles and then emits new ones through Spawn, so a newborn
 * particle first moves on the next frame. A count of live particles is shared by all systems and
 * limits Spawn to the quality level's budget. Each change to a system's particle list therefore
 * has to adjust that count too.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/codecs.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/render/registry.h"

namespace sky {
namespace {
detail::Registry<ParticleSystem>& Systems() {
  static detail::Registry<ParticleSystem> r;
  return r;
}
// The number of particles in all systems together. Spawn adds to it; Kill and Clear subtract.
int g_live = 0;
uint32_t g_seedCounter = 0x9e3779b9u;

// A piece edge on still shows a sliver: paper is never quite a line.
constexpr float kEdgeOn = 0.12f;

// The colour of a palette particle `t` of the way through its life: its own
// colour, faded like the system's start and end colours fade.
Color PaletteFade(Color own, float startAlpha, float endAlpha, float t) {
  own.a *= math::LerpUnclamped(startAlpha, endAlpha, t);
  return own;
}

// The width factor of a turning piece, from 0.12 to 1. The absolute value makes both faces count
// alike: a cosine of -0.8 gives 0.8, and 0.05 is raised to 0.12.
float Flutter(const Particle& p) {
  return std::max(kEdgeOn, std::fabs(std::cos(p.flutterPhase + p.flutterSpeed * p.age)));
}
}  // namespace

SKY_REGISTER(ParticleSystem) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("duration", &ParticleSystem::duration);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("lifetimeVariation", &ParticleSystem::lifetimeVariation);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("speedVariation", &ParticleSystem::speedVariation);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("endSize", &ParticleSystem::endSize);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("palette", &ParticleSystem::palette);
  t.Field("startRotation", &ParticleSystem::startRotation);
  t.Field("rotationVariation", &ParticleSystem::rotationVariation);
  t.Field("angularSpeed", &ParticleSystem::angularSpeed);
  t.Field("angularSpeedVariation", &ParticleSystem::angularSpeedVariation);
  t.Field("aspect", &ParticleSystem::aspect);
  t.Field("flutterRate", &ParticleSystem::flutterRate);
  t.Field("flutterVariation", &ParticleSystem::flutterVariation);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("spreadAngle", &ParticleSystem::spreadAngle);
  t.Field("emitRadius", &ParticleSystem::emitRadius);
  t.Field("positionOffset", &ParticleSystem::positionOffset);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("seed", &ParticleSystem::seed);
  t.Field("material", &ParticleSystem::material);
  t.Method("Play", &ParticleSystem::Play);
  t.Method("StopAndClear", &ParticleSystem::StopAndClear);
  t.Method("Clear", &ParticleSystem::Clear);
  t.Method("Emit", &ParticleSystem::Emit);
}

int ParticleSystem::liveParticleCount() { return g_live; }

void ParticleSystem::Awake() {
  if (!seeded_) {
    // A seed of 0 takes the next value of a shared counter, so such systems differ from one
    // another.
    rng_.seed(seed ? seed : (g_seedCounter += 0x6d2b79f5u));
    seeded_ = true;
  }
}

void ParticleSystem::Play() {
  // Play may run before Awake has seeded the generator. Seeding happens once, so playing again
  // continues the random stream instead of repeating it.
  if (!seeded_) {
    rng_.seed(seed ? seed : (g_seedCounter += 0x6d2b79f5u));
    seeded_ = true;
  }
  // Calling Play while already emitting changes nothing; the cycle is not restarted.
  if (emitting_) return;
  emitting_ = true;
  time_ = 0;
  emitCarry_ = 0;
  nextBurst_ = 0;
  // Simulate walks the bursts with a single forward index, which works only if they are in time
  // order.
  std::stable_sort(bursts.begin(), bursts.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

// Without `clear`, particles already in the air live out their time.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  g_live -= static_cast<int>(particles_.size());
  particles_.clear();
}

// A one-shot system counts as playing until its last particle dies; a looping one stops counting
// as soon as emission stops.
bool ParticleSystem::isPlaying() const { return emitting_ || (!looping && !particles_.empty() && time_ > 0); }

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Spawn(int count) {
  if (count <= 0) return;
  int budget = QualitySettings::CurrentLevel().particleBudget;
  // The tighter of two limits: with a budget of 500 and 490 alive, 10 fit, but a system holding 95
  // of its 100 gets only 5. The result is negative when a limit was lowered below what is alive,
  // hence the second test of count.
  int room = std::min(budget - g_live, maxParticles - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  if (count <= 0) return;
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  const Transform* tr = transform();
  Quat rot = tr->rotation();
  Vec3 origin = tr->TransformPoint(positionOffset);
  float cosMax = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * math::kDeg2Rad);
  for (int i = 0; i < count; ++i) {
    // A uniform direction inside the cone about local +z.
    float cz = 1.0f - u01(rng_) * (1.0f - cosMax);
    float phi = u01(rng_) * 2.0f * math::kPi;
    float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
    Vec3 dir = rot * Vec3(sz * std::cos(phi), sz * std::sin(phi), cz);
    Particle p;
    p.position = origin;
    if (emitRadius > 0) {
      Vec3 r(u01(rng_) * 2 - 1, u01(rng_) * 2 - 1, u01(rng_) * 2 - 1);
      // Points in the cube's corners, outside the unit ball, are pulled onto its surface, so no
      // particle starts farther out than emitRadius.
      if (glm::length(r) > 1) r = math::Normalize(r);
      p.position += rot * (r * emitRadius);
    }
    // The random term runs from -1 to 1, so speed 10 with variation 0.2 gives 8 to 12. The other
    // variations work the same way.
    float speed = startSpeed * (1.0f + speedVariation * (u01(rng_) * 2 - 1));
    p.velocity = dir * speed;
    // The floor keeps the lifetime above zero, as Simulate divides by it.
    p.lifetime = std::max(0.01f, startLifetime * (1.0f + lifetimeVariation * (u01(rng_) * 2 - 1)));
    p.size = startSize;
    p.color = startColor;
    // The extras draw from the stream only when set, so systems without them
    // replay exactly as they always have.
    if (!palette.empty()) {
      size_t n = palette.size();
      // The clamp covers a product that rounds up to n, which would index past the end.
      p.paletteColor = palette[std::min(n - 1, static_cast<size_t>(u01(rng_) * static_cast<float>(n)))];
      p.color = PaletteFade(p.paletteColor, startColor.a, endColor.a, 0);
    }
    p.angle = startRotation;
    if (rotationVariation != 0) p.angle += rotationVariation * (u01(rng_) * 2 - 1);
    p.angularVelocity = angularSpeed;
    if (angularSpeedVariation != 0) p.angularVelocity += angularSpeedVariation * (u01(rng_) * 2 - 1);
    if (flutterRate != 0) {
      p.flutterPhase = u01(rng_) * 2.0f * math::kPi;
      p.flutterSpeed = 2.0f * math::kPi * flutterRate * (1.0f + flutterVariation * (u01(rng_) * 2 - 1));
      p.flutter = Flutter(p);
    }
    particles_.push_back(p);
  }
  g_live += count;
}

// Fills the gap with the last particle, which is quick but does not keep the order.
void ParticleSystem::Kill(size_t i) {
  particles_[i] = particles_.back();
  particles_.pop_back();
  --g_live;
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) return;
  Vec3 gravity(0, -9.81f * gravityModifier, 0);
  // Clamped at zero so strong drag on a long frame stops a particle instead of reversing it: drag
  // 5 over 0.3 seconds would otherwise give -0.5.
  float dragFactor = std::max(0.0f, 1.0f - drag * dt);
  // Runs backwards because Kill moves the last particle into slot i, and that one has already been
  // updated this frame.
  for (size_t i = particles_.size(); i-- > 0;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      Kill(i);
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * dragFactor;
    p.position += p.velocity * dt;
    float t = p.age / p.lifetime;
    // A negative endSize means the size stays constant.
    p.size = endSize < 0 ? startSize : math::LerpUnclamped(startSize, endSize, t);
    if (palette.empty())
      p.color = Color(math::LerpUnclamped(startColor.r, endColor.r, t), math::LerpUnclamped(startColor.g, endColor.g, t),
                      math::LerpUnclamped(startColor.b, endColor.b, t), math::LerpUnclamped(startColor.a, endColor.a, t));
    else
      p.color = PaletteFade(p.paletteColor, startColor.a, endColor.a, t);
    if (p.angularVelocity != 0) {
      p.angle += p.angularVelocity * dt;
      // Kept within a turn so a long-lived piece does not lose precision.
      if (std::fabs(p.angle) >= 360.0f) p.angle = std::fmod(p.angle, 360.0f);
    }
    if (p.flutterSpeed != 0) p.flutter = Flutter(p);
  }
  if (!emitting_) {
    if (!looping && particles_.empty()) time_ = 0;
    return;
  }
  float cycle = std::max(0.01f, duration);
  float remaining = dt;
  // Walk the cycle in pieces so bursts fire once per cycle even on long frames.
  while (remaining > 0 && emitting_) {
    // A step never crosses the end of the cycle. With a duration of 1, time at 0.9 and a frame of
    // 0.25, the steps are 0.1 and then 0.15 from the start of the next cycle.
    float step = std::min(remaining, cycle - time_);
    float from = time_, to = time_ + step;
    // Both ends of the step are included, and advancing nextBurst_ keeps a burst on the boundary
    // from firing twice. A burst timed after the duration is never reached.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= to) {
      if (bursts[nextBurst_].time >= from) Spawn(bursts[nextBurst_].count);
      ++nextBurst_;
    }
    // Fractions carry over between frames: at 50 per second and 0.016 second steps, the first adds
    // 0.8 and emits none, the second reaches 1.6, emits one and keeps 0.6.
    emitCarry_ += emissionRate * step;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Spawn(n);
    time_ = to;
    remaining -= step;
    // The small tolerance ends the cycle even if rounding left time_ just short of it.
    if (time_ >= cycle - 1e-6f) {
      if (looping) {
        time_ = 0;
        nextBurst_ = 0;
      } else {
        emitting_ = false;
      }
    }
    if (step <= 0) break;
  }
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

void ParticleSystem::OnEnable() {
  Systems().Add(this);
  if (playOnAwake) Play();
}
void ParticleSystem::OnDisable() {
  Systems().Remove(this);
  // An inactive effect shows nothing and starts over when enabled again.
  emitting_ = false;
  Clear();
}
// Clearing again after OnDisable or OnDestroy is harmless: the list is empty by then, so nothing
// is subtracted twice from the shared count.
ParticleSystem::~ParticleSystem() { Clear(); }
void ParticleSystem::OnDestroy() { Clear(); }
const std::vector<ParticleSystem*>& ParticleSystem::enabledSystems() { return Systems().Live(); }

// Bursts in content: {"time": 0, "count": 30} or [time, count].
std::string FieldCodec<ParticleBurst>::Read(const nlohmann::json& j, ParticleBurst& b, ReadContext&) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    b.time = j[0].get<float>();
    b.count = j[1].get<int>();
    return "";
  }
  if (j.is_object() && j.contains("count") && j["count"].is_number()) {
    b.count = j["count"].get<int>();
    b.time = j.contains("time") && j["time"].is_number() ? j["time"].get<float>() : 0.0f;
    return "";
  }
  return codec::Expected("a burst {\"time\": seconds, \"count\": n}", j);
}

}  // namespace sky
