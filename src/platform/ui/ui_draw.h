// Inside the UI module: what graphics draw with. ImGui counts y from the top
// of the screen, our layout from the bottom; ToIm flips.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "platform/ui/rect_transform.h"

namespace sky {

class Graphic;
class Texture;

// One element drawn this frame, kept so tests and tools can see what the UI
// showed without reading pixels.
struct UIDrawnItem {
  const Graphic* graphic = nullptr;
  std::string object;  // the object's name
  std::string kind;    // "Image" or "Text"
  Rect rect;           // pixels
  Color color;
  std::string text;    // for texts
  bool textured = false;
  // For texts: the box the glyphs actually cover (pixels, y up), empty when
  // nothing shows; what layout checks compare, since a label's rectangle is
  // often its whole button.
  Rect ink{0, 0, 0, 0};
};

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
