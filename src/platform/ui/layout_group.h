// Lays out the active children of its object in a row, a column or a grid,
// so a designer lists buttons (levels, flags, avatars) without placing each.
//
// Children are pinned at the top-left corner of the group (a row runs left to
// right, a column top to bottom). `cellSize` sizes every child; zero keeps
// each child's own size (rows and columns only; a grid needs a cell). A grid
// fills its rows first with Columns (`count` cells per row), or its columns
// first with Rows (`count` cells per column: a sideways-scrolling list).
// With `fitContent` the group's own size follows what it holds (a scroll
// view's content).
#pragma once

#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace sky {

enum class LayoutDirection { Row, Column, Grid };
enum class GridConstraint { Columns, Rows };

class LayoutGroup : public Component, public UIRefresher {
  SKY_COMPONENT(LayoutGroup, Component)
 public:
  LayoutDirection direction = LayoutDirection::Row;
  Vec2 spacing{10.0f, 10.0f};          // canvas units between cells (x across, y down)
  Vec4 padding{0.0f, 0.0f, 0.0f, 0.0f};  // canvas units: left, right, top, bottom
  Vec2 cellSize{0.0f, 0.0f};           // canvas units; zero: the child's own size
  GridConstraint constraint = GridConstraint::Columns;
  int count = 3;                       // cells per row (Columns) or per column (Rows)
  bool fitContent = false;

  void OnEnable() override { Refresh(); }
  void Refresh() override;
};

}  // namespace sky
