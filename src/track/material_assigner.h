// Gives the UI image on its object a richer material on the top graphics
// level only.
#pragma once

#include <memory>

#include "platform/core/component.h"

namespace sky {
class Material;
}

class MaterialAssigner : public sky::Component {
  SKY_COMPONENT(MaterialAssigner, sky::Component)
 public:
  std::shared_ptr<sky::Material> matrial;

  void Awake() override;
};
