// How each kind of component field is read from content and copied on
// instantiate. Included by every file that registers fields; add a
// specialisation here for a new field kind. The JSON library itself stays out
// of this header: the templates ask about a value through the out-of-line
// helpers of `codec` (assets.cpp), so the many files that only register fields
// never compile it. A codec defined out of line includes
// <nlohmann/json.hpp> in its own .cpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/assets.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace sky {

namespace codec {
std::string TypeName(const nlohmann::json& j);  // "number", "string", ...
std::string Expected(const char* what, const nlohmann::json& j);
bool ReadFloats(const nlohmann::json& j, float* out, size_t n);
std::string ReadEvent(const nlohmann::json& j, std::vector<EventBinding>& out, ReadContext& ctx);
void CopyEvent(std::vector<EventBinding>& d, const std::vector<EventBinding>& s, const CopyContext& ctx);
std::string ReadAsset(const nlohmann::json& j, std::type_index type, std::shared_ptr<Asset>& out);

// A JSON number or boolean, as the JSON library would convert it: for whole
// numbers `u`, `i` and `d` all hold the value (as get<uint64_t>, get<int64_t>
// and get<double> give it), for fractions only `d`.
struct Number {
  enum Kind { kNone, kBool, kUnsigned, kSigned, kFloat };
  Kind kind = kNone;
  bool b = false;
  uint64_t u = 0;
  int64_t i = 0;
  double d = 0;
  bool IsInteger() const { return kind == kUnsigned || kind == kSigned; }
  bool IsNumber() const { return IsInteger() || kind == kFloat; }
};
Number NumberOf(const nlohmann::json& j);
bool IsNull(const nlohmann::json& j);
const std::string* StringOf(const nlohmann::json& j);  // nullptr unless j is a string
bool IsArray(const nlohmann::json& j);
size_t Size(const nlohmann::json& j);
const nlohmann::json& At(const nlohmann::json& j, size_t i);  // j[i] of an array
std::string Dump(const nlohmann::json& j);
}  // namespace codec

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static std::string Read(const nlohmann::json& j, T& v, ReadContext&) {
    const codec::Number num = codec::NumberOf(j);
    if constexpr (std::is_same_v<T, bool>) {
      if (num.kind == codec::Number::kBool) v = num.b;
      else if (num.IsInteger()) v = static_cast<int>(num.i) != 0;
      else return codec::Expected("a boolean", j);
    } else if constexpr (std::is_integral_v<T>) {
      // Range first: a value that does not fit is refused, never wrapped.
      constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
      constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
      if (num.kind == codec::Number::kUnsigned) {
        if (num.u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return "out of range";
        v = static_cast<T>(num.u);
      } else if (num.kind == codec::Number::kSigned) {
        int64_t n = num.i;
        if (static_cast<double>(n) < lo || static_cast<double>(n) > hi) return "out of range";
        v = static_cast<T>(n);
      } else if (num.kind == codec::Number::kFloat) {
        double d = num.d;
        if (!(d >= lo && d <= hi)) return "out of range";
        if (d != static_cast<double>(static_cast<T>(d))) return codec::Expected("an integer", j);
        v = static_cast<T>(d);
      } else {
        return codec::Expected("an integer", j);
      }
    } else {
      if (!num.IsNumber()) return codec::Expected("a number", j);
      double d = num.d;
      if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) return "out of range";
      v = static_cast<T>(d);
    }
    return "";
  }
  static void Copy(T& d, const T& s, const CopyContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static std::string Read(const nlohmann::json& j, std::string& v, ReadContext&) {
    const std::string* s = codec::StringOf(j);
    if (!s) return codec::Expected("a string", j);
    v = *s;
    return "";
  }
  static void Copy(std::string& d, const std::string& s, const CopyContext&) { d = s; }
};

template <class V, size_t N>
struct VecCodec {
  static std::string Read(const nlohmann::json& j, V& v, ReadContext&) {
    float f[4] = {0, 0, 0, 0};
    if (!codec::ReadFloats(j, f, N)) return codec::Expected(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", j);
    for (size_t i = 0; i < N; ++i) v[static_cast<int>(i)] = f[i];
    return "";
  }
  static void Copy(V& d, const V& s, const CopyContext&) { d = s; }
};
template <> struct FieldCodec<Vec2> : VecCodec<Vec2, 2> {};
template <> struct FieldCodec<Vec3> : VecCodec<Vec3, 3> {};
template <> struct FieldCodec<Vec4> : VecCodec<Vec4, 4> {};

template <>
struct FieldCodec<Quat> {  // Euler degrees [x, y, z] or a quaternion [x, y, z, w]
  static std::string Read(const nlohmann::json& j, Quat& q, ReadContext&) {
    float f[4];
    if (codec::IsArray(j) && codec::Size(j) == 3 && codec::ReadFloats(j, f, 3)) q = math::Euler(f[0], f[1], f[2]);
    else if (codec::IsArray(j) && codec::Size(j) == 4 && codec::ReadFloats(j, f, 4)) q = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    else return codec::Expected("Euler angles [x, y, z] or a quaternion [x, y, z, w]", j);
    return "";
  }
  static void Copy(Quat& d, const Quat& s, const CopyContext&) { d = s; }
};

template <>
struct FieldCodec<Color> {  // [r, g, b], [r, g, b, a] (0..1) or "#rrggbb[aa]"
  static std::string Read(const nlohmann::json& j, Color& c, ReadContext&);
  static void Copy(Color& d, const Color& s, const CopyContext&) { d = s; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Read(const nlohmann::json& j, E& v, ReadContext&) {
    const auto& names = EnumNames<E>::List();
    if (const std::string* s = codec::StringOf(j)) {
      for (auto& [n, val] : names)
        if (n == *s) {
          v = static_cast<E>(val);
          return "";
        }
      std::string all;
      for (auto& [n, val] : names) all += (all.empty() ? "" : ", ") + n;
      return "unknown value \"" + *s + "\" (one of: " + all + ")";
    }
    const codec::Number num = codec::NumberOf(j);
    if (num.IsInteger()) {
      // Only the numbers of named values: code indexes tables by enums.
      for (auto& [n, val] : names)
        if (num.i == val) {
          v = static_cast<E>(val);
          return "";
        }
      return "no value numbered " + codec::Dump(j);
    }
    return codec::Expected("a name", j);
  }
  static void Copy(E& d, const E& s, const CopyContext&) { d = s; }
};

// Object references: a path ("Root/Child", "./Child", "../Sibling") or null.
template <class T>
struct FieldCodec<Ref<T>> {
  static std::string Read(const nlohmann::json& j, Ref<T>& r, ReadContext& ctx) {
    if (codec::IsNull(j)) {
      r.reset();
      return "";
    }
    const std::string* path = codec::StringOf(j);
    if (!path) return codec::Expected("an object path", j);
    if (path->empty()) return "";
    Ref<T>* slot = &r;
    ctx.DeferRef(*path, [slot](GameObject* target) -> std::string {
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = target;
      } else if constexpr (std::is_same_v<T, Transform>) {
        *slot = target->transform();
      } else {
        T* c = target->GetComponent<T>();
        if (!c) return "object '" + target->name + "' has no " + T::StaticType().name;
        *slot = c;
      }
      return "";
    });
    return "";
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, const CopyContext& ctx) {
    T* p = s.get();
    d = p ? static_cast<T*>(ctx.Map(p)) : nullptr;
  }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static std::string Read(const nlohmann::json& j, std::shared_ptr<T>& v, ReadContext&) {
    std::shared_ptr<Asset> a;
    std::string err = codec::ReadAsset(j, typeid(T), a);
    if (err.empty()) v = std::static_pointer_cast<T>(a);
    return err;
  }
  static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const CopyContext&) { d = s; }
};

template <>
struct FieldCodec<AssetReference> {
  static std::string Read(const nlohmann::json& j, AssetReference& v, ReadContext&);
  static void Copy(AssetReference& d, const AssetReference& s, const CopyContext&) { d = s; }
};

template <>
struct FieldCodec<Event> {
  static std::string Read(const nlohmann::json& j, Event& e, ReadContext& ctx) {
    return codec::ReadEvent(j, e.bindings, ctx);
  }
  static void Copy(Event& d, const Event& s, const CopyContext& ctx) { codec::CopyEvent(d.bindings, s.bindings, ctx); }
};
template <class A>
struct FieldCodec<EventOf<A>> {
  static std::string Read(const nlohmann::json& j, EventOf<A>& e, ReadContext& ctx) {
    return codec::ReadEvent(j, e.bindings, ctx);
  }
  static void Copy(EventOf<A>& d, const EventOf<A>& s, const CopyContext& ctx) {
    codec::CopyEvent(d.bindings, s.bindings, ctx);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string Read(const nlohmann::json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!codec::IsArray(j)) return codec::Expected("an array", j);
    const size_t size = codec::Size(j);
    v.clear();
    v.resize(size);  // sized first: deferred references keep their addresses
    for (size_t i = 0; i < size; ++i) {
      std::string err = FieldCodec<T>::Read(codec::At(j, i), v[i], ctx);
      if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
    }
    return "";
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, const CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(d[i], s[i], ctx);
  }
};

}  // namespace sky
