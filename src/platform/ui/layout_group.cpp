/*
 * Places the children in one pass, in child order. Rows and columns advance a running x or y,
 * while a grid works out each cell from the child's index; the farthest right and bottom edges
 * found on the way give the fitted size.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"

namespace sky {

SKY_REGISTER(LayoutGroup) {
  RegisterEnum<LayoutDirection>({{"Row", 0}, {"Column", 1}, {"Grid", 2}});
  RegisterEnum<GridConstraint>({{"Columns", 0}, {"Rows", 1}});
  t.Field("direction", &LayoutGroup::direction);
  t.Field("spacing", &LayoutGroup::spacing);
  t.Field("padding", &LayoutGroup::padding);
  t.Field("cellSize", &LayoutGroup::cellSize);
  t.Field("constraint", &LayoutGroup::constraint);
  t.Field("count", &LayoutGroup::count);
  t.Field("fitContent", &LayoutGroup::fitContent);
}

void LayoutGroup::Refresh() {
  const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
  float x = left, y = top;  // y grows downwards from the top edge here
  float width = 0, height = 0;
  int index = 0;
  // Used as a divisor below, so never less than 1.
  const int n = std::max(1, count);
  for (auto& c : gameObject()->children()) {
    // Skipped children do not advance index, so they leave no gap.
    if (!c->activeSelf() || c->destroyPending()) continue;
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    Vec2 size = rt->sizeDelta;
    if (cellSize.x > 0) size.x = cellSize.x;
    if (cellSize.y > 0) size.y = cellSize.y;
    Vec2 at;
    if (direction == LayoutDirection::Grid) {
      // With n 3, index 5 is column 2, row 1 for Columns, but column 1, row 2 for Rows.
      int col = constraint == GridConstraint::Columns ? index % n : index / n;
      int row = constraint == GridConstraint::Columns ? index / n : index % n;
      at = {left + col * (size.x + spacing.x), top + row * (size.y + spacing.y)};
    } else {
      at = {x, y};
      if (direction == LayoutDirection::Row) x += size.x + spacing.x;
      else y += size.y + spacing.y;
    }
    // With both anchors on one point, sizeDelta is the child's real size; y is negated below
    // because it points up there.
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0, 1);
    rt->sizeDelta = size;
    rt->anchoredPosition = {at.x, -at.y};
    width = std::max(width, at.x + size.x);
    height = std::max(height, at.y + size.y);
    ++index;
  }
  if (fitContent && index > 0)
    if (auto* own = GetComponent<RectTransform>()) own->sizeDelta = {width + right, height + bottom};
}

}  // namespace sky
