/*
 * Turns a pointer position into a stick value no longer than 1 and publishes it through Set, which
 * writes value_, the axes and the handle together. holder_ is the pointer that owns the stick, or
 * INT32_MIN for none: a press claims it, other pointers are ignored, and release or disabling
 * frees it.
 */
#include "platform/ui/joystick.h"

#include "platform/core/codecs.h"
#include "platform/input/input.h"

namespace sky {

SKY_REGISTER(Joystick) {
  t.Field("horizontalAxis", &Joystick::horizontalAxis);
  t.Field("verticalAxis", &Joystick::verticalAxis);
  t.Field("handle", &Joystick::handle);
  t.Field("handleRange", &Joystick::handleRange);
  t.Field("deadZone", &Joystick::deadZone);
}

void Joystick::Set(Vec2 v) {
  value_ = v;
  if (!horizontalAxis.empty()) Input::SetVirtualAxis(horizontalAxis, v.x);
  if (!verticalAxis.empty()) Input::SetVirtualAxis(verticalAxis, v.y);
  if (RectTransform* h = handle.get()) {
    RectTransform* self = GetComponent<RectTransform>();
    Vec2 half = self ? self->size() * 0.5f : Vec2(0.0f);
    h->anchoredPosition = v * half * handleRange;
  }
}

void Joystick::FromPointer(Vec2 p) {
  RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  Rect r = self->screenRect();
  if (r.width <= 0 || r.height <= 0) return;
  Vec2 v = (p - r.center()) / (r.size() * 0.5f);
  float len = glm::length(v);
  // Shortens to the unit circle, so a far diagonal drag gives about 0.71 on both axes.
  if (len > 1) v /= len;
  if (len < deadZone) v = Vec2(0.0f);
  Set(v);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
  if (holder_ != INT32_MIN) return;  // a second finger does not take over
  holder_ = e.pointerId;
  FromPointer(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (e.pointerId == holder_) FromPointer(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId != holder_) return;
  holder_ = INT32_MIN;
  Set(Vec2(0.0f));
}

void Joystick::OnDisable() {
  // An idle stick writes nothing here, leaving axes that something else may be setting alone.
  if (holder_ != INT32_MIN || value_ != Vec2(0.0f)) {
    holder_ = INT32_MIN;
    Set(Vec2(0.0f));
  }
}

}  // namespace sky
