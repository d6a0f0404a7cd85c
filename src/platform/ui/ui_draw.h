// Inside the UI module: what graphics draw with. ImGui counts y from the top
// of the screen, our layout from the bottom; ToIm flips.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_drawn.h"

namespace sky {

class Graphic;
class Texture;

struct UIDrawContext {
  ImDrawList* list = nullptr;
  ImFont* font = nullptr;
  ImFont* displayFont = nullptr;  // titles and numbers (falls back on `font`)
  ImFont* iconFont = nullptr;     // icons by code point (falls back on `font`)
  float screenHeight = 0;
  Rect clip;  // pixels, our convention
  std::vector<UIDrawnItem>* drawn = nullptr;

  ImVec2 ToIm(Vec2 p) const { return {p.x, screenHeight - p.y}; }
  static ImU32 ToColor(Color c) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
  }
};

// The ImGui handle of a texture (null when no renderer runs: the quad is
// then drawn with ImGui's white pixel, which keeps headless draw data the
// same shape).
void* UITextureId(Texture* texture);

}  // namespace sky
