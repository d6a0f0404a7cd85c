// A text: a string drawn in the UI font inside its rectangle, wrapped at
// the rectangle's width (or not, with horizontalOverflow Overflow), aligned
// by `alignment`. The UI font is DejaVu Sans, loaded when the UI service
// starts; without the font file it falls back to ImGui's own font.
#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace sky {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
// Which of the UI's fonts a text uses: the text font, the display font
// (titles, numbers) or the icon font (text holds icon code points).
enum class FontFace { Text, Display, Icon };

class Text : public Graphic {
  SKY_COMPONENT(Text, Graphic)
 public:
  Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }  // dark grey, readable on white buttons
  std::string text;
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  float lineSpacing = 1;  // in lines
  FontFace font = FontFace::Text;

  void SetText(std::string t) { text = std::move(t); }

  void Draw(UIDrawContext& ctx, const Rect& screen, float pixelScale) const override;
};

}  // namespace sky
