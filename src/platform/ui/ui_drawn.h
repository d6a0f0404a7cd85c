// What the UI drew in a frame, kept so tests and tools can read it without
// ImGui.
#pragma once

#include <string>

#include "platform/ui/rect_transform.h"

namespace sky {

class Graphic;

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
  // For texts ending in a pad glyph: which one (PadGlyphId), "" otherwise.
  std::string glyph{};
};

}  // namespace sky
