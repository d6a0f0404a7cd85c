// Keyframed curves: one to four values over time, for animation clips and for
// components that map a time to a value (a fade's alpha over one second).
//
// In content a curve is an array of keys, sorted or not:
//   [{"time": 0, "value": 0}, {"time": 1, "value": 1, "tangent": "linear"}]
// "value" is a number, or an array of as many numbers as the curve has values.
// "tangent" is "smooth" (the default: the slope follows the neighbours, flat at
// the first and last key) or "linear" (straight lines to the neighbouring keys).
// Outside its keys a curve holds its first or last value.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/reflection.h"

namespace sky {

enum class TangentMode { Smooth, Linear };

struct Keyframe {
  float time = 0;  // seconds
  float value[4] = {0, 0, 0, 0};
  TangentMode tangent = TangentMode::Smooth;
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;  // by time
  int dims = 1;                // values per key (1..4)

  // The first value at time t.
  float Evaluate(float t) const;
  // All `dims` values at time t.
  void Evaluate(float t, float* out) const;
  float endTime() const { return keys.empty() ? 0.0f : keys.back().time; }

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // Reads the keys; "" or a message naming the key at fault.
  static std::string Read(const nlohmann::json& j, int dims, AnimationCurve& out);

 private:
  float Slope(size_t i, int d, bool outgoing) const;
};

template <>
struct FieldCodec<AnimationCurve> {
  static std::string Read(const nlohmann::json& j, AnimationCurve& c, ReadContext&) {
    return AnimationCurve::Read(j, 1, c);
  }
  static void Copy(AnimationCurve& d, const AnimationCurve& s, const CopyContext&) { d = s; }
};

}  // namespace sky
