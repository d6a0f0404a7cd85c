/*
 * Lays a string out as lines in a rectangle and draws them through ImGui, with an optional pad
 * glyph replacing the text from glyphAt on. Draw first adds its record to ctx.drawn, even if
 * nothing will be visible, then breaks lines, aligns the block, draws it clipped and fills in the
 * record's ink bounds. Rectangles come in y up and ImGui draws y down, so vertical positions are
 * flipped through screenHeight.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cfloat>

#include "platform/core/codecs.h"
#include "platform/ui/ui_draw.h"

namespace sky {

SKY_REGISTER(Text) {
  // The numbers must follow the enum's order, which Draw also relies on to split alignment into
  // row and column.
  RegisterEnum<TextAnchor>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                            {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                            {"LowerRight", 8}});
  RegisterEnum<HorizontalWrapMode>({{"Wrap", 0}, {"Overflow", 1}});
  RegisterEnum<FontFace>({{"Text", 0}, {"Display", 1}, {"Icon", 2}});
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("horizontalOverflow", &Text::horizontalOverflow);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("font", &Text::font);
}

void Text::Draw(UIDrawContext& ctx, const Rect& screen, float pixelScale) const {
  Color c = drawColor();
  size_t record = ctx.drawn ? ctx.drawn->size() : 0;
  if (ctx.drawn) ctx.drawn->push_back({this, gameObject()->name, "Text", screen, c, text, false});
  bool hasGlyph = !glyph.empty() && glyphAt <= text.size();
  if (ctx.drawn && hasGlyph) (*ctx.drawn)[record].glyph = PadGlyphId(glyph);
  if (text.empty() || c.a <= 0 || !ctx.font || fontSize <= 0) return;
  ImFont* font = ctx.font;
  if (this->font == FontFace::Display && ctx.displayFont) font = ctx.displayFont;
  if (this->font == FontFace::Icon && ctx.iconFont) font = ctx.iconFont;
  float size = static_cast<float>(fontSize) * pixelScale;
  // The word wrap call takes a factor of the font's own size, while the measuring and drawing
  // calls take pixels.
  float scale = size / font->FontSize;
  float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(screen.width, 1.0f) : -1.0f;

  // Break into lines: at newlines and, when wrapping, at the word the
  // rectangle's width runs out in.
  struct Line {
    const char* b;
    const char* e;
    float width;
  };
  std::vector<Line> lines;
  const char* s = text.c_str();
  // A glyph takes the place of the letters it stands for, at the end of the last line.
  const char* end = s + (hasGlyph ? glyphAt : text.size());
  // With <= rather than <, empty text before a glyph or after a final newline still gets a line,
  // so lines.back() below always exists.
  while (s <= end) {
    const char* nl = std::find(s, end, '\n');
    const char* e = nl;
    if (wrap > 0 && s < nl) {
      const char* w = font->CalcWordWrapPositionA(scale, s, nl, wrap);
      // A break that makes no progress is ignored and the rest stays on one line, so the loop
      // can't stall.
      if (w > s && w < nl) e = w;
    }
    float width = font->CalcTextSizeA(size, FLT_MAX, 0, s, e).x;
    lines.push_back({s, e, width});
    if (e == end) break;
    s = e == nl ? e + 1 : e;
    while (e != nl && s < nl && *s == ' ') ++s;  // a wrapped line starts at its word
  }
  float glyphWidth = hasGlyph ? PadGlyphWidth(glyph, font, size) : 0.0f;
  // Added after wrapping, so the glyph counts in the alignment but never causes a line break.
  lines.back().width += glyphWidth;
  float lineHeight = size * lineSpacing;
  // Spacing applies between lines only: three lines of size 20 at spacing 1.5 take 2 * 30 + 20 =
  // 80.
  float total = lineHeight * static_cast<float>(lines.size() - 1) + size;
  // MiddleRight is 5, giving h = 2 (right) and v = 1 (middle).
  int h = static_cast<int>(alignment) % 3, v = static_cast<int>(alignment) / 3;
  // In ImGui's y-down space: the top of the block.
  float top = ctx.screenHeight - (screen.y + screen.height);
  if (v == 1) top += (screen.height - total) * 0.5f;
  else if (v == 2) top += screen.height - total;
  ImU32 col = UIDrawContext::ToColor(c);
  ImVec4 clip(ctx.clip.x, ctx.screenHeight - (ctx.clip.y + ctx.clip.height), ctx.clip.x + ctx.clip.width,
              ctx.screenHeight - ctx.clip.y);
  float inkL = FLT_MAX, inkR = -FLT_MAX;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    float x = screen.x;
    if (h == 1) x += (screen.width - l.width) * 0.5f;
    else if (h == 2) x += screen.width - l.width;
    bool last = i + 1 == lines.size();
    // An empty line draws nothing but keeps its height, since y comes from the index; the last one
    // still goes on if it carries the glyph.
    if (l.b == l.e && !(last && hasGlyph)) continue;
    inkL = std::min(inkL, x);
    inkR = std::max(inkR, x + l.width);
    float y = top + lineHeight * static_cast<float>(i);
    if (l.b != l.e) ctx.list->AddText(font, size, ImVec2(x, y), col, l.b, l.e, 0, &clip);
    if (last && hasGlyph) {
      // AddText takes the clip rectangle as an argument; the glyph's shapes need it pushed on the
      // list.
      ctx.list->PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w), true);
      DrawPadGlyph(ctx.list, font, x + l.width - glyphWidth, y, size, glyph, c.a);
      ctx.list->PopClipRect();
    }
  }
  // Stays false when no line was drawn, leaving the record's ink as it was.
  if (ctx.drawn && inkR > inkL) {
    // Glyph boxes span the font's line height; the block's bottom in our y-up space.
    float bottom = ctx.screenHeight - (top + total);
    (*ctx.drawn)[record].ink = Rect{inkL, bottom, inkR - inkL, total};
  }
}

}  // namespace sky
