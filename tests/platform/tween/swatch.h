// Small components the tween and animation tests animate and call.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/math/vec.h"

namespace sky::test {

// Something with a colour, like a UI image or a sprite, plus a float and a
// non-numeric field.
class Swatch : public Component {
  SKY_COMPONENT(Swatch, Component)
 public:
  Color color{0.2f, 0.4f, 0.6f, 1.0f};
  float intensity = 0;
  std::string label;
};

// Receives animation events by name and writes down what it heard.
class Listener : public Component {
  SKY_COMPONENT(Listener, Component)
 public:
  std::vector<std::string> heard;
  int counts = 0;
  void Ping(const std::string& what) { heard.push_back(what); }
  void Count() {
    ++counts;
    heard.push_back("count");
  }
  void Hide() { gameObject()->SetActive(false); }
};

}  // namespace sky::test
