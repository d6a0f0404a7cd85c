// A timed hop on a loading scene: 8 s after it starts, build index 1 loads.
#pragma once

#include "platform/core/component.h"

class LoadingScript : public sky::Component {
  SKY_COMPONENT(LoadingScript, sky::Component)
 public:
  static constexpr float kSeconds = 8;
  static constexpr int kTarget = 1;
  void Start() override;

 private:
  sky::Routine Hop();
};
