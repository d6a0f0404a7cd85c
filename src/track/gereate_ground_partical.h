// Drops a ground effect (dust, a splash) once: on the first frame its object
// is within 1 m above solid ground, a copy of `Particals` is made at the
// contact and this object switches itself off.
#pragma once

#include "platform/core/component.h"

class GereateGroundPartical : public sky::Component {
  SKY_COMPONENT(GereateGroundPartical, sky::Component)
 public:
  sky::Ref<sky::GameObject> Particals;

  void Update() override;
};
