/*
 * Plays one named clip at a time on a game object by advancing a clock and passing it to that
 * clip's ClipPlayback, which sets the pose and calls the events. Each clip has one ClipState with
 * its own time and speed; playing_ is the index of the current one, or -1. Play only prepares the
 * state, and Update does the stepping. Event handlers may stop or switch clips in the middle of a
 * step, so each such change raises playSerial_, which Update compares with the value it saved.
 */
#include "platform/tween/animation.h"

#include <algorithm>

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

SKY_REGISTER(Animation) {
  RegisterEnum<AnimationUpdateMode>({{"Normal", 0}, {"UnscaledTime", 1}});
  t.Field("clip", &Animation::clip);
  t.Field("clips", &Animation::clips);
  t.Field("playAutomatically", &Animation::playAutomatically);
  t.Field("updateMode", &Animation::updateMode);
  t.Method("Play", &Animation::PublishedPlay);
  t.Method("Stop", &Animation::PublishedStop);
}

void Animation::Bind(ClipState& s) {
  if (gameObject()) s.playback.Bind(s.clip, gameObject());
}

// Clips may be set in code after the component woke (AddComponent, then
// fields): pick up any clip not yet known.
Animation::ClipState* Animation::Find(const std::string& name) {
  auto known = [&](const std::shared_ptr<AnimationClip>& c) {
    return std::any_of(states_.begin(), states_.end(), [&](const auto& s) { return s->clip == c; });
  };
  // The default clip goes in before the list, so it wins the search below when both are new and
  // share a name.
  if (clip && !known(clip)) AddClip(clip);
  for (auto& c : clips)
    if (c && !known(c)) AddClip(c);
  for (auto& s : states_)
    if (s->clip->name == name) return s.get();
  return nullptr;
}

// Searches just the clips already in states_ and adds none, so the const getters do not see a clip
// newly put in the fields.
const Animation::ClipState* Animation::Find(const std::string& name) const {
  for (auto& s : states_)
    if (s->clip->name == name) return s.get();
  return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c) {
  if (!c) return;
  for (auto& s : states_)
    if (s->clip == c) return;
  auto s = std::make_unique<ClipState>();
  s->clip = std::move(c);
  states_.push_back(std::move(s));
  Bind(*states_.back());
}

AnimationClip* Animation::GetClip(const std::string& name) const {
  const ClipState* s = Find(name);
  return s ? s->clip.get() : nullptr;
}

void Animation::Awake() {
  Find("");  // binds every clip now, so faults show when the object loads
}

void Animation::OnEnable() {
  if (playAutomatically && playing_ < 0 && clip) Play();
}

bool Animation::Play() {
  if (!clip) {
    log::Error("Animation on '", name(), "': Play: no default clip");
    return false;
  }
  return Play(clip->name);
}

bool Animation::Play(const std::string& clipName) {
  ClipState* s = Find(clipName);
  if (!s) {
    log::Error("Animation on '", name(), "': Play: no clip named '", clipName, "'");
    return false;
  }
  // Find returned a pointer held in states_, so this search ends. The index stays valid later
  // because states_ only grows.
  int index = 0;
  while (states_[static_cast<size_t>(index)].get() != s) ++index;
  if (index == playing_) return true;
  playing_ = index;
  s->time = 0;
  s->fresh = true;
  ++playSerial_;
  return true;
}

void Animation::Stop() {
  playing_ = -1;
  ++playSerial_;
}

bool Animation::isPlaying() const { return playing_ >= 0; }

bool Animation::IsPlaying(const std::string& clipName) const {
  return playing_ >= 0 && states_[static_cast<size_t>(playing_)]->clip->name == clipName;
}

const std::string& Animation::playingClip() const {
  static const std::string none;
  return playing_ >= 0 ? states_[static_cast<size_t>(playing_)]->clip->name : none;
}

void Animation::SetSpeed(const std::string& clipName, float speed) {
  if (ClipState* s = Find(clipName)) s->speed = std::max(0.0f, speed);
  else log::Error("Animation on '", name(), "': SetSpeed: no clip named '", clipName, "'");
}

float Animation::GetSpeed(const std::string& clipName) const {
  const ClipState* s = Find(clipName);
  return s ? s->speed : 1.0f;
}

float Animation::GetTime(const std::string& clipName) const {
  const ClipState* s = Find(clipName);
  return s ? static_cast<float>(s->time) : 0.0f;
}

void Animation::SetTime(const std::string& clipName, float seconds) {
  // Moves the clock only: the pose changes at the next Update, and events jumped over do not fire.
  if (ClipState* s = Find(clipName)) s->time = std::max(0.0f, seconds);
}

void Animation::Update() {
  if (playing_ < 0) return;
  size_t index = static_cast<size_t>(playing_);
  ClipState& s = *states_[index];  // owned by pointer: events may add clips
  float dt = updateMode == AnimationUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  double t0 = s.time;
  double t1 = t0 + static_cast<double>(dt) * s.speed;
  bool fresh = s.fresh;
  // Flag and time are stored before any event runs. A handler that calls Stop and then Play resets
  // both, and writing them afterwards would undo that restart.
  s.fresh = false;
  s.time = t1;
  WrapMode mode = s.clip->wrapMode;
  // With length 1, time 0.9 and a step of 0.2, t1 is 1.1: the pose is sampled at 1, events up to 1
  // fire, then the clip stops.
  bool ends = mode == WrapMode::Once && t1 >= s.clip->length;
  s.playback.Sample(s.clip->LocalTime(t1, mode));
  uint64_t serial = playSerial_;
  Ref<Animation> self(this);
  // Later events of this step wait if one of them stopped, switched or hid the animation.
  s.playback.FireEvents(t0, t1, fresh, mode,
                        [&] { return self && playSerial_ == serial && isActiveAndEnabled(); });
  // A clip played once ends on its last pose, unless an event already moved on.
  if (ends && self && playSerial_ == serial) Stop();
}

}  // namespace sky
