// A gamepad control drawn as the pad's own glyph: face buttons as coloured
// discs with the family's letters or shapes, shoulders and triggers as
// rounded tabs, sticks as a cap in its ring with the direction pushed, the
// d-pad as a cross with its arm lit. Drawn with the UI's draw list, so it
// scales with the text it stands in for and needs no texture.
#pragma once

#include <string>

#include "platform/input/controls.h"

struct ImDrawList;
struct ImFont;

namespace sky {

struct PadGlyph {
  GamepadFamily family = GamepadFamily::Generic;
  InputBinding binding;  // a Button or Axis binding; anything else draws nothing

  bool empty() const { return !binding.isGamepad(); }
  bool operator==(const PadGlyph&) const = default;
};

// Which glyph is drawn, for tests and logs: "Xbox A", "PlayStation Cross",
// "Nintendo ZR", "Xbox Left Stick Up", "PlayStation D-pad Left"; "" when empty.
std::string PadGlyphId(const PadGlyph& g);
// The width the glyph takes on a line `size` pixels high.
float PadGlyphWidth(const PadGlyph& g, ImFont* font, float size);
// Draws it with its top-left corner at (x, y) in ImGui's y-down pixels.
void DrawPadGlyph(ImDrawList* list, ImFont* font, float x, float y, float size, const PadGlyph& g, float alpha = 1);

}  // namespace sky
