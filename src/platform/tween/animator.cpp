/*
 * Steps a controller's state machine and plays the current state's clip. Setup copies the
 * parameters' start values and binds the clips; Update, SetBool and Play call it first, so their
 * indices fit the controller in use. Entering a state goes through Enter, which restarts the clip
 * time and moves serial_, the number by which Update notices a state change made inside a clip
 * event.
 */
#include "platform/tween/animator.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

SKY_REGISTER(Animator) {
  RegisterEnum<AnimationUpdateMode>({{"Normal", 0}, {"UnscaledTime", 1}});
  t.Field("controller", &Animator::controller);
  t.Field("updateMode", &Animator::updateMode);
  t.Field("speed", &Animator::speed);
  t.Method("Play", &Animator::PublishedPlay);
}

// Builds the run-time state for the controller in use; also when code sets
// `controller` after the component woke.
void Animator::Setup() {
  // Rebuilds only when the pointer differs from the last one built. A swap therefore puts the
  // parameters back to their start values and enters the new default state.
  if (built_ == controller.get()) return;
  built_ = controller.get();
  values_.clear();
  playbacks_.clear();
  current_ = -1;
  if (!controller) return;
  for (auto& [n, v] : controller->parameters) values_.push_back(v);
  playbacks_.resize(controller->states.size());
  for (size_t i = 0; i < controller->states.size(); ++i)
    if (controller->states[i].clip) playbacks_[i].Bind(controller->states[i].clip, gameObject());
  Enter(controller->defaultState);
}

void Animator::Enter(int state) {
  current_ = state;
  time_ = 0;
  fresh_ = true;
  ++serial_;
}

void Animator::Awake() { Setup(); }

void Animator::SetBool(const std::string& n, bool value) {
  Setup();
  int p = controller ? controller->FindParameter(n) : -1;
  if (p < 0) {
    log::Error("Animator on '", name(), "': SetBool: no parameter '", n, "'",
               controller ? " in " + controller->file : std::string(" (no controller)"));
    return;
  }
  values_[static_cast<size_t>(p)] = value;
}

bool Animator::GetBool(const std::string& n) const {
  // A const getter cannot run Setup, so after a controller swap this gives false until the next
  // Update, SetBool or Play.
  int p = controller && built_ == controller.get() ? controller->FindParameter(n) : -1;
  return p >= 0 && values_[static_cast<size_t>(p)];
}

bool Animator::Play(const std::string& stateName) {
  Setup();
  int s = controller ? controller->FindState(stateName) : -1;
  if (s < 0) {
    log::Error("Animator on '", name(), "': Play: no state '", stateName, "'");
    return false;
  }
  Enter(s);
  return true;
}

const std::string& Animator::currentState() const {
  static const std::string none;
  if (!controller || built_ != controller.get() || current_ < 0) return none;
  return controller->states[static_cast<size_t>(current_)].name;
}

float Animator::normalizedTime() const {
  if (!controller || built_ != controller.get() || current_ < 0) return 0;
  const AnimatorState& st = controller->states[static_cast<size_t>(current_)];
  float len = st.clip ? st.clip->length : 0.0f;
  // A state with no clip (or an empty one) counts as one pass already done.
  return len > 0 ? static_cast<float>(time_ / len) : 1.0f;
}

void Animator::Update() {
  Setup();
  if (!controller || current_ < 0) return;
  const AnimatorController& c = *controller;
  for (const AnimatorTransition& t : c.transitions) {
    // An any-state transition skips the state it leads to; otherwise a bool left true would
    // restart that state every frame.
    if (t.from >= 0 ? t.from != current_ : t.to == current_) continue;
    bool pass = true;
    for (const AnimatorCondition& cond : t.conditions)
      if (values_[static_cast<size_t>(cond.parameter)] != cond.value) pass = false;
    // With a 2 s clip, an exitTime of 1.5 passes once time_ reaches 3 s.
    if (pass && t.exitTime >= 0 && normalizedTime() < t.exitTime) pass = false;
    if (pass) {
      Enter(t.to);
      break;
    }
  }

  const AnimatorState& st = c.states[static_cast<size_t>(current_)];
  if (!st.clip) return;
  float dt = updateMode == AnimationUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  double t0 = time_;
  // A frame of 0.02 s at state speed 1.5 and component speed 2 adds 0.06 s. A negative component
  // speed counts as 0.
  double t1 = t0 + static_cast<double>(dt) * st.speed * std::max(0.0f, speed);
  bool fresh = fresh_;
  fresh_ = false;
  // Stored before the events fire, so a Play made by an event keeps its reset time.
  time_ = t1;
  const ClipPlayback& pb = playbacks_[static_cast<size_t>(current_)];
  pb.Sample(st.clip->LocalTime(t1, st.wrapMode));
  uint64_t serial = serial_;
  Ref<Animator> self(this);
  // The controller is held here: an event may swap the component's own.
  auto hold = controller;
  // Checked between events: self comes first, since an event may destroy this Animator and the
  // other tests read its members.
  pb.FireEvents(t0, t1, fresh, st.wrapMode, [&] {
    return self && serial_ == serial && built_ == hold.get() && isActiveAndEnabled();
  });
}

}  // namespace sky
