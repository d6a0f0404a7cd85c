// A scroll view: drags move `content` inside `viewport` (its own rectangle
// when unset), along the axes that are on. The normalized position is 0..1
// per axis: x 0 shows the content's left end, 1 its right end; y 0 its
// bottom, 1 its top. With Clamped (and Elastic, which is treated as Clamped:
// no spring back) the content never leaves the viewport's edges. No inertia:
// the content stops when the finger does.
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

 private:
  Rect ViewRect() const;
  Vec2 startContent_{0.0f};
  Vec2 startPointer_{0.0f};
};

}  // namespace sky
