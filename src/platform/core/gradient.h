// A colour gradient: colour keys and alpha keys along 0..1, blended linearly
// between neighbouring keys and held flat before the first and after the last.
//
// Content:
//   {"colorKeys": [[0, "#ff0000"], [1, [0, 0, 1]]],   [time, colour]
//    "alphaKeys": [[0, 1], [1, 0.5]]}                 [time, alpha]
// Either list may be left out: no colour keys read as white, no alpha keys as
// opaque. Keys are sorted by time when read.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/math/vec.h"

namespace sky {

struct Gradient {
  struct ColorKey {
    float time = 0;
    Color color = Color::White();
  };
  struct AlphaKey {
    float time = 0;
    float alpha = 1;
  };
  std::vector<ColorKey> colorKeys;
  std::vector<AlphaKey> alphaKeys;

  // The colour at `t` (clamped to 0..1).
  Color Evaluate(float t) const;
  void Sort();
};

template <>
struct FieldCodec<Gradient> {
  static std::string Read(const nlohmann::json& j, Gradient& g, ReadContext&);
  static void Copy(Gradient& d, const Gradient& s, const CopyContext&) { d = s; }
};

}  // namespace sky
