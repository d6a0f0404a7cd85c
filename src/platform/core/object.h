// Every engine object (game objects, transforms, components, assets) has a
// slot in one table and a generation. A Ref<T> remembers (slot, generation);
// once the object is gone the generation moves on and the Ref reads empty.
// Zero means none, so a default Ref is empty.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace sky {

struct ObjectId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const ObjectId&) const = default;
  // Slot and generation in one number, for maps keyed by object.
  uint64_t Packed() const { return (static_cast<uint64_t>(slot) << 32) | generation; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

  // The object with this id, or null when it has been destroyed.
  static Object* Resolve(ObjectId id);
  // Number of live objects (for leak checks in tests).
  static size_t LiveCount();

 private:
  ObjectId id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const {
    if (!id_) return nullptr;
    Object* o = Object::Resolve(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { id_ = {}; }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace sky
