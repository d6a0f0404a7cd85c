// The automated driver (--autopilot): plays a level the way a player's
// fingers would, by pressing and letting go of the HUD's buttons, to follow
// the level's path points. It reads what a player sees (where the car is,
// how fast it goes) and never touches the car itself, so a run it wins is a
// run a player could have won with the same presses.
//
// The path is an object of the level (default "DrivePath") whose children are
// the points in driving order; the level's finish volume ("LevelComplete")
// is the last point. A point named with "Slow" caps the speed on the way to
// it; one named with "NoNitro" keeps the nitro off on the way to it, and
// one named with "NoSteer" keeps the wheel straight (the way through a loop).
//
// It looks and presses once per physics step, so a run does not depend on
// the frame rate. Two profiles:
//   "full"   sees the whole path at once and presses at once; it may use the
//            retry button when stuck (a won level should not need it).
//   "human"  plays as a person could: it sees only the path within
//            `sightDistance` ahead, its fingers follow what it saw
//            `reactionSeconds` ago, it misjudges the heading a little
//            (seeded noise) and it never presses retry. It steers in taps,
//            judging the error by where the nose is swinging, and looks at
//            what a tap did before the next, so it comes back to the line
//            after a knock without weaving.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

class BeamCycle;
class Pendulum;

class AutoDriver : public sky::Component {
  SKY_COMPONENT(AutoDriver, sky::Component)
 public:
  AutoDriver();
  ~AutoDriver() override;
  // Set by the --autopilot option: every AutoDriver of every gameplay scene
  // of the run drives, so next-level and restart reloads keep driving.
  static inline bool engaged = false;
  // Set by --driver: the profile every engaged driver of the run plays with.
  static inline std::string engagedProfile = "full";
  // Retry presses by every driver of the run (the command line reports it).
  static inline int runRetries = 0;
  // Set by --trace: a file that gets one line per physics step of driving,
  // "step x y z qw qx qy qz kmh" (step 0: the first step with the HUD on),
  // so that two runs can be compared step by step.
  static inline std::string traceFile;

  std::string profile = "full";       // "full" or "human" (see above)
  float reactionSeconds = 0.25f;      // human: seconds from seeing to pressing
  float steerNoiseDegrees = 1.5f;     // human: spread of the misjudged heading, degrees
  float sightDistance = 90;           // human: metres of path ahead it can see
  float leadSeconds = 0.35f;          // human: how far past its reaction it judges where the nose goes
  float tapSecondsPerDegree = 0.005f; // human: length of a steer tap per degree of error
  float minTapSeconds = 0.04f;        // human: the shortest tap
  float maxTapSeconds = 0.3f;         // human: the longest tap before it looks again
  float watchSeconds = 0.2f;          // human: the look between two taps

  bool drive = false;                 // drive even when not engaged (tests)
  std::string pathName = "DrivePath";
  float reachRadius = 7;              // metres: a point this close counts as reached
  float steerOnAngle = 5;             // degrees off the point before a steer button goes down
  float steerOffAngle = 1.5f;         // degrees: the steer button comes up again within this
  float sharpTurnAngle = 35;          // degrees: a bend at the next point at least this sharp is braked for
  float cornerSpeed = 60;             // km/h to enter a sharp bend at
  float slowSpeed = 45;               // km/h cap on the way to a "Slow" point
  float lookAheadMin = 12;            // metres down the line the driver aims, at least
  float lookAheadSeconds = 0.7f;      // ... or this many seconds of travel, when further
  float nitroMaxAngle = 4;            // degrees: nitro only while this well lined up
  float nitroMinDistance = 45;        // metres to the next point for nitro
  float stuckSeconds = 5;             // seconds of scaled time without progress before retry
  float upsideDownSeconds = 2.5f;     // seconds of scaled time upside down before retry
  float gateSpeed = 50;               // full: km/h cap on the way to a laser across the line
  float gateSight = 80;               // full: metres ahead it starts to time a laser

  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  bool driving() const;
  int pointIndex() const { return index_; }
  int pointCount() const { return static_cast<int>(points_.size()); }
  int retries() const { return retries_; }

 private:
  struct Point {
    sky::Vec3 position;
    bool slow = false;
    bool noNitro = false;
    bool noSteer = false;
  };
  enum Button { Gas, Brake, Left, Right, Nos, kButtons };

  bool FindPath();
  bool human() const;
  void Decide(bool want[kButtons]);
  void SteerLikeAPerson(bool want[kButtons], float angle, bool canSteer);
  void Press(Button b, bool down);
  // Lets go of the buttons it no longer wants before it presses the new ones.
  void PressOnly(const bool want[kButtons]);
  void ReleaseAll();
  void Retry();
  int NearestAheadOf(sky::Vec3 p) const;
  // Full: the speed cap a laser across the line ahead calls for (1e9 with
  // none near), and whether the car is holding short of one.
  float GateLimit(const sky::Transform& car, float speed, bool& holding) const;
  bool OnTheLine(const BeamCycle& b) const;
  // Full: the speed a swinging arm (pendulum or hammer) across the line ahead
  // calls for (1e9 with none near): the fastest pace, up to the gate cap,
  // that takes the car past it while its head is away, or a stop short of it.
  void FindSwings();
  float SwingLimit(const sky::Transform& car, float speed, bool& holding) const;
  struct Swing;
  // Whether the swing's head is in the car's way on the line at `ahead`
  // seconds from now.
  bool SwingBlocks(const Swing& s, float ahead) const;

 public:
  // The point of `path` a driver put down at `p` heads for: the end of the
  // stretch of path nearest to it (ground distance).
  static int NearestAheadOn(const std::vector<sky::Vec3>& path, sky::Vec3 p);

 private:

  std::vector<Point> points_;
  std::vector<sky::Ref<BeamCycle>> gates_;
  // A swinging arm whose head reaches the line: the parts that hit (centres
  // in the arm's own frame, with the radius of a ball around each) and the
  // stretch of line it crosses.
  struct Swing {
    sky::Ref<Pendulum> arm;
    std::vector<std::pair<sky::Vec3, float>> parts;
    sky::Vec3 lineAt{0.0f};  // where the line runs under the swing
    sky::Vec3 lineDir{0.0f, 0.0f, 1.0f};  // the line's ground direction there
    float reach = 0;  // metres from the line under it to the car's middle when nose or tail touches the head
  };
  std::vector<Swing> swings_;
  // Full: the car's size as a swing's head meets it (measured on the grid).
  float carHalfWidth_ = 1.2f, carHalfLength_ = 2.6f, carRoof_ = 1.9f;
  // Full: the car's pull from a standstill (m/s², measured on its first
  // launch), which says how soon it clears a laser it waited at.
  float launchAccel_ = 2.5f;
  float launchClock_ = 0;
  bool launchTimed_ = false;
  bool pathFound_ = false;
  int index_ = 0;
  bool down_[kButtons] = {};     // the buttons its fingers hold
  bool decided_[kButtons] = {};  // the buttons it last chose (the human's lag behind)
  bool hudWasOn_ = false;
  float stuckTimer_ = 0;
  float upsideTimer_ = 0;
  float reverseFor_ = 0;  // s left of backing off a wall
  int backedOffAt_ = -1;  // the point it last backed off on the way to
  int retries_ = 0;
  int airSteps_ = 0;
  sky::Vec3 lastPos_{0.0f};
  bool hasLastPos_ = false;
  // Human: what it decided and when its fingers get there.
  struct Intent {
    double at;
    bool want[kButtons];
  };
  std::deque<Intent> intents_;
  struct NoiseRng;  // the misjudgements' generator; <random> stays in the .cpp
  std::unique_ptr<NoiseRng> noiseRng_;
  std::FILE* trace_ = nullptr;
  long traceStep_ = 0;
  float noise_ = 0;  // degrees, the current misjudgement (drifts slowly)
  // Human: how fast the nose swings toward the aim (degrees per second, as
  // seen), the angle a step ago and the point it was aiming for then.
  float swing_ = 0;
  float lastAngle_ = 0;
  int rateIndex_ = -1;
  // Human: the tap in progress (-1 left, 1 right, 0 none) and its clock.
  int tapDir_ = 0;
  double tapUntil_ = 0;
  double watchUntil_ = 0;
};
