// A slider: a value between minValue and maxValue, shown by a fill rect
// (stretched from the start to the value) and a handle rect (placed at the
// value). Pressing or dragging on it sets the value from the pointer's place
// along the fill rect's parent (the track).
#pragma once

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace sky {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public UIRefresher {
  SKY_COMPONENT(Slider, Selectable)
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  EventOf<float> onValueChanged;

  // Clamps (and rounds with wholeNumbers); onValueChanged fires on a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

  void Refresh() override;
  bool handlesDrag() const override { return true; }
  bool dragsWithoutThreshold() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  float Clamp(float v) const;
  void SetFromPointer(Vec2 p);
};

}  // namespace sky
