/*
 * Turns a time into a colour from two independent key lists, and fills those lists from JSON.
 * Evaluation takes the first key at or after the time, so both lists must be in ascending time
 * order. Reading sorts before handing over its result, while code that fills the lists directly
 * has to call Sort itself.
 */
#include "platform/core/gradient.h"

#include <nlohmann/json.hpp>

#include "platform/core/codecs.h"

#include <algorithm>

namespace sky {

Color Gradient::Evaluate(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  Color c = Color::White();
  if (!colorKeys.empty()) {
    if (t <= colorKeys.front().time) {
      c = colorKeys.front().color;
    } else if (t >= colorKeys.back().time) {
      c = colorKeys.back().color;
    } else {
      for (size_t i = 1; i < colorKeys.size(); ++i) {
        const ColorKey& a = colorKeys[i - 1];
        const ColorKey& b = colorKeys[i];
        // The key before the chosen one lies below t. With keys at 0.2 and 0.6, t = 0.3 gives f =
        // 0.1 / 0.4 = 0.25.
        if (t > b.time) continue;
        float span = b.time - a.time;
        float f = span > 0 ? (t - a.time) / span : 1.0f;
        c = Color(a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
                  a.color.b + (b.color.b - a.color.b) * f, 1);
        break;
      }
    }
  }
  float alpha = 1;
  if (!alphaKeys.empty()) {
    if (t <= alphaKeys.front().time) {
      alpha = alphaKeys.front().alpha;
    } else if (t >= alphaKeys.back().time) {
      alpha = alphaKeys.back().alpha;
    } else {
      for (size_t i = 1; i < alphaKeys.size(); ++i) {
        const AlphaKey& a = alphaKeys[i - 1];
        const AlphaKey& b = alphaKeys[i];
        if (t > b.time) continue;
        float span = b.time - a.time;
        float f = span > 0 ? (t - a.time) / span : 1.0f;
        alpha = a.alpha + (b.alpha - a.alpha) * f;
        break;
      }
    }
  }
  // Replaces the alpha of the chosen colour key, so transparency comes from alphaKeys alone.
  c.a = alpha;
  return c;
}

// Stable, because two keys at one time form a hard step and their written order picks its sides: t
// exactly there gives the first, anything just above blends from the second.
void Gradient::Sort() {
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

std::string FieldCodec<Gradient>::Read(const nlohmann::json& j, Gradient& g, ReadContext& ctx) {
  if (!j.is_object()) return codec::Expected("a gradient {\"colorKeys\": [...], \"alphaKeys\": [...]}", j);
  // Built apart from `g`, so an error part way through leaves the caller's gradient as it was.
  Gradient out;
  if (j.contains("colorKeys")) {
    const auto& keys = j["colorKeys"];
    if (!keys.is_array()) return codec::Expected("colorKeys: a list of [time, colour]", keys);
    for (const auto& k : keys) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number())
        return codec::Expected("a colour key [time, colour]", k);
      Gradient::ColorKey key;
      key.time = k[0].get<float>();
      std::string err = FieldCodec<Color>::Read(k[1], key.color, ctx);
      if (!err.empty()) return "colour key: " + err;
      out.colorKeys.push_back(key);
    }
  }
  if (j.contains("alphaKeys")) {
    const auto& keys = j["alphaKeys"];
    if (!keys.is_array()) return codec::Expected("alphaKeys: a list of [time, alpha]", keys);
    for (const auto& k : keys) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
        return codec::Expected("an alpha key [time, alpha]", k);
      out.alphaKeys.push_back({k[0].get<float>(), k[1].get<float>()});
    }
  }
  // Refusing unknown names keeps a misspelt list from passing as an absent one and reading as
  // white or opaque.
  for (const auto& [key, value] : j.items())
    if (key != "colorKeys" && key != "alphaKeys" && key != "comment") return "unknown gradient key \"" + key + "\"";
  out.Sort();
  g = std::move(out);
  return "";
}

}  // namespace sky
