// A UI that draws nothing (headless) builds its font atlas for layout only.
// Texts must lay out exactly as with the full atlas, or a headless run would
// place and hit its controls differently from the game on screen.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ui_service.h"

namespace sky {
namespace {

struct FontFigures {
  float size = 0, ascent = 0, descent = 0, fallbackAdvance = 0;
  std::vector<float> advanceByCodepoint;
  std::vector<std::pair<unsigned, float>> glyphs;  // codepoint, advance
  std::vector<float> measured;                     // sample texts, wrapped and not
};

// The figures of every font of the current ImGui context's atlas.
std::vector<FontFigures> Figures() {
  std::vector<FontFigures> out;
  const char* samples[] = {"CAREER  1/12", "Coins: 1,234,567 \xC3\xA9\xC3\xA0", "\t tab and  spaces ",
                           "A long sentence that wraps at the width of its box, word by word.", "\xEE\x80\x80\xEE\xA2\xB8"};
  for (ImFont* f : ImGui::GetIO().Fonts->Fonts) {
    FontFigures g;
    g.size = f->FontSize;
    g.ascent = f->Ascent;
    g.descent = f->Descent;
    g.fallbackAdvance = f->FallbackAdvanceX;
    g.advanceByCodepoint.assign(f->IndexAdvanceX.begin(), f->IndexAdvanceX.end());
    for (const ImFontGlyph& gl : f->Glyphs) g.glyphs.push_back({gl.Codepoint, gl.AdvanceX});
    std::sort(g.glyphs.begin(), g.glyphs.end());
    for (const char* s : samples)
      for (float size : {f->FontSize, 21.0f})
        for (float wrap : {0.0f, 90.0f}) {
          ImVec2 v = f->CalcTextSizeA(size, FLT_MAX, wrap, s);
          g.measured.push_back(v.x);
          g.measured.push_back(v.y);
          if (wrap > 0) g.measured.push_back(static_cast<float>(f->CalcWordWrapPositionA(size / f->FontSize, s, s + std::strlen(s), wrap) - s));
        }
    out.push_back(std::move(g));
  }
  return out;
}

TEST(FontAtlas, LayoutOnlyAtlasMeasuresTextsAsTheDrawnOneAndKeepsNoPixels) {
  std::vector<FontFigures> lean, full;
  {
    UIService::Options o;
    o.drawWithoutWindow = false;
    UIService ui(o);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    EXPECT_TRUE(atlas->IsBuilt());
    EXPECT_EQ(atlas->TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas->TexPixelsRGBA32, nullptr);
    lean = Figures();
    // Asked to draw after all, it builds the real atlas at its next frame.
    ui.SetDrawWithoutWindow(true);
    ui.GUI();
    ui.EndFrame();
    EXPECT_NE(atlas->TexPixelsRGBA32, nullptr);
    EXPECT_GT(ImGui::GetIO().Fonts->Fonts[0]->FindGlyph('A')->X1, ImGui::GetIO().Fonts->Fonts[0]->FindGlyph('A')->X0);
    std::vector<FontFigures> rebuilt = Figures();
    ASSERT_EQ(rebuilt.size(), lean.size());
    for (size_t i = 0; i < lean.size(); ++i) EXPECT_EQ(rebuilt[i].measured, lean[i].measured) << "font " << i;
  }
  {
    UIService ui;  // draws: the full atlas from the start
    EXPECT_NE(ImGui::GetIO().Fonts->TexPixelsRGBA32, nullptr);
    full = Figures();
  }
  ASSERT_EQ(lean.size(), full.size());
  ASSERT_GE(full.size(), 1u);
  for (size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE("font " + std::to_string(i));
    EXPECT_EQ(lean[i].size, full[i].size);
    EXPECT_EQ(lean[i].ascent, full[i].ascent);
    EXPECT_EQ(lean[i].descent, full[i].descent);
    EXPECT_EQ(lean[i].fallbackAdvance, full[i].fallbackAdvance);
    EXPECT_EQ(lean[i].glyphs, full[i].glyphs);
    EXPECT_EQ(lean[i].advanceByCodepoint, full[i].advanceByCodepoint);
    EXPECT_EQ(lean[i].measured, full[i].measured);
  }
}

// A window's first frames may go out before the glyphs are rasterised (on a
// worker): those frames have a blank texture that still draws boxes; the
// texts lay out the same all along and have their glyphs a few frames in.
TEST(FontAtlas, GlyphsRasterisedInTheBackgroundArriveAFewFramesInWithTheSameLayout) {
  std::vector<FontFigures> full, early, late;
  {
    UIService ui;
    full = Figures();
  }
  UIService::Options o;
  o.fontsInBackground = true;
  UIService ui(o);
  ImFontAtlas* blank = ImGui::GetIO().Fonts;
  ASSERT_NE(blank->TexPixelsAlpha8, nullptr);  // something to upload for the first frame
  EXPECT_EQ(blank->Fonts[0]->FindGlyph('A')->X1, blank->Fonts[0]->FindGlyph('A')->X0);
  early = Figures();
  int frames = 0;
  while (ImGui::GetIO().Fonts == blank && frames < 100) {
    ui.GUI();
    ui.EndFrame();
    ++frames;
  }
  ASSERT_NE(ImGui::GetIO().Fonts, blank);
  EXPECT_LE(frames, 9);  // waited for, not left to chance
  ImFont* text = ImGui::GetIO().Fonts->Fonts[0];
  EXPECT_GT(text->FindGlyph('A')->X1, text->FindGlyph('A')->X0);
  EXPECT_NE(ImGui::GetIO().Fonts->TexPixelsRGBA32, nullptr);
  late = Figures();
  ASSERT_EQ(full.size(), early.size());
  ASSERT_EQ(full.size(), late.size());
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(early[i].measured, full[i].measured) << "font " << i;
    EXPECT_EQ(late[i].measured, full[i].measured) << "font " << i;
  }
}

}  // namespace
}  // namespace sky
