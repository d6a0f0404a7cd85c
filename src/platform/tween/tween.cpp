/*
 * Runs timed changes of position, rotation and colour alpha. The Tween functions put a TweenData
 * into the one TweenRunner, made on first use, and return a handle that holds only an id. Handle
 * calls look the id up again each time, so they do nothing once the tween has ended. Each
 * LateUpdate the runner counts down delays, reads the start value when a delay is over, writes the
 * eased value and, after removing finished tweens, runs their callbacks. Ending a tween only marks
 * it dead; Advance does the removing.
 */
#include "platform/tween/tween.h"

#include <cstdint>  // tweeny needs the fixed-width types before its headers
#include <tweeny/easing.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sky {

// Maps progress 0..1 to an eased fraction of the way: InQuad at 0.5 gives 0.25. The Back and
// Elastic curves leave the range 0..1 on the way, so callers must not count on a clamped result.
float EaseValue(Ease ease, float t) {
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
    case Ease::InQuad: return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::InExpo: return E::exponentialIn.run(t, 0.0f, 1.0f);
    case Ease::OutExpo: return E::exponentialOut.run(t, 0.0f, 1.0f);
    case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.0f, 1.0f);
    case Ease::InBack: return E::backIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack: return E::backOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBack: return E::backInOut.run(t, 0.0f, 1.0f);
    case Ease::OutBounce: return E::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::OutElastic: return E::elasticOut.run(t, 0.0f, 1.0f);
  }
  return t;
}

namespace {

constexpr double kSlack = 1e-5;  // seconds

enum class Kind { Move, LocalMove, Rotate, LocalRotate, LookAt, Alpha };

// Tweens of the same slot on the same target replace each other.
int SlotOf(Kind k) {
  // World and local moves share a slot because both write the position, so a LocalMove started
  // during a Move ends it. An Alpha tween has its own slot and target, and runs beside them.
  switch (k) {
    case Kind::Move:
    case Kind::LocalMove: return 0;
    case Kind::Rotate:
    case Kind::LocalRotate:
    case Kind::LookAt: return 1;
    case Kind::Alpha: return 2;
  }
  return -1;
}

// The to values are set at creation, except that a LookAt gets toRot in Begin. The from values
// mean nothing until `started` is true.
struct TweenData {
  uint64_t id = 0;
  Kind kind = Kind::Move;
  ObjectId target;
  const FieldInfo* colorField = nullptr;  // Alpha
  Vec3 toVec{0.0f};                       // position, or the look-at point
  Quat toRot{1, 0, 0, 0};
  float toAlpha = 0;
  Vec3 fromVec{0.0f};
  Quat fromRot{1, 0, 0, 0};
  float fromAlpha = 0;
  float duration = 0;
  double delayLeft = 0;
  double elapsed = 0;
  Ease ease = Ease::Linear;
  bool realTime = false;
  bool started = false;
  bool dead = false;
  std::function<void()> onComplete;
};

}  // namespace

// Holds and advances every tween. It lives on a hidden object kept across
// scene loads, so tweens need no service wired into the app and go away with
// the engine that ran them.
class TweenRunner : public Component {
  SKY_COMPONENT(TweenRunner, Component)
 public:
  void LateUpdate() override { Advance(); }
  void OnDestroy() override { tweens_.clear(); }

  TweenData* Add(Kind kind, ObjectId target, float duration) {
    // The replaced tween stops where it is and its onComplete is not called. It is only marked,
    // because erasing here would shift the entries if Advance were in its loop.
    for (auto& t : tweens_)
      if (!t->dead && t->target == target && SlotOf(t->kind) == SlotOf(kind)) t->dead = true;
    auto d = std::make_unique<TweenData>();
    // Ids start at 1, which leaves 0 to mean "no tween" in a handle.
    d->id = ++seq_;
    d->kind = kind;
    d->target = target;
    d->duration = std::max(0.0f, duration);
    tweens_.push_back(std::move(d));
    return tweens_.back().get();
  }
  // Skipping dead entries makes a handle inactive at once, although the entry stays until the next
  // Advance.
  TweenData* Find(uint64_t id) {
    for (auto& t : tweens_)
      if (t->id == id && !t->dead) return t.get();
    return nullptr;
  }
  void CancelTarget(ObjectId target) {
    for (auto& t : tweens_)
      if (t->target == target) t->dead = true;
  }
  bool HasTarget(ObjectId target) const {
    for (auto& t : tweens_)
      if (t->target == target && !t->dead) return true;
    return false;
  }

  static TweenHandle HandleOf(uint64_t id) { return TweenHandle(id); }

  // Jumps to the end value (used by Cancel(complete)).
  void Finish(TweenData& d) {
    Object* o = Object::Resolve(d.target);
    // Marked before the callback runs, so a Cancel on the same handle from inside it finds nothing
    // and cannot finish the tween twice.
    d.dead = true;
    if (!o) return;
    // A tween still in its delay has no start values, and a LookAt has no end rotation yet.
    if (!d.started) Begin(d, o);
    Apply(d, o, 1.0f);
    // Runs inside the Cancel call itself, not at the end of a frame as in Advance. When the target
    // is gone, the return above skips it.
    if (auto fn = std::move(d.onComplete)) fn();
  }

 private:
  // Reads the start value when the delay is over, not when the tween is made: a Move delayed by
  // one second sets out from wherever the object is by then.
  static void Begin(TweenData& d, Object* o) {
    d.started = true;
    if (d.kind == Kind::Alpha) {
      float c[4];
      d.colorField->getFloats(static_cast<Component*>(o), c);
      d.fromAlpha = c[3];
      return;
    }
    auto* t = static_cast<Transform*>(o);
    switch (d.kind) {
      case Kind::Move: d.fromVec = t->position(); break;
      case Kind::LocalMove: d.fromVec = t->localPosition(); break;
      case Kind::Rotate: d.fromRot = t->rotation(); break;
      case Kind::LocalRotate: d.fromRot = t->localRotation(); break;
      case Kind::LookAt: {
        // The facing is worked out once, from the position at the start; moving the object during
        // the tween does not correct it.
        d.fromRot = t->rotation();
        Vec3 dir = d.toVec - t->position();
        // Already at the point: there is no direction to face, keep the rotation.
        d.toRot = math::Length(dir) < 1e-6f ? d.fromRot : math::LookRotation(dir);
        break;
      }
      case Kind::Alpha: break;
    }
  }

  // `e` may lie outside 0..1 with an overshooting ease: from 0 to 10, an e of 1.1 writes 11.
  static void Apply(TweenData& d, Object* o, float e) {
    if (d.kind == Kind::Alpha) {
      auto* c = static_cast<Component*>(o);
      float v[4];
      d.colorField->getFloats(c, v);  // keep the live colour, change only alpha
      v[3] = d.fromAlpha + (d.toAlpha - d.fromAlpha) * e;
      d.colorField->setFloats(c, v);
      return;
    }
    auto* t = static_cast<Transform*>(o);
    switch (d.kind) {
      case Kind::Move: t->SetPosition(d.fromVec + (d.toVec - d.fromVec) * e); break;
      case Kind::LocalMove: t->SetLocalPosition(d.fromVec + (d.toVec - d.fromVec) * e); break;
      // glm's slerp flips to the nearer hemisphere: the shortest way round.
      case Kind::Rotate:
      // A three-quarter turn about one axis therefore runs as a quarter turn the other way.
      case Kind::LookAt: t->SetRotation(glm::normalize(glm::slerp(d.fromRot, d.toRot, e))); break;
      case Kind::LocalRotate: t->SetLocalRotation(glm::normalize(glm::slerp(d.fromRot, d.toRot, e))); break;
      case Kind::Alpha: break;
    }
  }

  void Advance() {
    std::vector<std::function<void()>> done;
    size_t n = tweens_.size();  // tweens started from here on wait for the next frame
    for (size_t i = 0; i < n; ++i) {
      // The reference survives new tweens being added during the loop: the vector may move its
      // pointers, but the TweenData they own stay in place.
      TweenData& d = *tweens_[i];
      if (d.dead) continue;
      Object* o = Object::Resolve(d.target);
      if (!o) {
        // A tween whose target is gone ends without its callback.
        d.dead = true;
        continue;
      }
      double dt = d.realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
      if (!d.started) {
        // With a delay of 0.05 s and frames of 0.02 s, delayLeft goes 0.03, 0.01, -0.01; the third
        // frame starts the tween with 0.01 s already elapsed, so a delay adds no rounding up to
        // whole frames.
        d.delayLeft -= dt;
        if (d.delayLeft > kSlack) continue;
        dt = std::max(0.0, -d.delayLeft);  // the part of this frame after the delay ran out
        Begin(d, o);
      }
      d.elapsed += dt;
      // The slack absorbs rounding in summed frame times: sixty frames of 1/60 s
      // end a one-second tween on the sixtieth frame, not the sixty-first.
      float p = d.elapsed + kSlack >= d.duration ? 1.0f : static_cast<float>(d.elapsed / d.duration);
      // The last step passes exactly 1, not the curve's result, so the tween lands on its end
      // value. A duration of 0 gives p = 1 at once and is never divided by.
      Apply(d, o, p >= 1.0f ? 1.0f : EaseValue(d.ease, p));
      if (p >= 1.0f) {
        d.dead = true;
        // Moved out because the erase below destroys the TweenData that holds it.
        if (d.onComplete) done.push_back(std::move(d.onComplete));
      }
    }
    std::erase_if(tweens_, [](const std::unique_ptr<TweenData>& t) { return t->dead; });
    // Callbacks run last: they often start the next tween on the same target.
    for (auto& fn : done) fn();
  }

  std::vector<std::unique_ptr<TweenData>> tweens_;
  uint64_t seq_ = 0;
};

SKY_REGISTER(TweenRunner) {}

namespace {

Ref<TweenRunner>& RunnerRef() {
  static Ref<TweenRunner> r;
  return r;
}

TweenRunner* ExistingRunner() { return RunnerRef().get(); }

TweenRunner* Runner() {
  // Later calls reuse the same runner; a new one is made only when the reference holds none.
  if (TweenRunner* r = ExistingRunner()) return r;
  if (!Engine::TryGet() || !SceneManager::GetActiveScene()) {
    log::Error("Tween: no running engine with a scene; the tween is ignored");
    return nullptr;
  }
  GameObject* g = GameObject::Create("[Tweens]");
  DontDestroyOnLoad(g);
  RunnerRef() = g->AddComponent<TweenRunner>();
  return RunnerRef().get();
}

// Null for id 0, for a missing runner and for an ended tween, which is why the handle's setters
// need no other check.
TweenData* Data(uint64_t id) {
  TweenRunner* r = id ? ExistingRunner() : nullptr;
  return r ? r->Find(id) : nullptr;
}

}  // namespace

// ------------------------------------------------------------ TweenHandle

bool TweenHandle::isActive() const { return Data(id_) != nullptr; }

void TweenHandle::Cancel(bool complete) {
  TweenData* d = Data(id_);
  if (!d) return;
  // Without `complete` the value stays as last written and onComplete is dropped.
  if (complete) ExistingRunner()->Finish(*d);
  else d->dead = true;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  // Progress is kept, so a change halfway makes the value jump to the new curve's.
  if (TweenData* d = Data(id_)) d->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // Ignored once the tween has started, since its start value is already taken.
  if (TweenData* d = Data(id_); d && !d->started) d->delayLeft = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
  if (TweenData* d = Data(id_)) d->realTime = realTime;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  // Replaces an earlier callback. Set on a tween that has already ended, it will not run.
  if (TweenData* d = Data(id_)) d->onComplete = std::move(fn);
  return *this;
}

// ------------------------------------------------------------------ Tween

namespace {
TweenHandle Start(Kind kind, Transform* t, Vec3 vec, Quat rot, float duration, const char* what) {
  if (!t) {
    log::Error("Tween.", what, ": no transform given");
    return {};
  }
  TweenRunner* r = Runner();
  if (!r) return {};
  TweenData* d = r->Add(kind, t->id(), duration);
  // Begin and Apply read only the value that fits the kind; the other is a placeholder.
  d->toVec = vec;
  d->toRot = rot;
  return TweenRunner::HandleOf(d->id);
}
}  // namespace

TweenHandle Tween::Move(Transform* t, Vec3 to, float duration) {
  return Start(Kind::Move, t, to, {}, duration, "Move");
}
TweenHandle Tween::LocalMove(Transform* t, Vec3 to, float duration) {
  return Start(Kind::LocalMove, t, to, {}, duration, "LocalMove");
}
TweenHandle Tween::Rotate(Transform* t, Vec3 eulerTo, float duration) {
  // The angles become one rotation here, so extra full turns in them are lost.
  return Start(Kind::Rotate, t, {}, math::Euler(eulerTo), duration, "Rotate");
}
TweenHandle Tween::LocalRotate(Transform* t, Vec3 eulerTo, float duration) {
  return Start(Kind::LocalRotate, t, {}, math::Euler(eulerTo), duration, "LocalRotate");
}
TweenHandle Tween::LookAt(Transform* t, Vec3 target, float duration) {
  return Start(Kind::LookAt, t, target, {}, duration, "LookAt");
}

TweenHandle Tween::Alpha(Component* graphic, float to, float duration) {
  if (!graphic) {
    log::Error("Tween.Alpha: no component given");
    return {};
  }
  const FieldInfo* f = graphic->Type().FindField("color");
  // Begin and Apply read this field into arrays of four floats and take the last as alpha, so
  // another size must not get through.
  if (!f || f->floatCount != 4) {
    log::Error("Tween.Alpha: ", graphic->Type().name, " on '",
               graphic->gameObject() ? graphic->gameObject()->name : std::string("?"),
               "' has no colour field \"color\"");
    return {};
  }
  TweenRunner* r = Runner();
  if (!r) return {};
  TweenData* d = r->Add(Kind::Alpha, graphic->id(), duration);
  d->colorField = f;
  d->toAlpha = to;
  return TweenRunner::HandleOf(d->id);
}

// Matches the id the tween was started with: the transform for moves and rotations, the component
// for Alpha. Their game object's own id would match none of these.
void Tween::Cancel(const Object* target) {
  if (TweenRunner* r = target ? ExistingRunner() : nullptr) r->CancelTarget(target->id());
}

bool Tween::IsTweening(const Object* target) {
  TweenRunner* r = target ? ExistingRunner() : nullptr;
  // Also true while a tween is still waiting out its delay.
  return r && r->HasTarget(target->id());
}

}  // namespace sky
