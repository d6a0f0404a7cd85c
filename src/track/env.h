// Picks one of several skies with its weather at random when the scene
// starts (element i of `SkyBoxes` goes with element i of `WeatherObjects`).
// It overrides the sky, so levels do not place it where the player has chosen
// an environment in the menu; it serves scenes with no such choice.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"

namespace sky {
class Material;
class AudioSource;
class AudioClip;
}  // namespace sky

class env : public sky::Component {
  SKY_COMPONENT(env, sky::Component)
 public:
  std::vector<std::shared_ptr<sky::Material>> SkyBoxes;
  std::vector<sky::Ref<sky::GameObject>> WeatherObjects;
  std::vector<sky::Ref<sky::GameObject>> Lights;
  std::vector<sky::Ref<sky::GameObject>> Sounds;
  sky::Ref<sky::AudioSource> abc;
  std::vector<std::shared_ptr<sky::AudioClip>> my;

  void Start() override;
};
