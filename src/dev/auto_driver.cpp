#include "dev/auto_driver.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/vehicle/vehicle_controller.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "track/beam_cycle.h"
#include "track/pendulum.h"

SKY_REGISTER(AutoDriver) {
  t.Field("drive", &AutoDriver::drive);
  t.Field("pathName", &AutoDriver::pathName);
  t.Field("reachRadius", &AutoDriver::reachRadius);
  t.Field("steerOnAngle", &AutoDriver::steerOnAngle);
  t.Field("steerOffAngle", &AutoDriver::steerOffAngle);
  t.Field("sharpTurnAngle", &AutoDriver::sharpTurnAngle);
  t.Field("cornerSpeed", &AutoDriver::cornerSpeed);
  t.Field("slowSpeed", &AutoDriver::slowSpeed);
  t.Field("lookAheadMin", &AutoDriver::lookAheadMin);
  t.Field("lookAheadSeconds", &AutoDriver::lookAheadSeconds);
  t.Field("nitroMaxAngle", &AutoDriver::nitroMaxAngle);
  t.Field("nitroMinDistance", &AutoDriver::nitroMinDistance);
  t.Field("stuckSeconds", &AutoDriver::stuckSeconds);
  t.Field("upsideDownSeconds", &AutoDriver::upsideDownSeconds);
  t.Field("gateSpeed", &AutoDriver::gateSpeed);
  t.Field("gateSight", &AutoDriver::gateSight);
  t.Field("profile", &AutoDriver::profile);
  t.Field("reactionSeconds", &AutoDriver::reactionSeconds);
  t.Field("steerNoiseDegrees", &AutoDriver::steerNoiseDegrees);
  t.Field("sightDistance", &AutoDriver::sightDistance);
  t.Field("leadSeconds", &AutoDriver::leadSeconds);
  t.Field("tapSecondsPerDegree", &AutoDriver::tapSecondsPerDegree);
  t.Field("minTapSeconds", &AutoDriver::minTapSeconds);
  t.Field("maxTapSeconds", &AutoDriver::maxTapSeconds);
  t.Field("watchSeconds", &AutoDriver::watchSeconds);
}

namespace {

// The HUD's own buttons, by the names the gameplay scene gives them. Pressing
// goes through their press and release events, so the scene's bindings are
// what gets exercised; a HUD built without them is driven through its
// operations directly.
const char* const kButtonNames[] = {"Gas", "Brake", "LeftSteer", "RightSteer", "NOS"};

sky::GameObject* FindBelow(sky::GameObject* g, const std::string& name) {
  if (!g) return nullptr;
  if (g->name == name) return g;
  for (auto& c : g->children())
    if (sky::GameObject* f = FindBelow(c.get(), name)) return f;
  return nullptr;
}

sky::Vec3 Flat(sky::Vec3 v) { return {v.x, 0.0f, v.z}; }

float Degrees(float rad) { return rad * 57.2957795f; }

// Signed angle from the car's heading to `target`, in the ground plane,
// right positive.
float AngleTo(const sky::Transform& car, sky::Vec3 target) {
  sky::Vec3 local = car.InverseTransformDirection(Flat(target - car.position()));
  return Degrees(std::atan2(local.x, local.z));
}

// Seconds to cover `x` metres from `v0` m/s, pulling at `a` m/s² up to `vmax`.
float TimeToCover(float x, float v0, float a, float vmax) {
  if (x <= 0) return 0;
  v0 = std::max(v0, 0.0f);
  vmax = std::max({vmax, v0, 0.1f});
  if (a <= 1e-3f) return x / std::max(v0, 0.1f);
  float t1 = (vmax - v0) / a, x1 = v0 * t1 + 0.5f * a * t1 * t1;
  if (x <= x1) return (-v0 + std::sqrt(v0 * v0 + 2 * a * x)) / a;
  return t1 + (x - x1) / vmax;
}

float BendAngle(sky::Vec3 a, sky::Vec3 b, sky::Vec3 c) {
  sky::Vec3 u = Flat(b - a), v = Flat(c - b);
  float lu = glm::length(u), lv = glm::length(v);
  if (lu < 1e-3f || lv < 1e-3f) return 0;
  float cosine = std::clamp(glm::dot(u, v) / (lu * lv), -1.0f, 1.0f);
  return Degrees(std::acos(cosine));
}

}  // namespace

struct AutoDriver::NoiseRng {
  std::mt19937 engine;
};

AutoDriver::AutoDriver() : noiseRng_(std::make_unique<NoiseRng>()) {}
AutoDriver::~AutoDriver() = default;

bool AutoDriver::driving() const { return (engaged || drive) && pathFound_; }

bool AutoDriver::human() const { return (engaged ? engagedProfile : profile) == "human"; }

void AutoDriver::Start() {
  // Its own generator, seeded from the run's: the same --seed gives the same
  // misjudgements, and they take nothing from the game's random choices.
  noiseRng_->engine.seed(static_cast<uint32_t>(sky::Random::seed() ^ 0x9e3779b9u));
}

void AutoDriver::OnDestroy() {
  if (trace_) std::fclose(trace_);
  trace_ = nullptr;
}

bool AutoDriver::FindPath() {
  sky::GameObject* path = sky::GameObject::Find(pathName);
  if (!path) return false;
  points_.clear();
  for (auto& c : path->children()) {
    Point p;
    p.position = c->transform()->position();
    p.slow = c->name.find("Slow") != std::string::npos;
    p.noNitro = c->name.find("NoNitro") != std::string::npos;
    p.noSteer = c->name.find("NoSteer") != std::string::npos;
    points_.push_back(p);
  }
  // The finish is the end of every path: career and stunt finishes are
  // placed by the scene, apart from the level that holds the path.
  if (sky::GameObject* finish = sky::GameObject::FindWithTag("LevelComplete")) {
    Point p;
    p.position = finish->transform()->position();
    p.noNitro = true;
    points_.push_back(p);
  }
  if (points_.empty()) return false;
  gates_.clear();
  for (BeamCycle* b : sky::GameObject::FindObjectsOfType<BeamCycle>())
    if (OnTheLine(*b)) gates_.emplace_back(b);
  FindSwings();
  index_ = 0;
  pathFound_ = true;
  return true;
}

void AutoDriver::Press(Button b, bool down) {
  if (down_[b] == down) return;
  down_[b] = down;
  HUDListnerController* hud = HUDListnerController::instance.get();
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* canvas = gam && gam->Ui_Canves ? gam->Ui_Canves.get() : nullptr;
  if (sky::GameObject* g = FindBelow(canvas, kButtonNames[b])) {
    if (auto* trigger = g->GetComponent<sky::EventTrigger>()) {
      (down ? trigger->pointerDown : trigger->pointerUp).Invoke();
      return;
    }
  }
  if (!hud) return;
  switch (b) {
    case Gas: down ? hud->OnPress_Gas() : hud->OnRelease_Gas(); break;
    case Brake: down ? hud->OnPress_Brake() : hud->OnRelease_Brake(); break;
    case Left: down ? hud->OnPress_LeftSteer() : hud->OnRelease_Steer1(); break;
    case Right: down ? hud->OnPress_RightSteer() : hud->OnRelease_Steer2(); break;
    case Nos: down ? hud->OnPress_NOS() : hud->OnRelease_NOS(); break;
    default: break;
  }
}

void AutoDriver::PressOnly(const bool want[kButtons]) {
  // Both steer buttons drive one steer value and letting go of either sets
  // it straight: a swap from right to left that pressed left first and let
  // go of right after would leave the wheels straight with left held.
  for (int b = 0; b < kButtons; ++b)
    if (!want[b]) Press(static_cast<Button>(b), false);
  for (int b = 0; b < kButtons; ++b)
    if (want[b]) Press(static_cast<Button>(b), true);
}

void AutoDriver::ReleaseAll() {
  for (int b = 0; b < kButtons; ++b) Press(static_cast<Button>(b), false);
}

void AutoDriver::Retry() {
  ReleaseAll();
  ++retries_;
  ++runRetries;
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* canvas = gam && gam->Ui_Canves ? gam->Ui_Canves.get() : nullptr;
  sky::GameObject* g = FindBelow(canvas, "Retry");
  if (auto* button = g ? g->GetComponent<sky::Button>() : nullptr) {
    button->onClick.Invoke();
  } else if (HUDListnerController::instance) {
    HUDListnerController::instance->OnPress_Retry();
  }
}

int AutoDriver::NearestAheadOf(sky::Vec3 p) const {
  // After a retry the car stands at a checkpoint somewhere along the path,
  // and drives on from there, not from the start.
  std::vector<sky::Vec3> path;
  for (const Point& q : points_) path.push_back(q.position);
  return NearestAheadOn(path, p);
}

int AutoDriver::NearestAheadOn(const std::vector<sky::Vec3>& points, sky::Vec3 p) {
  int n = static_cast<int>(points.size());
  if (n <= 1) return 0;
  int best = 0;
  float bestDistance = glm::length(Flat(points[0] - p));
  for (int i = 1; i < n; ++i) {
    sky::Vec3 a = Flat(points[i - 1]), b = Flat(points[i]), q = Flat(p);
    sky::Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-6f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
    float d = glm::length(q - (a + ab * t));
    if (d < bestDistance - 1e-4f) {
      bestDistance = d;
      // Right at the stretch's end the next stretch is the one ahead.
      best = t >= 1.0f && i + 1 < n ? i + 1 : i;
    }
  }
  return best;
}

bool AutoDriver::OnTheLine(const BeamCycle& b) const {
  // Only a beam the line runs into is timed: one beside the line is passed
  // at speed, as a player would. The beam spans its lines' points across the
  // gate; the line crosses the gate's plane somewhere between two points.
  const auto* beam = b.GetComponent<sky::LineRenderer>();
  if (!beam || beam->points.empty()) return false;
  const sky::Transform& g = *b.transform();
  sky::Vec3 n = Flat(g.forward());
  if (glm::length(n) < 1e-3f) return false;
  n = glm::normalize(n);
  const sky::Vec3 across(n.z, 0, -n.x);
  const sky::Vec3 at = g.position();
  float lo = 1e9f, hi = -1e9f;
  for (sky::Vec3 q : beam->points) {
    float side = glm::dot(Flat((beam->useWorldSpace ? q : g.TransformPoint(q)) - at), across);
    lo = std::min(lo, side);
    hi = std::max(hi, side);
  }
  constexpr float kCarHalfWidth = 1.5f, kNear = 60;
  for (size_t i = 1; i < points_.size(); ++i) {
    sky::Vec3 a = Flat(points_[i - 1].position - at), c = Flat(points_[i].position - at);
    float da = glm::dot(a, n), dc = glm::dot(c, n);
    if ((da > 0) == (dc > 0) || std::fabs(da - dc) < 1e-4f) continue;
    sky::Vec3 x = a + (c - a) * (da / (da - dc));
    float side = glm::dot(x, across);
    if (glm::length(x) < kNear && side > lo - kCarHalfWidth && side < hi + kCarHalfWidth) return true;
  }
  return false;
}

float AutoDriver::GateLimit(const sky::Transform& car, float speed, bool& holding) const {
  holding = false;
  // The car's nose meets the beam this far before its middle does, and its
  // tail leaves it this far after (with room for the beam's depth).
  constexpr float kHalf = 3.5f;
  constexpr float kHoldShort = 5;     // metres between the nose and the beam when waiting
  constexpr float kMargin = 0.25f;    // seconds kept clear at either end of the dark spell
  constexpr float kBrake = 4;         // m/s² of braking it plans a stop with
  constexpr float kHardPull = 12;     // m/s²: no car reaches the beam sooner than at this pull
  constexpr float kBeside = 25, kAbove = 6;  // metres: farther across or up, another stretch's beam
  const sky::Vec3 pos = car.position();
  const sky::Vec3 fwd = Flat(car.forward());
  float v = speed / sky::math::kMsToKmh, cap = gateSpeed / sky::math::kMsToKmh;
  float limit = 1e9f;
  for (const sky::Ref<BeamCycle>& ref : gates_) {
    const BeamCycle* b = ref.get();
    if (!b || !b->gameObject()->activeInHierarchy()) continue;
    float period = b->onSeconds + b->offSeconds;
    if (period <= 0) continue;
    const sky::Transform& g = *b->transform();
    sky::Vec3 n = Flat(g.forward());
    if (glm::length(n) < 1e-3f) continue;
    n = glm::normalize(n);
    if (glm::dot(n, fwd) < 0) n = -n;
    sky::Vec3 to = Flat(g.position() - pos);
    float d = glm::dot(to, n);
    // Ahead on this stretch: not one on a stretch beside it, or over or
    // under it (a spiral's other turn).
    if (d < -kHalf || d > gateSight || glm::length(to - n * d) > kBeside ||
        std::fabs(g.position().y - pos.y) > kAbove)
      continue;
    if (d < kHalf) continue;  // in the beam's plane: get out of it
    // When the nose reaches the beam at the soonest, and when the tail is
    // through at the latest (the car's own pull, under the cap here).
    float tIn = TimeToCover(d - kHalf, v, kHardPull, std::max(cap, v));
    float tOut = TimeToCover(d + kHalf, v, launchAccel_, std::max(cap, v));
    float u = b->phase + tIn;
    float k = std::floor(u / period);
    float darkFrom = k * period + b->onSeconds, darkTo = (k + 1) * period;
    bool clear = u >= darkFrom + kMargin && b->phase + tOut <= darkTo - kMargin;
    if (clear) {
      limit = std::min(limit, gateSpeed);
      continue;
    }
    // Not through this dark spell: come to a stop short of the beam and
    // wait for the next.
    holding = true;
    float room = d - kHalf - kHoldShort;
    float vAllowed = room > 0 ? std::sqrt(2 * kBrake * room) : 0.0f;
    limit = std::min({limit, gateSpeed, vAllowed * sky::math::kMsToKmh});
  }
  return limit;
}

namespace {
// Seconds kept clear either side of a pass under a swing.
constexpr float kSwingMargin = 0.3f;

// Where an arm of `p` stands `ahead` seconds from now: the swing's own
// formula (Pendulum::FixedUpdate) run forward on its clock.
sky::Quat SwingRotation(const Pendulum& p, float ahead) {
  float t = (std::sin((p.startTime + ahead) * p.speed + sky::math::kPi / 2) + 1) * 0.5f;
  return sky::math::Lerp(p.qStart(), p.qEnd(), t);
}
}  // namespace

void AutoDriver::FindSwings() {
  // A swing whose head passes through the car's room over the line at any
  // point of its turn is timed; one that only sweeps the shoulder is passed
  // at speed, as a player would.
  swings_.clear();
  if (points_.size() < 2) return;
  // The car as the swing sees it, from its own colliders (it stands lined
  // up on the grid): half its width and length, with a hand's breadth
  // spare, and its roof above the line.
  if (GameActionManager* gam = GameActionManager::instance.get(); gam && gam->selectedVehicle) {
    sky::Vec3 lo(1e9f), hi(-1e9f);
    for (sky::Collider* c : gam->selectedVehicle->GetComponentsInChildren<sky::Collider>()) {
      sky::Vec3 a, b;
      if (c->isTrigger || !c->GetWorldBounds(a, b)) continue;
      lo = glm::min(lo, a);
      hi = glm::max(hi, b);
    }
    if (hi.x > lo.x) {
      sky::Vec3 size = hi - lo;
      carHalfWidth_ = 0.5f * std::min(size.x, size.z) + 0.15f;
      carHalfLength_ = 0.5f * std::max(size.x, size.z) + 0.15f;
      carRoof_ = size.y + 0.15f;
    }
  }
  for (Pendulum* p : sky::GameObject::FindObjectsOfType<Pendulum>()) {
    if (p->speed <= 0) continue;
    Swing s;
    s.arm = p;
    const sky::Vec3 pivot = p->transform()->position();
    const sky::Quat undo = glm::inverse(p->transform()->rotation());
    for (sky::Collider* c : p->gameObject()->GetComponentsInChildren<sky::Collider>()) {
      sky::Vec3 lo, hi;
      if (c->isTrigger || !c->GetWorldBounds(lo, hi)) continue;
      sky::Vec3 half = (hi - lo) * 0.5f;
      s.parts.emplace_back(undo * ((lo + hi) * 0.5f - pivot), std::max({half.x, half.y, half.z}));
    }
    if (s.parts.empty()) continue;
    // Sample one turn of the swing against every stretch of line near it.
    const float turn = 2 * sky::math::kPi / p->speed;
    constexpr int kSamples = 64;
    bool hits = false;
    for (int k = 0; k < kSamples && !hits; ++k) {
      const sky::Quat q = SwingRotation(*p, turn * k / kSamples);
      for (const auto& [local, radius] : s.parts) {
        const sky::Vec3 w = pivot + q * local;
        for (size_t i = 1; i < points_.size() && !hits; ++i) {
          const sky::Vec3 a = points_[i - 1].position, b = points_[i].position;
          sky::Vec3 ab = Flat(b - a);
          float len2 = glm::dot(ab, ab);
          if (len2 < 1e-6f) continue;
          float t = std::clamp(glm::dot(Flat(w - a), ab) / len2, 0.0f, 1.0f);
          sky::Vec3 on = a + (b - a) * t;
          if (glm::length(Flat(w - on)) > radius + carHalfWidth_) continue;
          if (w.y - radius > on.y + carRoof_ || w.y + radius < on.y - 0.5f) continue;
          hits = true;
          s.lineAt = on;
          s.lineDir = ab / std::sqrt(len2);
        }
      }
    }
    if (!hits) continue;
    // Timed only when a pass at a good pace (well under the cap, as after a
    // wait) fits in its longest clear spell: a ball that leaves the line too
    // briefly for that is driven through, as a player would.
    float reach = carHalfLength_;
    for (const auto& part : s.parts) reach = std::max(reach, carHalfLength_ + part.second);
    const float need = 2 * reach / (0.6f * gateSpeed / sky::math::kMsToKmh) + 2 * kSwingMargin;
    float run = 0, longest = 0;
    for (int k = 0; k < 2 * kSamples; ++k) {  // two turns: a spell across the turn's end counts whole
      run = SwingBlocks(s, turn * k / kSamples) ? 0 : run + turn / kSamples;
      longest = std::max(longest, run);
    }
    s.reach = reach;
    if (longest >= need) swings_.push_back(std::move(s));
  }
}

bool AutoDriver::SwingBlocks(const Swing& s, float ahead) const {
  const Pendulum* p = s.arm.get();
  if (!p) return false;
  const sky::Vec3 pivot = p->transform()->position();
  const sky::Quat q = SwingRotation(*p, ahead);
  const sky::Vec3 across(s.lineDir.z, 0, -s.lineDir.x);
  for (const auto& [local, radius] : s.parts) {
    const sky::Vec3 w = pivot + q * local;
    if (std::fabs(glm::dot(Flat(w - s.lineAt), across)) > radius + carHalfWidth_) continue;
    if (w.y - radius > s.lineAt.y + carRoof_ || w.y + radius < s.lineAt.y - 0.5f) continue;
    return true;
  }
  return false;
}

float AutoDriver::SwingLimit(const sky::Transform& car, float speed, bool& holding) const {
  holding = false;
  constexpr float kHoldShort = 12;    // metres between the nose and the head's reach when waiting: room to be at pace by it
  constexpr float kBrake = 4;         // m/s² of braking it plans a slower pace with
  constexpr float kMinPace = 3;       // m/s: slower than this it waits instead
  constexpr float kStep = 0.04f;      // s between two looks at the swing over the pass
  constexpr float kBeside = 25, kAbove = 6;
  const sky::Vec3 pos = car.position();
  const sky::Vec3 fwd = Flat(car.forward());
  const float v = speed / sky::math::kMsToKmh, cap = gateSpeed / sky::math::kMsToKmh;
  // Seconds to cover x metres at the pace vc: its own pull up to it, or a
  // steady brake down to it.
  auto timeTo = [&](float x, float vc) {
    if (x <= 0) return 0.0f;
    if (vc >= v) return TimeToCover(x, v, launchAccel_, vc);
    float tb = (v - vc) / kBrake, xb = 0.5f * (v + vc) * tb;
    if (x <= xb) return (v - std::sqrt(std::max(0.0f, v * v - 2 * kBrake * x))) / kBrake;
    return tb + (x - xb) / vc;
  };
  float limit = 1e9f;
  for (const Swing& s : swings_) {
    const Pendulum* p = s.arm.get();
    if (!p || !p->gameObject()->activeInHierarchy()) continue;
    sky::Vec3 n = s.lineDir;
    if (glm::dot(n, fwd) < 0) n = -n;
    sky::Vec3 to = Flat(s.lineAt - pos);
    float d = glm::dot(to, n);
    const float reach = s.reach;
    if (d < reach || d > gateSight || glm::length(to - n * d) > kBeside || std::fabs(s.lineAt.y - pos.y) > kAbove)
      continue;  // behind, under way through it, or another stretch's
    // The fastest pace, up to the cap, at which the head is away for the
    // whole pass, nose in to tail out.
    float pace = 0;
    for (float vc = std::max(cap, v); vc >= kMinPace && pace == 0; vc -= 0.5f) {
      float tIn = timeTo(d - reach, vc) - kSwingMargin, tOut = timeTo(d + reach, vc) + kSwingMargin;
      bool clear = true;
      for (float t = std::max(0.0f, tIn); t <= tOut && clear; t += kStep) clear = !SwingBlocks(s, t);
      if (clear) pace = vc;
    }
    if (pace > 0) {
      limit = std::min(limit, std::min(pace, cap) * sky::math::kMsToKmh);
      continue;
    }
    holding = true;
    float room = d - reach - kHoldShort;
    float vAllowed = room > 0 ? std::sqrt(2 * kBrake * room) : 0.0f;
    limit = std::min({limit, gateSpeed, vAllowed * sky::math::kMsToKmh});
  }
  return limit;
}

void AutoDriver::FixedUpdate() {
  if (!engaged && !drive) return;
  GameActionManager* gam = GameActionManager::instance.get();
  if (!gam || !gam->selectedVehicle) return;
  // Only a HUD on screen can be pressed: nothing before the countdown ends,
  // nothing once the finish has put it away. The HUD drops its inputs when
  // it goes, so the buttons count as up again.
  bool hudOn = gam->Ui_Canves && gam->Ui_Canves->activeInHierarchy();
  if (!hudOn) {
    if (hudWasOn_) {
      for (bool& d : down_) d = false;
      for (bool& d : decided_) d = false;
    }
    hudWasOn_ = false;
    intents_.clear();
    return;
  }
  hudWasOn_ = true;
  if (!pathFound_ && !FindPath()) return;
  if (!traceFile.empty() && !trace_ && traceStep_ == 0) {
    trace_ = std::fopen(traceFile.c_str(), "w");
    if (!trace_) std::fprintf(stderr, "skyramp: cannot write the trace file '%s'\n", traceFile.c_str());
  }
  if (trace_) {
    const sky::Transform& t = *gam->selectedVehicle->transform();
    sky::Vec3 p = t.position();
    sky::Quat q = t.rotation();
    auto* v = gam->selectedVehicle->GetComponent<sky::VehicleController>();
    std::fprintf(trace_, "%ld %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.6g\n", traceStep_, p.x, p.y, p.z, q.w, q.x, q.y, q.z,
                 v ? v->speed : 0.0f);
  }
  ++traceStep_;
  if (sky::Time::timeScale() <= 0) return;  // paused: fingers off

  bool want[kButtons] = {};
  std::copy(decided_, decided_ + kButtons, want);
  Decide(want);
  std::copy(want, want + kButtons, decided_);
  if (!human()) {
    PressOnly(want);
    return;
  }
  // A person's fingers carry out what they saw a reaction time ago.
  double now = sky::Time::fixedTime();
  Intent in{now + reactionSeconds, {}};
  std::copy(want, want + kButtons, in.want);
  intents_.push_back(in);
  while (!intents_.empty() && intents_.front().at <= now + 1e-6) {
    PressOnly(intents_.front().want);
    intents_.pop_front();
  }
}

// What the driver would have its fingers on now, from what it sees now.
// `want` comes in as the buttons it last chose (its dead bands need them).
void AutoDriver::Decide(bool want[kButtons]) {
  GameActionManager* gam = GameActionManager::instance.get();
  sky::Transform& car = *gam->selectedVehicle->transform();
  auto* vc = gam->selectedVehicle->GetComponent<sky::VehicleController>();
  float speed = vc ? std::fabs(vc->speed) : 0.0f;
  // A car counts as airborne once no wheel has touched for a few steps
  // running (a bump is not a jump).
  bool touching = vc ? vc->AnyWheelGrounded() : true;
  airSteps_ = touching ? 0 : airSteps_ + 1;
  bool grounded = airSteps_ < 4;
  sky::Vec3 pos = car.position();
  float dt = sky::Time::deltaTime();
  const bool person = human();

  // Put back somewhere else (a retry, or the game lifting a wedged car back
  // to its checkpoint): pick the path up from there.
  if (hasLastPos_ && glm::length(pos - lastPos_) > 15.0f) index_ = NearestAheadOf(pos);
  lastPos_ = pos;
  hasLastPos_ = true;

  // Move on once a point is reached or passed.
  while (index_ < static_cast<int>(points_.size()) - 1) {
    sky::Vec3 target = points_[index_].position;
    sky::Vec3 prev = index_ > 0 ? points_[index_ - 1].position : pos;
    sky::Vec3 dir = Flat(target - prev);
    bool passed = glm::length(dir) > 1e-3f && glm::dot(Flat(pos - target), dir) > 0;
    // A point that doubles back on the stretch before it (placed a few
    // metres behind the last, to line the car up) counts as passed once the
    // car is past it the way it came: going back for it would turn the car round.
    if (!passed && index_ > 1) {
      sky::Vec3 before = Flat(points_[index_ - 1].position - points_[index_ - 2].position);
      passed = glm::dot(before, dir) < 0 && glm::dot(Flat(pos - target), before) > 0;
    }
    if (glm::length(Flat(target - pos)) < reachRadius || passed) {
      ++index_;
      stuckTimer_ = 0;
    } else {
      break;
    }
  }
  const Point& next = points_[index_];
  // A person knows the track only as far as it can see: past that, the next
  // point is just "straight on", with no bend to brake for yet.
  auto seen = [&](int i) {
    return !person || glm::length(Flat(points_[static_cast<size_t>(i)].position - pos)) <= sightDistance;
  };

  // A car on its roof or going nowhere gets the retry button, as a player
  // would press it, and picks the path up again from where it is put. The
  // human profile never does: it drives on or loses.
  upsideTimer_ = car.up().y < 0.3f && !next.noSteer ? upsideTimer_ + dt : 0;
  stuckTimer_ = speed < 4 ? stuckTimer_ + dt : 0;
  // A laser across the line ahead: the full driver reads its rhythm, as a
  // player who watches the lamp does, and goes through in a dark spell,
  // waiting short of it when it cannot make this one. Waiting is not being stuck.
  bool holding = false;
  float gateLimit = person ? 1e9f : GateLimit(car, speed, holding);
  bool pacing = false;
  if (!person) {
    bool swingHold = false;
    float swingLimit = SwingLimit(car, speed, swingHold);
    pacing = swingLimit < 1e8f;
    holding = holding || swingHold;
    gateLimit = std::min(gateLimit, swingLimit);
  }
  if (holding) stuckTimer_ = 0;
  if (!person && !launchTimed_) {
    // Its pull from the grid, timed up to 30 km/h, judges the launch from a wait.
    if (speed < 1) launchClock_ = 0;
    else launchClock_ += dt;
    if (speed >= 30 && launchClock_ > 0) {
      launchAccel_ = std::clamp(0.7f * (30 / sky::math::kMsToKmh) / launchClock_, 1.0f, 8.0f);
      launchTimed_ = true;
    }
  }
  if (!person && (upsideTimer_ > upsideDownSeconds || stuckTimer_ > stuckSeconds)) {
    upsideTimer_ = stuckTimer_ = 0;
    Retry();
    index_ = NearestAheadOf(gam->selectedVehicle->transform()->position());
    lastPos_ = gam->selectedVehicle->transform()->position();
    for (int b = 0; b < kButtons; ++b) want[b] = false;
    return;
  }
  // Nose against a wall or the end of a rail: it backs off for a moment, as
  // a player would, before it gives up and retries.
  // Once per point: a car that is stuck again after backing off retries.
  if (backedOffAt_ != index_ && !person && grounded && stuckTimer_ > 2.0f && reverseFor_ <= 0 && car.up().y > 0.8f) {
    reverseFor_ = 1.0f;
    backedOffAt_ = index_;
  }
  if (reverseFor_ > 0) {
    reverseFor_ -= dt;
    for (int b = 0; b < kButtons; ++b) want[b] = false;
    want[Brake] = true;  // held once stopped, the brake reverses
    return;
  }

  // Steering by the angle to the point, with a dead band between the angle
  // that presses a steer button and the one that lets it go, so the car does
  // not weave on every frame. In the air steering does nothing useful.
  // It aims at a point some way down the line from the last point to the
  // next, not at the next point itself: at speed that holds the line where
  // aiming at the point would weave about it.
  sky::Vec3 aim = next.position;
  if (index_ > 0) {
    sky::Vec3 from = points_[index_ - 1].position;
    sky::Vec3 line = Flat(next.position - from);
    float length = glm::length(line);
    if (length > 1e-3f) {
      sky::Vec3 d = line / length;
      float along = glm::dot(Flat(pos - from), d) + std::max(lookAheadMin, speed / sky::math::kMsToKmh * lookAheadSeconds);
      if (along < length) aim = from + d * along;
    }
  }
  float angle = AngleTo(car, aim);
  if (person) {
    // A person watches the nose swing and judges where it will point by the
    // time its fingers and the wheels have caught up. The swing is what the
    // eye sees, smoothed over a tenth of a second; in the air, or aiming at
    // a new point, it starts again from still.
    if (index_ != rateIndex_ || dt <= 0 || !grounded) {
      swing_ = 0;
      rateIndex_ = index_;
    } else {
      float raw = std::clamp((angle - lastAngle_) / dt, -120.0f, 120.0f);
      swing_ += (raw - swing_) * std::min(1.0f, dt / 0.1f);
    }
    lastAngle_ = angle;
  }
  if (person && steerNoiseDegrees > 0) {
    // The misjudgement drifts: a slow random walk held near zero, not a
    // fresh shake every step.
    std::normal_distribution<float> step(0.0f, steerNoiseDegrees * 0.2f);
    noise_ = std::clamp(noise_ * 0.98f + step(noiseRng_->engine), -2 * steerNoiseDegrees, 2 * steerNoiseDegrees);
    angle += noise_;
  }
  bool noSteer = next.noSteer && seen(index_);
  if (person) {
    SteerLikeAPerson(want, angle, grounded && !noSteer);
  } else {
    if (!grounded || noSteer) {
      want[Left] = want[Right] = false;
    } else if (want[Left] || want[Right]) {
      bool wrongSide = (want[Left] && angle > steerOnAngle) || (want[Right] && angle < -steerOnAngle);
      if (std::fabs(angle) < steerOffAngle || wrongSide) want[Left] = want[Right] = false;
    }
    if (grounded && !noSteer && !want[Left] && !want[Right] && std::fabs(angle) > steerOnAngle)
      want[angle < 0 ? Left : Right] = true;
  }
  // Speed: brake before a sharp bend at the next point, on the way to a
  // "Slow" point, and when the point is far off the nose.
  float distance = glm::length(Flat(next.position - pos));
  float bend = 0;
  if (index_ + 1 < static_cast<int>(points_.size()) && seen(index_ + 1)) {
    sky::Vec3 prev = index_ > 0 ? points_[index_ - 1].position : pos;
    bend = BendAngle(prev, next.position, points_[index_ + 1].position);
  }
  float limit = 1e9f;
  bool slow = next.slow && seen(index_);
  bool noNitro = next.noNitro && seen(index_);
  if (slow) limit = slowSpeed;
  if (bend >= sharpTurnAngle) {
    // About 8 m/s² of braking: start early enough to be at corner speed.
    float v = speed / sky::math::kMsToKmh, vc2 = cornerSpeed / sky::math::kMsToKmh;
    float need = (v * v - vc2 * vc2) / (2 * 8.0f) + 10;
    if (distance < need) limit = std::min(limit, cornerSpeed);
  }
  if (std::fabs(angle) > 50 && !noSteer) limit = std::min(limit, 40.0f);
  if (gateLimit < 1e8f) {
    limit = std::min(limit, gateLimit);
    noNitro = true;
  }
  // Holding short of a laser it brakes down to a crawl, not into reverse.
  // Pacing for a swing it keeps close to the pace it chose: its timing
  // rests on it.
  bool brake = grounded && (holding || pacing ? speed > limit + 1 && speed > 2 : speed > limit + 5);
  bool gas = !brake && speed < limit;
  want[Brake] = brake;
  want[Gas] = gas;

  // Nitro on straights only: lined up, grounded, a long way to the next
  // point and no bend or slow section coming.
  bool nitro = gas && grounded && !noNitro && !slow && limit > 1e8f &&
               std::fabs(angle) < nitroMaxAngle && distance > nitroMinDistance && bend < sharpTurnAngle;
  want[Nos] = nitro;
}

// A person with two steer buttons taps them: a tap as long as the error it
// sees calls for, then a moment to watch what the tap did before the next.
// It judges the error by where the nose is going, not only where it is, so
// a correction dies away instead of overshooting into a weave.
void AutoDriver::SteerLikeAPerson(bool want[kButtons], float angle, bool canSteer) {
  double now = sky::Time::fixedTime();
  float by = angle + swing_ * (reactionSeconds + leadSeconds);
  want[Left] = want[Right] = false;
  if (!canSteer) {
    tapDir_ = 0;
    return;
  }
  if (tapDir_ != 0) {
    // Done once the time is up or the nose is heading home already.
    bool home = tapDir_ < 0 ? by > -steerOffAngle : by < steerOffAngle;
    if (now + 1e-6 >= tapUntil_ || home) {
      tapDir_ = 0;
      watchUntil_ = now + watchSeconds;
    }
  }
  if (tapDir_ == 0 && now + 1e-6 >= watchUntil_ && std::fabs(by) > steerOnAngle) {
    tapDir_ = by < 0 ? -1 : 1;
    tapUntil_ = now + std::clamp(std::fabs(by) * tapSecondsPerDegree, minTapSeconds, maxTapSeconds);
  }
  if (tapDir_ < 0) want[Left] = true;
  if (tapDir_ > 0) want[Right] = true;
}
