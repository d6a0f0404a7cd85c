/*
 * Evaluates curves of up to four numbers per key and reads them from JSON. Read checks the keys
 * and sorts them by time, an order Evaluate relies on for its binary search. Evaluate holds the
 * first and last values outside the keys and blends between two neighbours inside, taking the
 * slope at each from Slope.
 */
#include "platform/tween/animation_curve.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/codecs.h"

namespace sky {

// Gives the change per second at key i. A linear key uses the segment on the side asked for, so
// incoming needs a key before it and outgoing one after; Evaluate asks only for the sides facing
// each other. A smooth key uses both neighbours: for times 0, 1, 3 and values 0, 2, 6 the middle
// slope is 6 / 3 = 2.
float AnimationCurve::Slope(size_t i, int d, bool outgoing) const {
  const Keyframe& k = keys[i];
  if (k.tangent == TangentMode::Linear) {
    size_t a = outgoing ? i : i - 1, b = outgoing ? i + 1 : i;
    float dt = keys[b].time - keys[a].time;
    return dt > 0 ? (keys[b].value[d] - keys[a].value[d]) / dt : 0.0f;
  }
  // Smooth: flat at the ends, so a curve eases in and out of its first and last key.
  if (i == 0 || i + 1 >= keys.size()) return 0.0f;
  float dt = keys[i + 1].time - keys[i - 1].time;
  return dt > 0 ? (keys[i + 1].value[d] - keys[i - 1].value[d]) / dt : 0.0f;
}

void AnimationCurve::Evaluate(float t, float* out) const {
  if (keys.empty()) {
    for (int d = 0; d < dims; ++d) out[d] = 0;
    return;
  }
  if (t <= keys.front().time || keys.size() == 1) {
    for (int d = 0; d < dims; ++d) out[d] = keys.front().value[d];
    return;
  }
  if (t >= keys.back().time) {
    for (int d = 0; d < dims; ++d) out[d] = keys.back().value[d];
    return;
  }
  // Finds the first key later than t. The tests above leave t strictly between the ends, so i1 is
  // at least 1 and within range. Of two keys at the same inner time, the later one counts from
  // that moment, which makes a jump.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  size_t i1 = static_cast<size_t>(it - keys.begin());
  size_t i0 = i1 - 1;
  const Keyframe& a = keys[i0];
  const Keyframe& b = keys[i1];
  float h = b.time - a.time;
  if (h <= 0) {
    for (int d = 0; d < dims; ++d) out[d] = b.value[d];
    return;
  }
  // Cubic Hermite between the two keys; with linear slopes on both sides it is a straight line.
  float s = (t - a.time) / h;
  // The slopes are per second while s runs from 0 to 1, hence the factor h below. Two smooth keys,
  // 0 at time 0 and 10 at time 2, give 1.5625 at 0.5, where a straight line gives 2.5.
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  for (int d = 0; d < dims; ++d) {
    float m0 = Slope(i0, d, true), m1 = Slope(i1, d, false);
    out[d] = h00 * a.value[d] + h10 * h * m0 + h01 * b.value[d] + h11 * h * m1;
  }
}

float AnimationCurve::Evaluate(float t) const {
  float v[4];
  Evaluate(t, v);
  return v[0];
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  Keyframe a, b;
  a.time = t0;
  a.value[0] = v0;
  a.tangent = TangentMode::Linear;
  b.time = t1;
  b.value[0] = v1;
  b.tangent = TangentMode::Linear;
  // Keys are stored as given, without sorting, so t0 must not be later than t1.
  c.keys = {a, b};
  return c;
}

std::string AnimationCurve::Read(const nlohmann::json& j, int dims, AnimationCurve& out) {
  const nlohmann::json& arr = j.is_object() && j.contains("keys") ? j["keys"] : j;
  if (!arr.is_array()) return codec::Expected("an array of keys {\"time\", \"value\"}", arr);
  // Keys gather in a local curve that is moved out only at the end, so a fault returns its message
  // and leaves `out` untouched.
  AnimationCurve c;
  c.dims = std::clamp(dims, 1, 4);
  for (size_t i = 0; i < arr.size(); ++i) {
    const auto& k = arr[i];
    std::string at = "key [" + std::to_string(i) + "]: ";
    if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("value"))
      return at + "a key needs \"time\" (seconds) and \"value\"";
    Keyframe key;
    key.time = k["time"].get<float>();
    const auto& v = k["value"];
    if (c.dims == 1 && v.is_number()) {
      key.value[0] = v.get<float>();
    } else if (!v.is_array() || v.size() != static_cast<size_t>(c.dims) ||
               !codec::ReadFloats(v, key.value, static_cast<size_t>(c.dims))) {
      return at + "value: expected " +
             (c.dims == 1 ? std::string("a number") : std::to_string(c.dims) + " numbers") + ", found " +
             v.dump();
    }
    if (k.contains("tangent")) {
      // A tangent that is not a string becomes empty text and so ends in the error below.
      std::string t = k["tangent"].is_string() ? k["tangent"].get<std::string>() : "";
      if (t == "smooth") key.tangent = TangentMode::Smooth;
      else if (t == "linear") key.tangent = TangentMode::Linear;
      else return at + "tangent: expected \"smooth\" or \"linear\", found " + k["tangent"].dump();
    }
    c.keys.push_back(key);
  }
  std::stable_sort(c.keys.begin(), c.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  out = std::move(c);
  return "";
}

}  // namespace sky
