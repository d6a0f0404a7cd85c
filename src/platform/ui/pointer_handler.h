// What the UI service tells the components that take pointers (buttons,
// event triggers, sliders, toggles, scroll views, input fields, joysticks).
//
// Per pointer, on its own: a press goes to the nearest object, from the
// topmost graphic hit upwards, that has a press handler; its release goes to
// the same object wherever the pointer is let go; a click follows the release
// only when the pointer is let go over that same object. A drag goes to the
// nearest drag handler once the pointer has moved kDragThreshold pixels (at
// once for handlers that drag without a threshold); when it is another object
// than the pressed one, the pressed one is released and gets no click.
#pragma once

#include "platform/math/math.h"

namespace sky {

class GameObject;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0.0f};       // screen pixels, y up
  Vec2 pressPosition{0.0f};
  Vec2 delta{0.0f};          // since the last event of this pointer
};

class PointerHandler {
 public:
  static constexpr float kDragThreshold = 10;  // pixels

  virtual ~PointerHandler() = default;
  virtual bool handlesPress() const { return true; }
  virtual bool handlesDrag() const { return false; }
  virtual bool dragsWithoutThreshold() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

// Components that keep their visuals in step with their values (a slider's
// fill, a toggle's check mark): the UI service calls Refresh on each one it
// lays out, before their children.
class UIRefresher {
 public:
  virtual ~UIRefresher() = default;
  virtual void Refresh() = 0;
};

}  // namespace sky
