// A line through points (laser beams, guides), drawn as a flat ribbon that
// turns to face the camera. Unlit.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace sky {

class LineRenderer : public Component {
  SKY_COMPONENT(LineRenderer, Component)
 public:
  std::vector<Vec3> points;
  float width = 0.1f;  // metres
  Color color = Color::White();
  bool useWorldSpace = true;  // false: points are in the object's space
  std::shared_ptr<Material> material;  // none: plain colour

  void SetPosition(int index, Vec3 p);
  int positionCount() const { return static_cast<int>(points.size()); }
  void SetPositionCount(int n) { points.resize(static_cast<size_t>(std::max(0, n))); }
  Vec3 WorldPoint(size_t i) const;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<LineRenderer*>& enabledLines();
};

}  // namespace sky
