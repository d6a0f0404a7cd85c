// Immediate-mode drawing for OnGUI overlays (frame rate, debug figures), on
// top of everything the UI draws this frame. Light: no ImGui in the header.
#pragma once

#include <string>
#include <vector>

namespace sky::GUI {

// A dark box at `x`, `y` (pixels from the top-left corner), `width` ×
// `height`, holding `text` at `fontPixels`. Nothing happens with no UI service.
void Label(int x, int y, int width, int height, const std::string& text, float fontPixels);
// The labels of the current (or last) frame, in order; headless runs record them too.
std::vector<std::string> DrawnLabels();

}  // namespace sky::GUI
