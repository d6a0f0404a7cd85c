// A recorded level run: what it was played on (game version, seed, vehicle,
// sky, level) and what the HUD fed the wheels at every physics step. The
// simulation is deterministic, so the inputs alone drive the run again, at
// any frame rate; the per-step pose checks say where a run stopped following
// its recording.
//
// On disk (little endian):
//   "SKYRPLY" 0x1a, u16 format version, u16 physics version, then the body,
//   then a CRC-32 of everything before it. The body holds the header fields
//   below, the inputs run-length coded (one code byte per run, the five
//   values as floats when the code cannot say them, then the run length as a
//   varint), the events, one check byte per step and the car's pose every
//   few steps (what a ghost is drawn from, with no simulation of its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vehicle/vehicle_input.h"

namespace replay {

// Bumped when the file layout changes: a file from a newer layout is refused.
inline constexpr uint16_t kFormatVersion = 1;
// Bumped whenever the simulation of a run changes (vehicle, physics, track
// pieces, trigger timing): a replay recorded under another number may not
// re-simulate, and says so instead of diverging silently. The par ghosts
// are regenerated with scripts/make-par-ghosts after every bump.
inline constexpr uint16_t kPhysicsVersion = 5;

// The few things besides the five inputs that change a run.
enum class EventKind : uint8_t {
  BrakeDown = 1,  // the brake button's drag on the body
  BrakeUp = 2,
  Retry = 3,      // back to the last checkpoint
  Revive = 4,     // back to the revive point after a watched video
  SkipStart = 5,  // the count skipped (before control: counted from the level's start)
};

struct Event {
  uint32_t step = 0;       // control step (or level step for SkipStart)
  uint8_t phase = 0;       // 0 before the wheels read the step's inputs, 1 after
  EventKind kind = EventKind::Retry;
  bool operator==(const Event&) const = default;
};

enum class Outcome : uint8_t { None = 0, Win = 1, Fail = 2 };

// The car's pose at a control step: position, then rotation as w, x, y, z.
struct Pose {
  float v[7] = {0, 0, 0, 1, 0, 0, 0};
};

// A pose is kept every this many steps (a tenth of a second at 50 steps a
// second): a ghost interpolates between them.
inline constexpr uint32_t kPoseEvery = 5;

struct Run {
  std::string gameVersion;
  uint16_t physicsVersion = kPhysicsVersion;
  uint64_t seed = 0;
  int32_t mode = 0, level = 0, vehicle = 0, env = 0;
  float fixedDeltaTime = 0.02f;
  int32_t unlockedBefore = 1;  // the mode's unlock count when the run began
  Outcome outcome = Outcome::None;
  float seconds = 0;           // as the result line printed it
  int32_t coins = 0;
  uint64_t trajectoryHash = 0;
  // One entry per control step (the first step the wheels were read on is 0).
  std::vector<sky::DriverInputs> inputs;
  std::vector<Event> events;
  std::vector<uint8_t> checks;  // low byte of each step's pose hash
  std::vector<Pose> poses;      // the pose at steps 0, kPoseEvery, 2 kPoseEvery, ...
  std::vector<uint32_t> checkpoints;  // control step of each checkpoint passed, in order

  uint32_t steps() const { return static_cast<uint32_t>(inputs.size()); }
  // Seconds of driving in the recording.
  double drivenSeconds() const { return inputs.size() * static_cast<double>(fixedDeltaTime); }
};

std::vector<uint8_t> Encode(const Run& run);

enum class ReadError { None, NotAReplay, NewerFormat, Truncated, Corrupt };

struct ReadResult {
  ReadError error = ReadError::None;
  std::string message;  // for the player: what is wrong with the file
  Run run;
  bool ok() const { return error == ReadError::None; }
};

ReadResult Decode(const uint8_t* data, size_t size);

// The file at `path`. A damaged file (not a newer one) is moved aside to
// `path` + ".damaged" so that it is not read again; the message says so.
ReadResult ReadFile(const std::string& path, bool moveAsideWhenDamaged = true);
// Written through a temporary file and a rename: a crash mid-write leaves
// the previous file whole. Returns "" or why it failed.
std::string WriteFile(const std::string& path, const Run& run);

// The pose hash the recorder and the re-simulation both keep.
struct TrajectoryHash {
  uint64_t value = 0xcbf29ce484222325ull;
  // Adds one step's pose; returns its check byte.
  uint8_t Add(const float pose[7]);
};

// The pose at control step `step` (fractions between steps), held at the
// ends; false when the run has no poses.
bool PoseAt(const Run& run, double step, float out[7]);

// Why a run read from a file may not replay here ("" when it should).
std::string CompatibilityNote(const Run& run);

}  // namespace replay
