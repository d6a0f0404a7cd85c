// An on-screen joystick: a finger pressed on it and dragged away from its
// centre sets the named virtual axes (Input::GetAxis) to the offset over
// half its size, -1..1 (right and up positive), and moves `handle` with it.
// Letting go returns both axes to 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace sky {

class Joystick : public Component, public PointerHandler {
  SKY_COMPONENT(Joystick, Component)
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  Ref<RectTransform> handle;
  float handleRange = 1;  // how far the handle travels, in half sizes
  float deadZone = 0;     // 0..1: offsets below it read 0

  Vec2 value() const { return value_; }

  bool handlesDrag() const override { return true; }
  bool dragsWithoutThreshold() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;

 private:
  void Set(Vec2 v);
  void FromPointer(Vec2 p);
  Vec2 value_{0.0f};
  int holder_ = INT32_MIN;  // the pointer steering it
};

}  // namespace sky
