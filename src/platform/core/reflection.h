// Reflection for components: each type publishes its fields (read from content,
// copied on instantiate) and the methods that may be called by name (UI events,
// animation events, delayed calls, SendMessage).
//
//   class Spinner : public Component {
//     SKY_COMPONENT(Spinner, Component)
//    public:
//     float speed = 90;  // degrees per second
//     void Flip();
//   };
//   // spinner.cpp
//   SKY_REGISTER(Spinner) {
//     t.Field("speed", &Spinner::speed);
//     t.Method("Flip", &Spinner::Flip);
//   }
#pragma once

#include <any>
#include <cassert>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/object.h"

namespace sky {

class Component;
class GameObject;
class Routine;

// Argument of a method called by name.
using Arg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind k);

// Resolves references after a whole file has been built, and collects errors.
class ReadContext {
 public:
  using Fixup = std::function<std::string(GameObject* target)>;  // returns an error or ""
  // Asks for `path` (relative to the component's object) to be resolved later.
  void DeferRef(const std::string& path, Fixup fix) { refs.push_back({path, std::move(fix)}); }
  // A check that needs every reference resolved (method bindings).
  void DeferCheck(std::function<std::string()> check) { checks.push_back(std::move(check)); }

  struct PendingRef {
    std::string path;
    Fixup fix;
  };
  std::vector<PendingRef> refs;
  std::vector<std::function<std::string()>> checks;
};

// Maps objects of a cloned hierarchy to their copies.
class CopyContext {
 public:
  std::map<const Object*, Object*> remap;
  Object* Map(Object* o) const {
    auto it = remap.find(o);
    return it == remap.end() ? o : it->second;
  }
};

struct FieldInfo {
  std::string name;
  // Reads the field from a JSON value; returns "" or a message about the value.
  std::function<std::string(Component*, const nlohmann::json&, ReadContext&)> read;
  std::function<void(Component* dst, const Component* src, const CopyContext&)> copy;
  // Numeric fields (bool, int, float, vectors, colours) as floats, for
  // animation curves; 0 for other kinds.
  int floatCount = 0;
  std::function<void(const Component*, float*)> getFloats;
  std::function<void(Component*, const float*)> setFloats;
};

// How many floats a numeric field kind holds (0: not animatable).
template <class V> constexpr int FloatCountOf() {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float>) return 1;
  else if constexpr (requires(V v) { v.r; v.g; v.b; v.a; }) return 4;
  else if constexpr (requires(V v) { v.x; v.y; v.z; v.w; }) return 4;
  else if constexpr (requires(V v) { v.x; v.y; v.z; }) return 3;
  else if constexpr (requires(V v) { v.x; v.y; }) return 2;
  else return 0;
}

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component*, const Arg&)> invoke;
  std::any pointer;  // the member-function pointer, to find a typed call's name
};

enum CallbackFlags : uint32_t {
  kHasAwake = 1 << 0,
  kHasOnEnable = 1 << 1,
  kHasStart = 1 << 2,
  kHasUpdate = 1 << 3,
  kHasFixedUpdate = 1 << 4,
  kHasLateUpdate = 1 << 5,
  kHasOnDisable = 1 << 6,
  kHasOnDestroy = 1 << 7,
  kHasOnGUI = 1 << 8,
  kHasOnTriggerEnter = 1 << 9,
  kHasOnTriggerStay = 1 << 10,
  kHasOnTriggerExit = 1 << 11,
  kHasOnCollisionEnter = 1 << 12,
  kHasOnCollisionStay = 1 << 13,
  kHasOnCollisionExit = 1 << 14,
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  uint32_t callbacks = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(const std::string& n) const;
  const MethodInfo* FindMethod(const std::string& n) const;
  bool IsA(const TypeInfo& other) const;

  static const TypeInfo* Find(const std::string& name);
  static void Add(TypeInfo* t);
  static std::vector<const TypeInfo*> All();
};

// ---- value codecs ---------------------------------------------------------

template <class T, class = void>
struct FieldCodec;  // specialised below and in reflection_codecs.h

template <class E>
struct EnumNames {
  static std::vector<std::pair<std::string, int>>& List() {
    static std::vector<std::pair<std::string, int>> l;
    return l;
  }
};
template <class E>
void RegisterEnum(std::vector<std::pair<std::string, int>> names) {
  EnumNames<E>::List() = std::move(names);
}

// ---- builder ---------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class V>
  TypeBuilder& Field(const std::string& name, V T::*member) {
    // Content uses these keys for the component itself.
    assert(name != "type" && name != "enabled" && name != "comment" && "reserved content key");
    FieldInfo f;
    f.name = name;
    f.read = [member](Component* c, const nlohmann::json& j, ReadContext& ctx) {
      return FieldCodec<V>::Read(j, static_cast<T*>(c)->*member, ctx);
    };
    f.copy = [member](Component* d, const Component* s, const CopyContext& ctx) {
      FieldCodec<V>::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, ctx);
    };
    constexpr int n = FloatCountOf<V>();
    if constexpr (n > 0) {
      f.floatCount = n;
      f.getFloats = [member](const Component* c, float* out) {
        const V& v = static_cast<const T*>(c)->*member;
        if constexpr (n == 1) out[0] = static_cast<float>(v);
        else if constexpr (requires { v.r; }) { out[0] = v.r; out[1] = v.g; out[2] = v.b; out[3] = v.a; }
        else for (int i = 0; i < n; ++i) out[i] = (&v.x)[i];
      };
      f.setFloats = [member](Component* c, const float* in) {
        V& v = static_cast<T*>(c)->*member;
        if constexpr (std::is_same_v<V, bool>) v = in[0] > 0.5f;
        else if constexpr (n == 1) v = static_cast<V>(in[0]);
        else if constexpr (requires { v.r; }) { v.r = in[0]; v.g = in[1]; v.b = in[2]; v.a = in[3]; }
        else for (int i = 0; i < n; ++i) (&v.x)[i] = in[i];
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Bounds the numeric field just added: content outside [lo, hi] (on any
  // axis of a vector) is a load error and the field keeps its value. Values
  // no physics or drawing can take (a centre of mass at 1e38 m, a mass of 0)
  // are stopped here, where the loader and the content check both see them.
  TypeBuilder& Limit(double lo, double hi) {
    FieldInfo& f = info_.fields.back();
    assert(f.floatCount > 0 && "limits are for numeric fields");
    f.read = [read = f.read, get = f.getFloats, set = f.setFloats, n = f.floatCount, lo, hi](
                 Component* c, const nlohmann::json& j, ReadContext& ctx) -> std::string {
      float before[4] = {}, now[4] = {};
      get(c, before);
      std::string e = read(c, j, ctx);
      if (!e.empty()) return e;
      get(c, now);
      auto g = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return std::string(b);
      };
      for (int i = 0; i < n; ++i)
        if (!(now[i] >= lo && now[i] <= hi)) {
          set(c, before);
          return "out of range: " + g(now[i]) + " is not within " + g(lo) + " to " + g(hi);
        }
      return "";
    };
    return *this;
  }

  template <class R, class C>
  TypeBuilder& Method(const std::string& name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo m;
    m.name = name;
    m.arg = ArgKind::None;
    m.pointer = fn;
    m.invoke = [fn](Component* c, const Arg&) { Call(static_cast<T*>(c), fn); };
    info_.methods.push_back(std::move(m));
    return *this;
  }

  template <class R, class C, class A>
  TypeBuilder& Method(const std::string& name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using D = std::decay_t<A>;
    MethodInfo m;
    m.name = name;
    m.pointer = fn;
    if constexpr (std::is_same_v<D, bool>) m.arg = ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) m.arg = ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) m.arg = ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) m.arg = ArgKind::String;
    else if constexpr (std::is_same_v<D, GameObject*>) m.arg = ArgKind::Object;
    else static_assert(sizeof(D) == 0, "methods called by name take bool, int, float, string or GameObject*");
    m.invoke = [fn](Component* c, const Arg& a) {
      T* self = static_cast<T*>(c);
      if constexpr (std::is_same_v<D, GameObject*>) {
        auto* r = std::get_if<Ref<GameObject>>(&a);
        Call(self, fn, r ? r->get() : nullptr);
      } else if constexpr (std::is_same_v<D, float>) {
        if (auto* i = std::get_if<int>(&a)) Call(self, fn, static_cast<float>(*i));
        else if (auto* f = std::get_if<float>(&a)) Call(self, fn, *f);
        else Call(self, fn, 0.0f);
      } else {
        auto* v = std::get_if<D>(&a);
        Call(self, fn, v ? *v : D{});
      }
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  template <class R, class C, class... P, class... A>
  static void Call(T* self, R (C::*fn)(P...), A&&... args);

  TypeInfo& info_;
};

// Starts the routine a published method returns (defined in component.h).
void StartRoutineFromCall(Component* c, Routine&& r);

template <class T>
template <class R, class C, class... P, class... A>
void TypeBuilder<T>::Call(T* self, R (C::*fn)(P...), A&&... args) {
  if constexpr (std::is_same_v<R, Routine>) {
    StartRoutineFromCall(self, (self->*fn)(std::forward<A>(args)...));
  } else {
    (self->*fn)(std::forward<A>(args)...);
  }
}

namespace detail {
template <class T, class Base>
uint32_t CallbackFlagsOf();
// Abstract types get no factory (content cannot create them).
template <class T>
std::function<std::unique_ptr<Component>()> CreatorOf() {
  if constexpr (std::is_abstract_v<T>) return nullptr;
  else return [] { return std::unique_ptr<Component>(new T()); };
}
template <class T>
struct Registrar {
  explicit Registrar(TypeInfo& info) { TypeInfo::Add(&info); }
};
}  // namespace detail

// Inside the class body: the static type and its accessors.
#define SKY_COMPONENT(Self, Base)                                        \
 public:                                                                 \
  using Super = Base;                                                    \
  static ::sky::TypeInfo& StaticType();                                  \
  const ::sky::TypeInfo& Type() const override { return StaticType(); }  \
  static void Reflect(::sky::TypeBuilder<Self>& t);                      \
                                                                         \
 private:

// In the .cpp: defines the type and opens the body of Reflect (parameter `t`).
#define SKY_REGISTER(Self)                                                        \
  ::sky::TypeInfo& Self::StaticType() {                                           \
    static ::sky::TypeInfo* info = [] {                                           \
      auto* i = new ::sky::TypeInfo();                                            \
      i->name = #Self;                                                            \
      i->base = &Self::Super::StaticType();                                       \
      i->callbacks = ::sky::detail::CallbackFlagsOf<Self, ::sky::Component>();    \
      i->create = ::sky::detail::CreatorOf<Self>();                               \
      ::sky::TypeBuilder<Self> b(*i);                                             \
      Self::Reflect(b);                                                           \
      return i;                                                                   \
    }();                                                                          \
    return *info;                                                                 \
  }                                                                               \
  static ::sky::detail::Registrar<Self> sky_registrar_##Self(Self::StaticType()); \
  void Self::Reflect([[maybe_unused]] ::sky::TypeBuilder<Self>& t)

}  // namespace sky
