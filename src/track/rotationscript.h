// Turns scenery by what its object is called: blades, fans, rotors, tyres,
// gates... (the table in rotationscript.cpp). A name may match several rows;
// each that matches applies.
#pragma once

#include "platform/core/component.h"

class rotationscript : public sky::Component {
  SKY_COMPONENT(rotationscript, sky::Component)
 public:
  void Update() override;
};
