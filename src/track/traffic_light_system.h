// Three lamps of which one is lit: 0 or less green, 1 yellow, 2 or more red.
#pragma once

#include "platform/core/component.h"

class TrafficLightSystem : public sky::Component {
  SKY_COMPONENT(TrafficLightSystem, sky::Component)
 public:
  sky::Ref<sky::GameObject> RedLight, YelllowLight, GreenLight;

  void SetTrafficColor(int index);
};
