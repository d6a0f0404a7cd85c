// A full-screen flash: fades an image in over 0.5 s and out again. Whether a
// flash is showing is carried into the next scene by GlobalScript::FadinStatus.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Image;
}

class FadInFadOut : public sky::Component {
  SKY_COMPONENT(FadInFadOut, sky::Component)
 public:
  static inline sky::Ref<FadInFadOut> instance;  // set when it starts

  sky::Ref<sky::Image> img;

  void Start() override;
  void fadIn();
  void fadOut();
  void FadInButton();  // fade in, and out again after 0.8 s
  void fadoutTimer();  // fade out now
};
