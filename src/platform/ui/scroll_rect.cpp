#include "platform/ui/scroll_rect.h"

#include <algorithm>

namespace sky {

SKY_REGISTER(ScrollRect) {
  RegisterEnum<ScrollMovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  t.Field("content", &ScrollRect::content);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
}

Rect ScrollRect::ViewRect() const {
  if (viewport) return viewport->screenRect();
  if (auto* rt = GetComponent<RectTransform>()) return rt->screenRect();
  return {};
}

Vec2 ScrollRect::normalizedPosition() const {
  if (!content) return {0, 0};
  Rect c = content->screenRect(), v = ViewRect();
  Vec2 hidden = c.size() - v.size();
  Vec2 n(0.0f);
  for (int i = 0; i < 2; ++i)
    if (hidden[i] > 0) n[i] = (v.min()[i] - c.min()[i]) / hidden[i];
  return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* ct = content.get();
  if (!ct) return;
  UILayout l;
  if (!RectTransform::Compute(ct->gameObject(), l)) return;
  Rect c = l.screen, v = ViewRect();
  Vec2 hidden = glm::max(c.size() - v.size(), Vec2(0.0f));
  bool on[2] = {horizontal, vertical};
  for (int i = 0; i < 2; ++i) {
    if (!on[i]) continue;
    float want = v.min()[i] - math::Clamp01(p[i]) * hidden[i];  // where the content's min edge goes
    float px = want - c.min()[i];
    if (l.parentFrame.scale[i] != 0) ct->anchoredPosition[i] += px / l.parentFrame.scale[i];
  }
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  if (content) startContent_ = content->anchoredPosition;
  startPointer_ = e.pressPosition;  // the content sticks to the finger from where it went down
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* ct = content.get();
  if (!ct) return;
  UILayout l;
  if (!RectTransform::Compute(ct->gameObject(), l)) return;
  Vec2 d = e.position - startPointer_;
  bool on[2] = {horizontal, vertical};
  for (int i = 0; i < 2; ++i)
    if (on[i] && l.parentFrame.scale[i] != 0) ct->anchoredPosition[i] = startContent_[i] + d[i] / l.parentFrame.scale[i];
  if (movementType != ScrollMovementType::Unrestricted) {
    Vec2 n = normalizedPosition();
    Rect c = ct->screenRect(), v = ViewRect();
    // A content smaller than the view sits at its start; a bigger one stays within [0, 1].
    for (int i = 0; i < 2; ++i)
      if (c.size()[i] <= v.size()[i]) n[i] = 0;
    SetNormalizedPosition(glm::clamp(n, Vec2(0.0f), Vec2(1.0f)));
  }
}

}  // namespace sky
