// A font atlas for a UI that lays texts out but never draws them (headless
// runs): the fonts' glyph list, advances and line metrics exactly as a full
// build gives them, with no glyph rasterised and no pixels kept.
#pragma once

struct ImFontAtlas;

namespace sky {

// Builds `atlas` (its fonts already added) for layout only. False when a
// font's data cannot be read; the atlas is then as ImGui leaves a failed build.
// With `blankPixels` it keeps a small texture that draws boxes and lines as
// the full atlas does and every glyph as nothing (a stand-in until the glyphs
// are rasterised).
bool BuildFontMetricsOnly(ImFontAtlas* atlas, bool blankPixels = false);

}  // namespace sky
