/*
 * Turns an element's chain of parents into rectangles and frames. Compute climbs to the outermost
 * Canvas, then walks back down calling Place once per level, feeding each local rectangle and
 * frame into the next. Nothing is cached, so a query sees field changes made just before it.
 */
#include "platform/ui/rect_transform.h"

#include <vector>

#include "platform/core/codecs.h"
#include "platform/ui/canvas.h"

namespace sky {

SKY_REGISTER(RectTransform) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

UILayout RectTransform::Place(const GameObject* g, const Rect& parentRect, const UIFrame& parentFrame) {
  UILayout out;
  out.parentFrame = parentFrame;
  const RectTransform* rt = g->GetComponent<RectTransform>();
  if (!rt) {  // fills the parent
    out.local = parentRect;
    out.frame = parentFrame;
    out.screen = parentFrame.Apply(parentRect);
    return out;
  }
  // With a parent 200 wide at x 0 and the default fields, both anchors land on 100, the size is
  // 100 and the rectangle spans 50 to 150.
  Vec2 a0 = parentRect.min() + rt->anchorMin * parentRect.size();
  Vec2 a1 = parentRect.min() + rt->anchorMax * parentRect.size();
  Vec2 size = (a1 - a0) + rt->sizeDelta;
  Vec2 pivotPoint = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition;
  Vec2 lo = pivotPoint - size * rt->pivot;
  out.local = Rect::MinMax(lo, lo + size);
  // Scale about the pivot: local p -> pivot + s (p - pivot), then the parent's frame.
  Vec3 s3 = g->transform()->localScale();
  Vec2 s(s3.x, s3.y);
  out.frame.scale = parentFrame.scale * s;
  // Chosen so that the pivot stays put: with scale 2, pivot at 100 and an identity parent frame,
  // the offset is -100, so 100 maps to 100 and 50 maps to 0.
  out.frame.offset = parentFrame.offset + parentFrame.scale * (pivotPoint - s * pivotPoint);
  out.screen = out.frame.Apply(out.local);
  return out;
}

bool RectTransform::Compute(const GameObject* g, UILayout& out) {
  // The chain from the root canvas down to g.
  std::vector<const GameObject*> chain;
  const Canvas* root = nullptr;
  size_t rootIndex = 0;
  // The climb doesn't stop at the first Canvas: the outermost one wins, and nested ones are placed
  // like ordinary elements.
  for (const GameObject* p = g; p; p = p->parent()) {
    chain.push_back(p);
    if (const Canvas* c = p->GetComponent<Canvas>()) {
      root = c;
      rootIndex = chain.size() - 1;
    }
  }
  if (!root) return false;
  UIFrame frame;
  float k = root->pixelScale();
  frame.scale = Vec2(k);
  Rect rect = root->rect();
  out.local = rect;
  out.frame = out.parentFrame = frame;
  out.screen = frame.Apply(rect);
  // Starts at the root's child; when g is the root itself, the values set above are the answer.
  for (size_t i = rootIndex; i-- > 0;) {
    out = Place(chain[i], rect, frame);
    rect = out.local;
    frame = out.frame;
  }
  return true;
}

Rect RectTransform::screenRect() const {
  UILayout l;
  return Compute(gameObject(), l) ? l.screen : Rect{};
}

Vec2 RectTransform::size() const {
  UILayout l;
  if (Compute(gameObject(), l)) return l.local.size();
  return sizeDelta;
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (GameObject* p = gameObject(); p; p = p->parent())
    if (Canvas* c = p->GetComponent<Canvas>()) found = c;
  return found;
}

}  // namespace sky
