// How each kind of component field is read from content and copied on
// instantiate. Included by component.h; add a specialisation here for a new
// field kind.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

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
}  // namespace codec

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static std::string Read(const nlohmann::json& j, T& v, ReadContext&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (j.is_boolean()) v = j.get<bool>();
      else if (j.is_number_integer()) v = j.get<int>() != 0;
      else return codec::Expected("a boolean", j);
    } else if constexpr (std::is_integral_v<T>) {
      // Range first: a value that does not fit is refused, never wrapped.
      constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
      constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
      if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())) return "out of range";
        v = static_cast<T>(j.get<uint64_t>());
      } else if (j.is_number_integer()) {
        int64_t n = j.get<int64_t>();
        if (static_cast<double>(n) < lo || static_cast<double>(n) > hi) return "out of range";
        v = static_cast<T>(n);
      } else if (j.is_number_float()) {
        double d = j.get<double>();
        if (!(d >= lo && d <= hi)) return "out of range";
        if (d != static_cast<double>(static_cast<T>(d))) return codec::Expected("an integer", j);
        v = static_cast<T>(d);
      } else {
        return codec::Expected("an integer", j);
      }
    } else {
      if (!j.is_number()) return codec::Expected("a number", j);
      double d = j.get<double>();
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
    if (!j.is_string()) return codec::Expected("a string", j);
    v = j.get<std::string>();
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
    if (j.is_array() && j.size() == 3 && codec::ReadFloats(j, f, 3)) q = math::Euler(f[0], f[1], f[2]);
    else if (j.is_array() && j.size() == 4 && codec::ReadFloats(j, f, 4)) q = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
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
    if (j.is_string()) {
      for (auto& [n, val] : names)
        if (n == j.get<std::string>()) {
          v = static_cast<E>(val);
          return "";
        }
      std::string all;
      for (auto& [n, val] : names) all += (all.empty() ? "" : ", ") + n;
      return "unknown value \"" + j.get<std::string>() + "\" (one of: " + all + ")";
    }
    if (j.is_number_integer()) {
      // Only the numbers of named values: code indexes tables by enums.
      for (auto& [n, val] : names)
        if (j.get<int64_t>() == val) {
          v = static_cast<E>(val);
          return "";
        }
      return "no value numbered " + j.dump();
    }
    return codec::Expected("a name", j);
  }
  static void Copy(E& d, const E& s, const CopyContext&) { d = s; }
};

// Object references: a path ("Root/Child", "./Child", "../Sibling") or null.
template <class T>
struct FieldCodec<Ref<T>> {
  static std::string Read(const nlohmann::json& j, Ref<T>& r, ReadContext& ctx) {
    if (j.is_null()) {
      r.reset();
      return "";
    }
    if (!j.is_string()) return codec::Expected("an object path", j);
    if (j.get<std::string>().empty()) return "";
    Ref<T>* slot = &r;
    ctx.DeferRef(j.get<std::string>(), [slot](GameObject* target) -> std::string {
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
    if (!j.is_array()) return codec::Expected("an array", j);
    v.clear();
    v.resize(j.size());  // sized first: deferred references keep their addresses
    for (size_t i = 0; i < j.size(); ++i) {
      std::string err = FieldCodec<T>::Read(j[i], v[i], ctx);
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
