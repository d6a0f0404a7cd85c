/*
 * Keeps a value within its range and mirrors it into the anchors of the fill and handle. Pointer
 * input becomes a fraction of the track and ends in SetValue, which stores, refreshes and then
 * notifies. Refresh clamps again, because the public fields can be written directly.
 */
#include "platform/ui/slider.h"

#include "platform/core/codecs.h"

#include <algorithm>
#include <cmath>

namespace sky {

SKY_REGISTER(Slider) {
  RegisterEnum<SliderDirection>({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  t.Field("value", &Slider::value);
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("direction", &Slider::direction);
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("onValueChanged", &Slider::onValueChanged);
  t.Method("SetValue", &Slider::SetValue);
}

float Slider::Clamp(float v) const {
  // std::clamp would let NaN through, and it needs lo <= hi, so a reversed range is sorted first.
  if (!std::isfinite(v)) v = minValue;
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  v = Clamp(v);
  // The new value is stored before the event fires, so a listener that sets the same value again
  // stops here instead of recursing.
  if (v == value) return;
  value = v;
  Refresh();
  onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
  value = Clamp(v);
  Refresh();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also holds for a reversed range: from 10 to 0, a value of 7.5 gives 0.25.
  return math::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::Refresh() {
  value = Clamp(value);
  float n = normalizedValue();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = horizontal ? 0 : 1;
  // Only the sliding axis is written; the other keeps its anchors. At n = 0.25 a reversed fill
  // spans 0.75 to 1 and the handle sits at 0.75.
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin[axis] = reversed ? 1 - n : 0;
    f->anchorMax[axis] = reversed ? 1 : n;
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin[axis] = h->anchorMax[axis] = reversed ? 1 - n : n;
  }
}

// Measures along the parent of the fill, else of the handle, else the slider itself, since the
// anchors Refresh writes are fractions of that parent. On a track at x 100, 200 wide, a pointer at
// 150 gives 0.25, or 0.75 for RightToLeft.
void Slider::SetFromPointer(Vec2 p) {
  RectTransform* track = nullptr;
  if (fillRect && fillRect->gameObject()->parent()) track = fillRect->gameObject()->parent()->GetComponent<RectTransform>();
  if (!track && handleRect && handleRect->gameObject()->parent())
    track = handleRect->gameObject()->parent()->GetComponent<RectTransform>();
  if (!track) track = GetComponent<RectTransform>();
  if (!track) return;
  Rect r = track->screenRect();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  float len = horizontal ? r.width : r.height;
  if (len <= 0) return;
  float n = horizontal ? (p.x - r.x) / len : (p.y - r.y) / len;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
  SetNormalizedValue(math::Clamp01(n));
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // Runs even when not interactable, so that presses and releases stay paired.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace sky
