// Rectangle layout for UI objects.
//
// Every object under a Canvas places itself with a RectTransform, relative to
// its parent's rectangle:
//   - anchorMin / anchorMax: fractions of the parent's rectangle (0,0 is its
//     bottom-left corner, 1,1 its top-right). Equal anchors pin a point; apart
//     they stretch the rectangle with the parent.
//   - pivot: the point of the rectangle (fractions of its own size) that
//     anchoredPosition places, and about which it scales.
//   - anchoredPosition: the pivot's offset from the anchor point (canvas units).
//   - sizeDelta: the size added to the anchors' span (with equal anchors: the size).
// Units are canvas units: the Canvas scales them to screen pixels. Screen
// space is the same as Input's: pixels, origin bottom-left, y up.
//
// The object's Transform takes no part in the layout, except its local scale
// (x, y), which scales the rectangle and its children about the pivot, so
// pulsing and pop-up animations work on any UI element. Rotation is ignored.
// An object inside a canvas with no RectTransform fills its parent.
#pragma once

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace sky {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  static Rect MinMax(Vec2 a, Vec2 b) {
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  Rect Intersect(const Rect& o) const {
    Vec2 lo = glm::max(min(), o.min()), hi = glm::min(max(), o.max());
    return MinMax(lo, glm::max(lo, hi));
  }
  bool operator==(const Rect&) const = default;
};

// Maps layout units to screen pixels: screen = offset + scale × local.
struct UIFrame {
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  Vec2 Apply(Vec2 p) const { return offset + scale * p; }
  Rect Apply(const Rect& r) const { return Rect::MinMax(Apply(r.min()), Apply(r.max())); }
};

// Where a UI element ends up: its rectangle in its parent's units, the frame
// that maps its own (and its children's) units to the screen, and the result.
struct UILayout {
  Rect local;         // in the parent's units, before the element's own scale
  UIFrame frame;      // the element's units to pixels (includes its scale)
  UIFrame parentFrame;
  Rect screen;        // pixels
};

class RectTransform : public Component {
  SKY_COMPONENT(RectTransform, Component)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};  // canvas units
  Vec2 sizeDelta{100.0f, 100.0f};  // canvas units

  void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; }
  void SetSizeDelta(Vec2 s) { sizeDelta = s; }
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // The rectangle on screen in pixels; empty when the object is under no canvas.
  Rect screenRect() const;
  // The size in canvas units (the anchors' span plus sizeDelta).
  Vec2 size() const;
  // The root canvas this element is laid out in (null when none).
  Canvas* canvas() const;

  // The layout of any object under a canvas (with or without a
  // RectTransform); false when it is under none.
  static bool Compute(const GameObject* g, UILayout& out);
  // One step: `g`'s layout inside a parent laid out as `parent`.
  static UILayout Place(const GameObject* g, const Rect& parentRect, const UIFrame& parentFrame);
};

}  // namespace sky
