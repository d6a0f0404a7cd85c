#include "platform/ui/font_metrics.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <set>
#include <vector>

namespace sky {
namespace {

// What ImGui's own stb_truetype builder gives a font for laying text out —
// the same glyph list, advances, ascent and descent, worked out the same
// way — without rasterising a glyph. The glyph boxes are left empty: a
// service that draws builds the real atlas.
bool BuildMetricsOnly(ImFontAtlas* atlas) {
  ImFontAtlasBuildInit(atlas);
  atlas->TexID = nullptr;
  atlas->TexWidth = atlas->TexHeight = 0;
  atlas->TexUvScale = ImVec2(0, 0);
  atlas->TexUvWhitePixel = ImVec2(0, 0);
  atlas->ClearTexData();

  std::vector<std::set<int>> taken(static_cast<size_t>(atlas->Fonts.Size));  // per font, merged sources share it
  for (int i = 0; i < atlas->ConfigData.Size; ++i) {
    ImFontConfig& cfg = atlas->ConfigData[i];
    ImFont* dst = cfg.DstFont;
    int di = atlas->Fonts.index_from_ptr(atlas->Fonts.find(dst));
    if (di < 0 || di >= atlas->Fonts.Size || !cfg.FontData) return false;
    stbtt_fontinfo info;
    const unsigned char* data = static_cast<const unsigned char*>(cfg.FontData);
    int offset = stbtt_GetFontOffsetForIndex(data, cfg.FontNo);
    if (offset < 0 || !stbtt_InitFont(&info, data, offset)) return false;

    float scale = cfg.SizePixels > 0 ? stbtt_ScaleForPixelHeight(&info, cfg.SizePixels)
                                     : stbtt_ScaleForMappingEmToPixels(&info, -cfg.SizePixels);
    int ua = 0, ud = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ua, &ud, &gap);
    float ascent = ImFloor(static_cast<float>(ua) * scale + (ua > 0 ? 1.0f : -1.0f));
    float descent = ImFloor(static_cast<float>(ud) * scale + (ud > 0 ? 1.0f : -1.0f));
    ImFontAtlasBuildSetupFont(atlas, dst, &cfg, ascent, descent);  // (ImFloor truncates, as the full build does)

    const ImWchar* ranges = cfg.GlyphRanges ? cfg.GlyphRanges : atlas->GetGlyphRangesDefault();
    std::set<int>& have = taken[static_cast<size_t>(di)];
    for (const ImWchar* r = ranges; r[0] && r[1]; r += 2)
      for (unsigned cp = r[0]; cp <= r[1] && cp <= IM_UNICODE_CODEPOINT_MAX; ++cp) {
        if (have.count(static_cast<int>(cp))) continue;  // an earlier source has it
        int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (!glyph) continue;
        have.insert(static_cast<int>(cp));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        dst->AddGlyph(&cfg, static_cast<ImWchar>(cp), 0, 0, 0, 0, 0, 0, 0, 0, scale * static_cast<float>(advance));
      }
  }

  // ImGui's own rectangles (the white pixel, the line textures) in a small
  // texture of their own, one above another.
  atlas->TexWidth = 256;
  int y = 0;
  for (ImFontAtlasCustomRect& r : atlas->CustomRects) {
    r.X = 0;
    r.Y = static_cast<unsigned short>(y);
    y += r.Height + atlas->TexGlyphPadding;
  }
  atlas->TexHeight = ImUpperPowerOfTwo(std::max(y, 1));
  atlas->TexUvScale = ImVec2(1.0f / static_cast<float>(atlas->TexWidth), 1.0f / static_cast<float>(atlas->TexHeight));
  size_t bytes = static_cast<size_t>(atlas->TexWidth) * static_cast<size_t>(atlas->TexHeight);
  atlas->TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(bytes));
  std::memset(atlas->TexPixelsAlpha8, 0, bytes);
  ImFontAtlasBuildFinish(atlas);
  return true;
}

const ImFontBuilderIO kMetricsOnly{BuildMetricsOnly};

}  // namespace

bool BuildFontMetricsOnly(ImFontAtlas* atlas, bool blankPixels) {
  const ImFontBuilderIO* was = atlas->FontBuilderIO;
  atlas->FontBuilderIO = &kMetricsOnly;
  bool ok = atlas->Build();
  atlas->FontBuilderIO = was;
  if (!blankPixels) atlas->ClearTexData();  // the glyph table stays; nothing uploads the pixels
  return ok;
}

}  // namespace sky
