// Components: the behaviours attached to game objects.
//
// Lifecycle: Awake once, when the object is first active in the hierarchy;
// OnEnable after Awake and on each later activation; Start once before the
// first Update; OnDisable on deactivation; OnDestroy on destruction. Only the
// callbacks a type overrides are ever called.
//
// This header leaves out the scene graph (game_object.h) and the maths: a
// game header declaring a component stays light. A source that calls
// GetComponent<T> and the like, or works with transform(), includes
// platform/core/game_object.h itself.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace sky {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  static TypeInfo& StaticType();
  virtual const TypeInfo& Type() const { return StaticType(); }
  using Super = Component;

  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInParent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

  // --- callbacks (public so that the override check can see them) ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnGUI() {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

  // --- delayed calls (scaled time) ---
  // The method must be published with Method(); its name serves CancelInvoke.
  template <class T> void Invoke(void (T::*method)(), float delaySeconds);
  template <class T> void InvokeRepeating(void (T::*method)(), float delay, float repeatRate);
  // By published name; a misspelt name logs an error and schedules nothing.
  void Invoke(const std::string& method, float delaySeconds);
  void CancelInvoke(const std::string& method);
  void CancelInvoke();
  bool IsInvoking(const std::string& method) const;

  // Calls a published method by name now; false (and an error line) when unknown.
  bool SendMessage(const std::string& method, const Arg& arg = {});

  // --- routines ---
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Engine bookkeeping.
  struct State {
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyPending = false;
    int listIndex[4] = {-1, -1, -1, -1};
  } state;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  void InvokeImpl(std::string name, std::function<void(Component*)> call, float delay,
                  float repeat);
  template <class T>
  const MethodInfo* FindPublished(void (T::*method)()) const {
    for (const TypeInfo* t = &Type(); t; t = t->base)
      for (const MethodInfo& m : t->methods)
        if (auto p = std::any_cast<void (T::*)()>(&m.pointer); p && *p == method) return &m;
    return nullptr;
  }
  template <class T>
  void InvokeTyped(void (T::*method)(), float delay, float repeat) {
    const MethodInfo* m = FindPublished(method);
    InvokeImpl(m ? m->name : std::string(),
               [method](Component* c) { (static_cast<T*>(c)->*method)(); }, delay, repeat);
  }
};

namespace detail {
template <class T, class Base>
uint32_t CallbackFlagsOf() {
  uint32_t f = 0;
  using Fn = void (Component::*)();
  if (!std::is_same_v<decltype(&T::Awake), Fn>) f |= kHasAwake;
  if (!std::is_same_v<decltype(&T::OnEnable), Fn>) f |= kHasOnEnable;
  if (!std::is_same_v<decltype(&T::Start), Fn>) f |= kHasStart;
  if (!std::is_same_v<decltype(&T::Update), Fn>) f |= kHasUpdate;
  if (!std::is_same_v<decltype(&T::FixedUpdate), Fn>) f |= kHasFixedUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), Fn>) f |= kHasLateUpdate;
  if (!std::is_same_v<decltype(&T::OnDisable), Fn>) f |= kHasOnDisable;
  if (!std::is_same_v<decltype(&T::OnDestroy), Fn>) f |= kHasOnDestroy;
  if (!std::is_same_v<decltype(&T::OnGUI), Fn>) f |= kHasOnGUI;
  using TriggerFn = void (Component::*)(Collider*);
  using CollisionFn = void (Component::*)(const Collision&);
  if (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerFn>) f |= kHasOnTriggerEnter;
  if (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerFn>) f |= kHasOnTriggerStay;
  if (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerFn>) f |= kHasOnTriggerExit;
  if (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionFn>) f |= kHasOnCollisionEnter;
  if (!std::is_same_v<decltype(&T::OnCollisionStay), CollisionFn>) f |= kHasOnCollisionStay;
  if (!std::is_same_v<decltype(&T::OnCollisionExit), CollisionFn>) f |= kHasOnCollisionExit;
  return f;
}
}  // namespace detail

template <class T>
void Component::Invoke(void (T::*method)(), float delaySeconds) {
  InvokeTyped(method, delaySeconds, -1.0f);
}
template <class T>
void Component::InvokeRepeating(void (T::*method)(), float delay, float repeatRate) {
  InvokeTyped(method, delay, repeatRate);
}

namespace detail {
// GameObject, named through T so that these bodies are read where a
// component's GetComponent<T> is used (game_object.h included there) rather
// than here: a header declaring a component need not pull in the scene graph
// and its maths.
template <class T, class U>
struct Late {
  using type = U;
};
}  // namespace detail

template <class T> T* Component::GetComponent() const {
  return static_cast<typename detail::Late<T, GameObject>::type*>(gameObject_)->template GetComponent<T>();
}
template <class T> T* Component::GetComponentInParent() const {
  return static_cast<typename detail::Late<T, GameObject>::type*>(gameObject_)->template GetComponentInParent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return static_cast<typename detail::Late<T, GameObject>::type*>(gameObject_)->template GetComponentInChildren<T>(inc);
}

}  // namespace sky
