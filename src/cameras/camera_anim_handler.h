// The three start cameras that the countdown cuts between (back, front, left).
#pragma once

#include "platform/core/component.h"

class CameraAnimHandler : public sky::Component {
  SKY_COMPONENT(CameraAnimHandler, sky::Component)
 public:
  static inline sky::Ref<CameraAnimHandler> instance;  // set when it starts

  sky::Ref<sky::GameObject> backCam;
  sky::Ref<sky::GameObject> frontCam;
  sky::Ref<sky::GameObject> leftCam;

  void Start() override;
  void BackCamHndler();   // back on
  void FrotnCamHndler();  // back off, front on
  void LeftCamHndler();   // front off, left on
};
