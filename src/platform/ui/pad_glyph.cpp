/*
 * Draws gamepad prompts from ImGui primitives, and also names and measures them. The three public
 * functions start from Resolve, which reduces a binding to a shape and an index; the pad family
 * then picks the label and the colours. A binding with no glyph resolves to Shape::None, which
 * gives an empty id, zero width and no drawing. No state is kept between calls, and the parts
 * scale with the given size, which is the glyph's height.
 */
#include "platform/ui/pad_glyph.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace sky {
namespace {

using F = GamepadFamily;
using P = GamepadButton;
using X = GamepadAxis;

// Keeps the value inside the four rows of the tables below, whose order has to follow the enum's
// values.
int FamilyIndex(F f) { return std::clamp(static_cast<int>(f), 0, 3); }
const char* FamilyName(F f) {
  static const char* const k[] = {"Generic", "Xbox", "PlayStation", "Nintendo"};
  return k[FamilyIndex(f)];
}

// Face buttons by position (south, east, west, north), per family.
const char* const kFaceNames[4][4] = {
    {"A", "B", "X", "Y"},
    {"A", "B", "X", "Y"},
    {"Cross", "Circle", "Square", "Triangle"},
    {"B", "A", "Y", "X"},  // the same letters, by another position
};
// Left and right shoulder, then trigger.
const char* const kShoulder[4][4] = {
    {"LB", "RB", "LT", "RT"}, {"LB", "RB", "LT", "RT"}, {"L1", "R1", "L2", "R2"}, {"L", "R", "ZL", "ZR"}};
// Back, Guide, Start.
const char* const kMiddle[4][3] = {
    {"Back", "Guide", "Start"}, {"View", "Guide", "Menu"}, {"Share", "PS", "Options"}, {"-", "Home", "+"}};
// A stick pressed in.
const char* const kStickClick[4][2] = {{"LS", "RS"}, {"LS", "RS"}, {"L3", "R3"}, {"L", "R"}};

enum class Shape { None, Face, Shoulder, Trigger, Middle, Stick, DPad };

// Resolve fills this by position in braces, so the order of the fields matters; those left out
// keep their defaults.
struct Resolved {
  Shape shape = Shape::None;
  int index = 0;         // face 0..3; left 0 / right 1; middle 0..2; d-pad 0 up 1 down 2 left 3 right
  float dx = 0, dy = 0;  // a stick's push (y down), 0 for a click
  bool click = false;
};

// Indexes come from subtracting enum values, so the buttons of each group must have consecutive
// values in the order the tables use. Codes 0 to 3 are taken directly as the face index.
Resolved Resolve(const InputBinding& b) {
  Resolved r;
  if (b.kind == InputBinding::Kind::Button) {
    int c = b.code;
    if (c >= 0 && c <= 3) r = {Shape::Face, c};
    else if (c == static_cast<int>(P::Back) || c == static_cast<int>(P::Guide) || c == static_cast<int>(P::Start))
      r = {Shape::Middle, c - static_cast<int>(P::Back)};
    else if (c == static_cast<int>(P::LeftStick) || c == static_cast<int>(P::RightStick))
      r = {Shape::Stick, c - static_cast<int>(P::LeftStick), 0, 0, true};
    else if (c == static_cast<int>(P::LeftShoulder) || c == static_cast<int>(P::RightShoulder))
      r = {Shape::Shoulder, c - static_cast<int>(P::LeftShoulder)};
    else if (c >= static_cast<int>(P::DPadUp) && c <= static_cast<int>(P::DPadRight))
      r = {Shape::DPad, c - static_cast<int>(P::DPadUp)};
  } else if (b.kind == InputBinding::Kind::Axis) {
    auto a = static_cast<X>(b.code);
    // A direction of 0 counts as positive. On a Y axis positive means down, as in screen space.
    float d = b.direction < 0 ? -1.0f : 1.0f;
    switch (a) {
      case X::LeftX: r = {Shape::Stick, 0, d, 0}; break;
      case X::LeftY: r = {Shape::Stick, 0, 0, d}; break;
      case X::RightX: r = {Shape::Stick, 1, d, 0}; break;
      case X::RightY: r = {Shape::Stick, 1, 0, d}; break;
      case X::LeftTrigger: r = {Shape::Trigger, 0}; break;
      case X::RightTrigger: r = {Shape::Trigger, 1}; break;
      case X::Count: break;
    }
  }
  return r;
}

// Only alpha is clamped; the colour channels must already be within 0..1.
ImU32 Rgb(float r, float g, float b, float a) {
  return IM_COL32(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255),
                  static_cast<int>(std::clamp(a, 0.0f, 1.0f) * 255));
}

// The label a tab or stick cap carries.
const char* Label(const Resolved& r, F f) {
  int fi = FamilyIndex(f);
  switch (r.shape) {
    case Shape::Face: return kFaceNames[fi][r.index];
    case Shape::Shoulder: return kShoulder[fi][r.index];
    // Triggers sit two columns after the shoulders: the right one on a PlayStation pad reads
    // column 3, "R2".
    case Shape::Trigger: return kShoulder[fi][2 + r.index];
    case Shape::Middle: return kMiddle[fi][r.index];
    // A pushed stick shows its side's letter for every family; only a click uses the family's own
    // name.
    case Shape::Stick: return r.click ? kStickClick[fi][r.index] : (r.index == 0 ? "L" : "R");
    case Shape::DPad:
    case Shape::None: break;
  }
  return "";
}

void CenteredText(ImDrawList* list, ImFont* font, ImVec2 c, float size, ImU32 col, const char* s) {
  if (!font || !*s) return;
  ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, s);
  // Rounded to whole pixels to keep small glyphs sharp.
  ImVec2 at(std::round(c.x - t.x * 0.5f), std::round(c.y - t.y * 0.5f));
  list->AddText(font, size, at, col, s);
  // Once more a hair to the right: labels this small read better bold.
  list->AddText(font, size, ImVec2(at.x + std::max(0.5f, size * 0.04f), at.y), col, s);
}

float MiddleWidth(const char* label, ImFont* font, float size) {
  // Measured at half the size because DrawPadGlyph writes the label at that size. Without a font
  // the text is taken to be as wide as the glyph is high.
  float w = font ? font->CalcTextSizeA(size * 0.5f, FLT_MAX, 0, label).x : size;
  // Room for the round ends, and never narrower than high: at size 20, text 30 wide gives 42,
  // while text 5 wide gives 20.
  return std::max(size, w + size * 0.6f);
}

}  // namespace

std::string PadGlyphId(const PadGlyph& g) {
  Resolved r = Resolve(g.binding);
  std::string fam = FamilyName(g.family);
  switch (r.shape) {
    case Shape::None: return "";
    case Shape::DPad: {
      static const char* const k[] = {"Up", "Down", "Left", "Right"};
      return fam + " D-pad " + k[r.index];
    }
    case Shape::Stick: {
      std::string s = fam + (r.index == 0 ? " Left Stick" : " Right Stick");
      if (r.click) return s + " Click";
      // Resolve sets just one of dx and dy for a push, so the order of these tests does not
      // matter.
      return s + (r.dx < 0 ? " Left" : r.dx > 0 ? " Right" : r.dy < 0 ? " Up" : " Down");
    }
    default: return fam + " " + Label(r, g.family);
  }
}

// DrawPadGlyph takes its own width from here, so a caller that passes the same font and size
// reserves exactly the space it uses.
float PadGlyphWidth(const PadGlyph& g, ImFont* font, float size) {
  Resolved r = Resolve(g.binding);
  switch (r.shape) {
    case Shape::None: return 0;
    case Shape::Shoulder:
    case Shape::Trigger: return size * 1.5f;
    case Shape::Middle: return MiddleWidth(Label(r, g.family), font, size);
    default: return size;
  }
}

void DrawPadGlyph(ImDrawList* list, ImFont* font, float x, float y, float size, const PadGlyph& g, float alpha) {
  const ImVec2 pos(x, y);
  Resolved r = Resolve(g.binding);
  if (r.shape == Shape::None || !list || size <= 0) return;
  const float s = size;
  const ImU32 body = Rgb(0.13f, 0.14f, 0.16f, alpha);  // the pad's dark plastic
  const ImU32 rim = Rgb(0.55f, 0.57f, 0.6f, alpha);
  const ImU32 white = Rgb(0.96f, 0.96f, 0.96f, alpha);
  // At least one pixel, so outlines survive at small sizes: size 20 gives 1.8, size 10 gives 1.
  const float line = std::max(1.0f, s * 0.09f);
  float w = PadGlyphWidth(g, font, s);
  // Centred in the glyph's own width, which is more than s for tabs and long middle buttons.
  ImVec2 c(pos.x + w * 0.5f, pos.y + s * 0.5f);
  int fi = FamilyIndex(g.family);

  switch (r.shape) {
    case Shape::Face: {
      float rad = s * 0.45f;
      if (g.family == F::PlayStation) {
        // Dark disc, the shape in its colour: cross blue, circle red, square pink, triangle green.
        static const float kCol[4][3] = {{0.49f, 0.66f, 0.96f}, {0.96f, 0.33f, 0.38f}, {0.93f, 0.55f, 0.8f}, {0.25f, 0.8f, 0.65f}};
        ImU32 col = Rgb(kCol[r.index][0], kCol[r.index][1], kCol[r.index][2], alpha);
        list->AddCircleFilled(c, rad, body, 32);
        list->AddCircle(c, rad, rim, 32, std::max(1.0f, line * 0.5f));
        float k = s * 0.2f, t = line * 1.1f;
        switch (r.index) {
          case 0:
            list->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), col, t);
            list->AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), col, t);
            break;
          case 1: list->AddCircle(c, k * 1.1f, col, 24, t); break;
          case 2: list->AddRect(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), col, 0, 0, t); break;
          default: {
            float h = k * 1.15f;
            list->AddTriangle(ImVec2(c.x, c.y - h), ImVec2(c.x + h * 1.05f, c.y + h * 0.75f),
                              ImVec2(c.x - h * 1.05f, c.y + h * 0.75f), col, t);
          }
        }
      } else {
        // Xbox: A green, B red, X blue, Y yellow discs. Nintendo and unknown
        // pads: dark discs with white letters, as their buttons are.
        static const float kXbox[4][3] = {{0.38f, 0.7f, 0.2f}, {0.85f, 0.2f, 0.18f}, {0.15f, 0.45f, 0.85f}, {0.93f, 0.72f, 0.1f}};
        ImU32 fill = body;
        if (g.family == F::Xbox) fill = Rgb(kXbox[r.index][0], kXbox[r.index][1], kXbox[r.index][2], alpha);
        list->AddCircleFilled(c, rad, fill, 32);
        list->AddCircle(c, rad, g.family == F::Xbox ? Rgb(0.1f, 0.1f, 0.1f, alpha * 0.5f) : rim, 32,
                        std::max(1.0f, line * 0.5f));
        CenteredText(list, font, c, s * 0.62f, white, kFaceNames[fi][r.index]);
      }
      break;
    }
    case Shape::Shoulder:
    case Shape::Trigger: {
      // Bumpers are flat tabs; triggers stand taller with a rounded top, as on the pad.
      bool trig = r.shape == Shape::Trigger;
      float h = trig ? s * 0.86f : s * 0.62f;
      // Inset by a twentieth of the size on both sides: at size 20 the 30 wide tab runs from 1 to
      // 29, so neighbouring glyphs do not touch.
      ImVec2 a(pos.x + s * 0.05f, c.y - h * 0.5f), b(pos.x + w - s * 0.05f, c.y + h * 0.5f);
      ImDrawFlags corners = trig ? ImDrawFlags_RoundCornersTop : ImDrawFlags_RoundCornersAll;
      float round = trig ? h * 0.45f : h * 0.35f;
      list->AddRectFilled(a, b, body, round, corners);
      list->AddRect(a, b, rim, round, corners, std::max(1.0f, line * 0.5f));
      CenteredText(list, font, ImVec2(c.x, c.y + (trig ? s * 0.04f : 0)), s * 0.5f, white, Label(r, g.family));
      break;
    }
    case Shape::Middle: {
      float h = s * 0.56f;
      ImVec2 a(pos.x, c.y - h * 0.5f), b(pos.x + w, c.y + h * 0.5f);
      // Rounding by half the height turns the box into a pill.
      list->AddRectFilled(a, b, body, h * 0.5f);
      list->AddRect(a, b, rim, h * 0.5f, 0, std::max(1.0f, line * 0.5f));
      CenteredText(list, font, c, s * 0.5f, white, Label(r, g.family));
      break;
    }
    case Shape::Stick: {
      // The ring the stick moves in, the cap pushed the way the binding reads.
      float ring = s * 0.45f, cap = s * 0.28f;
      list->AddCircleFilled(c, ring, Rgb(0.35f, 0.37f, 0.4f, alpha), 32);
      list->AddCircle(c, ring, rim, 32, std::max(1.0f, line * 0.5f));
      ImVec2 cc(c.x + r.dx * (ring - cap), c.y + r.dy * (ring - cap));
      if (!r.click) {
        // An arrowhead on the far side of the ring from the cap's travel.
        float t = ring * 0.95f;
        // At size 100 a push to the right puts the tip 42.75 from the centre and the arrow's base
        // at 26.75, just inside the ring.
        ImVec2 tip(c.x + r.dx * t, c.y + r.dy * t), base(c.x + r.dx * (t - s * 0.16f), c.y + r.dy * (t - s * 0.16f));
        // The push turned by a right angle, giving half the width of the arrow's base.
        ImVec2 side(-r.dy * s * 0.14f, r.dx * s * 0.14f);
        list->AddTriangleFilled(tip, ImVec2(base.x + side.x, base.y + side.y), ImVec2(base.x - side.x, base.y - side.y), white);
        // The cap moves slightly against the push to clear the arrow: at size 100 it then reaches
        // 22 from the centre, short of the base at 26.75.
        cc = ImVec2(c.x - r.dx * s * 0.06f, c.y - r.dy * s * 0.06f);
      }
      list->AddCircleFilled(cc, cap, body, 24);
      if (r.click) list->AddCircle(cc, cap + line, white, 24, line * 0.7f);  // pressed in
      // Click labels have two characters and need smaller text, except in the Nintendo row, where
      // they are single letters.
      CenteredText(list, font, cc, s * (r.click && fi != 3 ? 0.34f : 0.42f), white, Label(r, g.family));
      break;
    }
    case Shape::DPad: {
      float arm = s * 0.15f, len = s * 0.46f;
      ImU32 lit = white;
      // Two crossed bars make the pad; the lit arm goes on top of them.
      list->AddRectFilled(ImVec2(c.x - arm, c.y - len), ImVec2(c.x + arm, c.y + len), body, arm * 0.4f);
      list->AddRectFilled(ImVec2(c.x - len, c.y - arm), ImVec2(c.x + len, c.y + arm), body, arm * 0.4f);
      // The arm this binding presses, lit.
      static const float kDir[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
      float dx = kDir[r.index][0], dy = kDir[r.index][1];
      // The lit part starts just outside the hub and stops short of the tip, so a dark border
      // stays visible round it.
      float in = arm * 1.1f, out = len - s * 0.05f, half = arm * 0.65f;
      ImVec2 p0(c.x + dx * in + dy * half, c.y + dy * in + dx * half);
      ImVec2 p1(c.x + dx * out - dy * half, c.y + dy * out - dx * half);
      // Which corner is the smaller depends on the direction, and AddRectFilled wants the top left
      // first. For up at size 100, p0 is (-9.75, -16.5) and p1 is (9.75, -41) from the centre, so
      // their y values swap.
      list->AddRectFilled(ImVec2(std::min(p0.x, p1.x), std::min(p0.y, p1.y)), ImVec2(std::max(p0.x, p1.x), std::max(p0.y, p1.y)), lit,
                          arm * 0.3f);
      break;
    }
    case Shape::None: break;
  }
}

}  // namespace sky
