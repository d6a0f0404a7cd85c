// Particle effects (exhaust flames, dust, coin sparkles, finish confetti),
// simulated on the CPU in LateUpdate on scaled time, so they run the same in
// headless play, and drawn as quads that face the camera.
//
// Particles leave the emitter's position plus `positionOffset` (in the
// object's space) in a cone of `spreadAngle` degrees about the object's
// forward axis, and live in world space: a moving emitter leaves a trail.
// All systems together keep to the quality level's particle budget.
//
// Confetti needs a little more than sparks, and each extra is off when unset,
// so a system that does not name them draws exactly as before and takes no
// more numbers from its random stream:
// - `palette`: every particle takes one of these colours at birth (from the
//   system's seeded stream, so a run replays the same) and keeps it; its
//   alpha still fades from `startColor.a` to `endColor.a`.
// - `startRotation`/`angularSpeed` (± their variations): each piece turns in
//   the view plane at its own rate, so pieces tumble.
// - `aspect`: width over height; `startSize` is the width. 1 is a square.
// - `flutterRate`: the piece's apparent width swings as if it turned over,
//   and it darkens as it goes edge-on (paper catching the light, then not).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace sky {

struct ParticleBurst {
  float time = 0;  // seconds after the cycle starts
  int count = 10;
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color;
  float angle = 0;            // degrees, in the view plane
  float angularVelocity = 0;  // degrees per second
  // Apparent width as a fraction of the full width (1: face on, 0: edge on).
  float flutter = 1;
  float flutterPhase = 0;     // radians
  float flutterSpeed = 0;     // radians per second
  Color paletteColor;         // the colour picked at birth, when a palette is set
};

class ParticleSystem : public Component {
  SKY_COMPONENT(ParticleSystem, Component)
 public:
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5;           // seconds of one emission cycle
  float emissionRate = 10;      // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float startLifetime = 2;      // seconds
  float lifetimeVariation = 0;  // ± fraction of startLifetime
  float startSpeed = 5;         // metres per second
  float speedVariation = 0;     // ± fraction of startSpeed
  float startSize = 0.5f;       // metres
  float endSize = -1;           // size at death; < 0 keeps startSize
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};   // colour at death (fades out by default)
  std::vector<Color> palette;   // empty: startColor to endColor; else one colour each
  float startRotation = 0;      // degrees
  float rotationVariation = 0;  // ± degrees about startRotation
  float angularSpeed = 0;       // degrees per second
  float angularSpeedVariation = 0;  // ± degrees per second about angularSpeed
  float aspect = 1;             // width / height of a particle
  float flutterRate = 0;        // turns over per second; 0: no flutter
  float flutterVariation = 0;   // ± fraction of flutterRate
  float gravityModifier = 0;    // multiple of 9.81 m/s² downwards
  float drag = 0;               // fraction of speed lost per second
  float spreadAngle = 25;       // degrees of the emission cone's half angle
  float emitRadius = 0;         // metres: particles start inside this sphere
  Vec3 positionOffset{0, 0, 0}; // emitter offset in the object's space
  int maxParticles = 1000;
  uint32_t seed = 0;            // 0: a different stream per system
  std::shared_ptr<Material> material;  // "Particles" shader; none: soft white dots

  // Starts emitting (from the start of a cycle). A playing system keeps playing.
  void Play();
  // Stops emitting; live particles die out unless `clear` is set.
  void Stop(bool clear = false);
  void StopAndClear() { Stop(true); }
  void Clear();
  // Emits `count` particles now (within the budget).
  void Emit(int count);
  bool isPlaying() const;  // emitting, or a finished cycle's particles still alive
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }  // seconds into the current cycle

  // Advances the simulation by `dt` seconds (LateUpdate calls it with the
  // scaled frame time).
  void Simulate(float dt);

  // Live particles of every system, against the quality level's budget.
  static int liveParticleCount();

  ~ParticleSystem() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  static const std::vector<ParticleSystem*>& enabledSystems();

 private:
  void Spawn(int count);
  void Kill(size_t i);
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float time_ = 0;
  float emitCarry_ = 0;
  size_t nextBurst_ = 0;
  std::mt19937 rng_;
  bool seeded_ = false;
};

}  // namespace sky

namespace sky {
// Bursts in content: {"time": 0, "count": 30} or [time, count].
template <>
struct FieldCodec<ParticleBurst> {
  static std::string Read(const nlohmann::json& j, ParticleBurst& b, ReadContext&);  // particle_system.cpp
  static void Copy(ParticleBurst& d, const ParticleBurst& s, const CopyContext&) { d = s; }
};
}  // namespace sky
