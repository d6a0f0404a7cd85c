// Tweens: move, rotate, look-at and alpha changes spread over a duration.
//
//   Tween::LocalMove(cam, {0, 0, 0}, 0.5f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   Tween::Alpha(image, 0.0f, 0.3f).SetRealTime();   // keeps fading while the game is paused
//
// Tweens advance once per frame after Update (with LateUpdate), on scaled time
// unless SetRealTime() was asked for, so a time scale of 0 freezes them. The
// start value is taken when the tween actually starts (after its delay), which
// is why the setters can be chained after the call that creates it.
//
// One tween per target and property: starting a tween on a transform's
// position (Move or LocalMove), rotation (Rotate, LocalRotate or LookAt) or a
// component's alpha cancels the one already running there, without its
// completion callback. Code that restarts a tween every frame (the intro
// camera) therefore always chases the newest goal instead of piling up
// tweens that fight each other.
//
// A tween whose target is destroyed stops quietly: no callback, no message.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/math/math.h"

namespace sky {

class Component;
class Object;
class Transform;
class TweenRunner;

// Easing of a tween's progress; the curves are tweeny's (Penner's equations).
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  OutBounce, OutElastic,
};

// Progress t (0..1) through an ease.
float EaseValue(Ease ease, float t);

// A weak handle on one tween. Handles of finished, cancelled or replaced
// tweens stay safe to use: their setters do nothing and isActive() is false.
class TweenHandle {
 public:
  TweenHandle() = default;

  bool isActive() const;  // running or waiting out its delay
  // Stops the tween where it is. With `complete`, jumps to the end value and
  // calls the completion callback first.
  void Cancel(bool complete = false);

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  // Real (unscaled) time instead of scaled time: pause menus, UI.
  TweenHandle& SetRealTime(bool realTime = true);
  TweenHandle& OnComplete(std::function<void()> fn);

  uint64_t id() const { return id_; }

 private:
  friend class TweenRunner;
  explicit TweenHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class Tween {
 public:
  // World position to `to`.
  static TweenHandle Move(Transform* t, Vec3 to, float duration);
  // Local position (relative to the parent) to `to`.
  static TweenHandle LocalMove(Transform* t, Vec3 to, float duration);
  // World rotation to the Euler angles `eulerTo` (degrees), the shortest way round.
  static TweenHandle Rotate(Transform* t, Vec3 eulerTo, float duration);
  static TweenHandle LocalRotate(Transform* t, Vec3 eulerTo, float duration);
  // Turns the forward axis toward the world point `target` (as seen from where
  // the object is when the tween starts), with no axis held fixed.
  static TweenHandle LookAt(Transform* t, Vec3 target, float duration);
  // The alpha of the component's published Color field "color" (UI images and
  // texts, sprites). A component without one logs an error and gets an
  // inactive handle.
  static TweenHandle Alpha(Component* graphic, float to, float duration);

  // Cancels every tween on this transform or component (no callbacks).
  static void Cancel(const Object* target);
  static bool IsTweening(const Object* target);
};

}  // namespace sky
