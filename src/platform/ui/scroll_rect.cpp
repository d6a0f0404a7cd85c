/*
 * Scrolls by writing the content's anchoredPosition, measuring edges in screen pixels and dividing
 * by the parent frame's scale to get canvas units. Drags set the position from their starting
 * point, while the wheel and the glide in Update go through MoveBy; these paths end in
 * ClampContent, which works through the normalized position. They share velocity_: a drag measures
 * it, the wheel adds to it, and Update spends it once dragging_ is false.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/time.h"

namespace sky {

SKY_REGISTER(ScrollRect) {
  RegisterEnum<ScrollMovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  t.Field("content", &ScrollRect::content);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
  t.Field("inertia", &ScrollRect::inertia);
  t.Field("decelerationRate", &ScrollRect::decelerationRate);
  t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

Rect ScrollRect::ViewRect() const {
  if (viewport) return viewport->screenRect();
  if (auto* rt = GetComponent<RectTransform>()) return rt->screenRect();
  return {};
}

// The share of the hidden length lying before the view's min edge: content 300 wide starting 50
// left of a 100 wide view gives 50 / 200 = 0.25. The result is not clamped, which lets
// ClampContent see an overshoot. An axis with nothing hidden reads 0, avoiding a division by zero.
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
    // A screen distance becomes parent units here: 40 pixels at scale 2 move the content by 20.
    if (l.parentFrame.scale[i] != 0) ct->anchoredPosition[i] += px / l.parentFrame.scale[i];
  }
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  velocity_ = Vec2(0.0f);
  dragging_ = true;
  if (content) startContent_ = lastContent_ = content->anchoredPosition;
  startPointer_ = e.pressPosition;  // the content sticks to the finger from where it went down
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* ct = content.get();
  if (!ct) return;
  UILayout l;
  if (!RectTransform::Compute(ct->gameObject(), l)) return;
  Vec2 d = e.position - startPointer_;
  bool on[2] = {horizontal, vertical};
  // Computed from the drag's start rather than added up per event, so after pushing past an edge
  // the content moves again only once the pointer has come back that far.
  for (int i = 0; i < 2; ++i)
    if (on[i] && l.parentFrame.scale[i] != 0) ct->anchoredPosition[i] = startContent_[i] + d[i] / l.parentFrame.scale[i];
  ClampContent();
  // The glide a release leaves: the drag's recent speed, smoothed over frames.
  float dt = Time::unscaledDeltaTime();
  if (dt > 0) {
    Vec2 v = (ct->anchoredPosition - lastContent_) / dt;
    // Each sample counts for half: from rest, two samples of 400 give 200, then 300. They are
    // taken after clamping, so content held at an edge reads as not moving.
    velocity_ = glm::mix(velocity_, v, 0.5f);
  }
  lastContent_ = ct->anchoredPosition;
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
  dragging_ = false;
  if (!inertia) velocity_ = Vec2(0.0f);
}

void ScrollRect::ClampContent() {
  RectTransform* ct = content.get();
  if (!ct) return;
  if (movementType != ScrollMovementType::Unrestricted) {
    Vec2 n = normalizedPosition();
    Rect c = ct->screenRect(), v = ViewRect();
    // A content smaller than the view sits at its start; a bigger one stays within [0, 1].
    for (int i = 0; i < 2; ++i)
      if (c.size()[i] <= v.size()[i]) n[i] = 0;
    SetNormalizedPosition(glm::clamp(n, Vec2(0.0f), Vec2(1.0f)));
  }
}

// Compares the distance asked for with the distance left after clamping: asked for 10 but moved 3,
// the axis loses its speed. An axis that is off doesn't move, so it loses its speed too.
void ScrollRect::MoveBy(Vec2 d) {
  RectTransform* ct = content.get();
  if (!ct) return;
  Vec2 before = ct->anchoredPosition;
  if (horizontal) ct->anchoredPosition.x += d.x;
  if (vertical) ct->anchoredPosition.y += d.y;
  ClampContent();
  // Against an edge the glide stops on that axis instead of pushing on.
  for (int i = 0; i < 2; ++i)
    if (std::fabs((ct->anchoredPosition - before)[i]) < std::fabs(d[i]) * 0.5f) velocity_[i] = 0;
}

void ScrollRect::OnScroll(float notches) {
  if (notches == 0 || !content) return;
  // Wheel up shows the start: the content moves down (vertical) or right
  // (a sideways list).
  Vec2 push(0.0f);
  if (vertical) push.y = -notches * scrollSensitivity;
  else if (horizontal) push.x = notches * scrollSensitivity;
  // At the default sensitivity a notch adds 960 units per second, and quick notches add up.
  // Without inertia Update runs no glide, so the content jumps 60 units at once.
  if (inertia) {
    velocity_ += push * 4.0f;
  } else {
    MoveBy(push * 0.25f);
  }
}

void ScrollRect::Update() {
  if (dragging_ || !inertia || !content) return;
  float dt = Time::unscaledDeltaTime();
  // The decay alone would never reach zero, so a glide slower than one unit per second ends here.
  if (dt <= 0 || glm::length(velocity_) < 1.0f) {
    velocity_ = Vec2(0.0f);
    return;
  }
  MoveBy(velocity_ * dt);
  // Raising the rate to dt makes the slowdown independent of the frame rate: two half-second steps
  // at 0.135 keep about 0.37 each, 0.135 together.
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
}

}  // namespace sky
