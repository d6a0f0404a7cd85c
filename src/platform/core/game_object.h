// Game objects and their transforms.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/math.h"

namespace sky {

class Component;
class GameObject;
class Scene;
class TypeInfo;

enum class Space { Self, World };

bool ComponentIsA(const Component* c, const TypeInfo& type);

class Transform final : public Object {
 public:
  GameObject* gameObject() const { return owner_; }

  // Local values, relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  // Puts back a local pose read from this transform, bit for bit (`q` is
  // not normalised again): a pose shown for a moment and then restored must
  // not drift the simulation by a rounding.
  void RestoreLocalPose(Vec3 p, Quat q);
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(math::Euler(e)); }

  // World values.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * math::Forward(); }
  Vec3 up() const { return rotation() * math::Up(); }
  Vec3 right() const { return rotation() * math::Right(); }
  void SetForward(Vec3 f) { SetRotation(math::LookRotation(f)); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = math::Up());
  void LookAt(const Transform& target, Vec3 worldUp = math::Up()) { LookAt(target.position(), worldUp); }

  // Hierarchy.
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const;
  Transform* GetChild(int i) const;
  // A direct child by name, or a path "A/B/C" below this transform.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void DetachChildren();

  // Moved whenever the world pose changes: physics uses it to sync bodies.
  uint64_t version() const { return version_; }

 private:
  friend class GameObject;
  explicit Transform(GameObject* owner) : owner_(owner) {}
  void MarkDirty();
  GameObject* owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
  uint64_t version_ = 0;
};

class GameObject final : public Object {
 public:
  // A new object at the root of the active scene (or under `parent`).
  explicit GameObject(std::string name = "GameObject");
  static GameObject* Create(const std::string& name, Transform* parent = nullptr);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  Scene* scene() const;

  template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticType())); }
  Component* AddComponent(const TypeInfo& type);
  Component* AddComponent(std::unique_ptr<Component> c);
  Component* GetComponent(const TypeInfo& type) const;

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (T* t = As<T>(c.get())) return t;
    return nullptr;
  }
  // Component types answer from their type info, much cheaper than a
  // dynamic_cast; interfaces (MeshProvider, ...) still need the cast.
  template <class T> static T* As(Component* c) {
    if constexpr (requires { T::StaticType(); }) {
      return ComponentIsA(c, T::StaticType()) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (T* t = As<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T> T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent()) {
      if (!g->activeInHierarchy_ && g != this) continue;
      if (T* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

  // Deferred to the end of the frame; the object reads as alive until then.
  static void Destroy(GameObject* obj, float delaySeconds = 0);
  static void Destroy(Component* c);
  static void DestroyImmediate(GameObject* obj);
  bool destroyPending() const { return destroyPending_; }

  static GameObject* Find(const std::string& name);  // active objects only
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
  template <class T> static T* FindObjectOfType(bool includeInactive = false);
  template <class T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

  // Engine internals.
  struct Internal;

 private:
  friend class Transform;
  friend struct Internal;
  friend class Scene;
  friend class Engine;
  template <class T> void CollectInChildren(std::vector<T*>& out, bool inc) const {
    if (!inc && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (T* t = As<T>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, inc);
  }

  Transform transform_{this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until placed in a loaded scene
  bool destroyPending_ = false;
  bool suspended_ = false;  // being built: no callbacks yet
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

bool ComponentIsA(const Component* c, const TypeInfo& type);

// Every object of every loaded scene, depth first (for finds).
void ForEachGameObject(const std::function<void(GameObject*)>& fn);

template <class T> T* GameObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachGameObject([&](GameObject* g) {
    if (found || (!includeInactive && !g->activeInHierarchy())) return;
    if (T* t = g->GetComponent<T>()) found = t;
  });
  return found;
}
template <class T> std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  ForEachGameObject([&](GameObject* g) {
    if (!includeInactive && !g->activeInHierarchy()) return;
    for (T* t : g->GetComponents<T>()) out.push_back(t);
  });
  return out;
}

}  // namespace sky
