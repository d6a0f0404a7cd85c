// A scroll view: drags move `content` inside `viewport` (its own rectangle
// when unset), along the axes that are on. The normalized position is 0..1
// per axis: x 0 shows the content's left end, 1 its right end; y 0 its
// bottom, 1 its top. With Clamped (and Elastic, which is treated as Clamped:
// no spring back) the content never leaves the viewport's edges.
//
// Inertia (when on): a drag let go while moving keeps gliding, slowing by
// `decelerationRate` (the fraction of speed left after one second); the mouse
// wheel over the view pushes the same glide (`scrollSensitivity` canvas units
// per notch, up scrolls towards the start), so a wheel flick coasts too. A
// horizontal-only view scrolls sideways with the wheel.
#pragma once

#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace sky {

enum class ScrollMovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public PointerHandler {
  SKY_COMPONENT(ScrollRect, Component)
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  ScrollMovementType movementType = ScrollMovementType::Clamped;
  bool inertia = false;  // off: the content stops when the finger does
  float decelerationRate = 0.135f;  // speed kept after 1 s of gliding (0..1)
  float scrollSensitivity = 240;    // canvas units of glide per wheel notch, per second

  // Canvas units per second the content moves at (x, y), while gliding.
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vec2(0.0f); }
  // The mouse wheel over the view: `notches` up positive.
  void OnScroll(float notches);
  void Update() override;

  Vec2 normalizedPosition() const;
  // Clamped to [0, 1] on each axis; an axis that is off keeps its place.
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

  bool handlesPress() const override { return false; }
  bool handlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

 private:
  Rect ViewRect() const;
  Vec2 startContent_{0.0f};
  Vec2 startPointer_{0.0f};
  Vec2 velocity_{0.0f};
  Vec2 lastContent_{0.0f};
  bool dragging_ = false;
  void ClampContent();
  void MoveBy(Vec2 canvasUnits);
};

}  // namespace sky
