// Lets an object of a template leave its parent before its first frame,
// keeping its world pose. The vehicles' revive marker uses it: it is written
// only at revive volumes and must stay there while the car drives on.
#pragma once

#include "platform/core/component.h"

class DetachFromParent : public sky::Component {
  SKY_COMPONENT(DetachFromParent, sky::Component)
 public:
  void Start() override;
};
