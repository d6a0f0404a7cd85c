// Draws the menu's sprites into content/sprites/menu (run by hand when a
// picture changes; the PNGs are committed). Every picture is made of
// anti-aliased shapes (signed distances), so the output is the same bit for
// bit on every machine. A designer's own PNG of the same name replaces one.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Straight alpha, with components nominally 0 to 1; Save clamps what falls outside.
struct C {
  float r, g, b, a;
};
// Takes 0xRRGGBB: 0xf2b632 splits into 242, 182 and 50, each divided by 255. Alpha is passed
// separately.
C Hex(unsigned v, float a = 1) {
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
// Gives x at t = 0 and y at t = 1, alpha included. t is not clamped, so values beyond that range
// extrapolate.
C Mix(C x, C y, float t) { return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t}; }

// A canvas that starts fully transparent, stored row by row from the top. Shapes are composited in
// call order, so later ones lie on top.
struct Img {
  int w, h;
  std::vector<C> px;
  Img(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), C{0, 0, 0, 0}) {}
  // Paints with coverage from a signed distance (negative inside), in pixels.
  void Shape(const std::function<float(float, float)>& sd, const std::function<C(float, float)>& colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Distance and colour are both taken at the pixel's centre.
        float fx = x + 0.5f, fy = y + 0.5f;
        // The edge ramp is one pixel wide: a distance of -0.5 or less gives full coverage, 0 gives
        // half and 0.5 or more none. This relies on sd changing by about 1 per pixel.
        float cov = std::clamp(0.5f - sd(fx, fy), 0.0f, 1.0f);
        if (cov <= 0) continue;
        C c = colour(fx, fy);
        c.a *= cov;
        C& d = px[static_cast<size_t>(y * w + x)];
        // Source-over blending with straight alpha: the old pixel contributes what the new paint
        // lets through. White at 0.18 over opaque 0.5 grey gives 0.18 + 0.5 * 0.82 = 0.59.
        float oa = c.a + d.a * (1 - c.a);
        // Fully transparent paint on an empty pixel would otherwise divide by zero below.
        if (oa <= 0) continue;
        // Dividing by oa turns the weighted sum back into straight colour, so a soft edge on an
        // empty canvas keeps the paint's own colour instead of darkening.
        d = {(c.r * c.a + d.r * d.a * (1 - c.a)) / oa, (c.g * c.a + d.g * d.a * (1 - c.a)) / oa,
             (c.b * c.a + d.b * d.a * (1 - c.a)) / oa, oa};
      }
  }
  void Fill(const std::function<float(float, float)>& sd, C c) {
    Shape(sd, [c](float, float) { return c; });
  }
  bool Save(const std::string& file) const {
    std::vector<unsigned char> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      // Clamped before scaling, so an extrapolated colour cannot wrap around in the byte.
      out[i * 4 + 0] = static_cast<unsigned char>(std::lround(std::clamp(px[i].r, 0.0f, 1.0f) * 255));
      out[i * 4 + 1] = static_cast<unsigned char>(std::lround(std::clamp(px[i].g, 0.0f, 1.0f) * 255));
      out[i * 4 + 2] = static_cast<unsigned char>(std::lround(std::clamp(px[i].b, 0.0f, 1.0f) * 255));
      out[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::clamp(px[i].a, 0.0f, 1.0f) * 255));
    }
    return stbi_write_png(file.c_str(), w, h, 4, out.data(), w * 4) != 0;
  }
};

// ---- signed distances ----
auto Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// r is the middle of the band and t its full width: radius 26 with width 12 covers 20 to 32.
auto Ring(float cx, float cy, float r, float t) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - t / 2; };
}
auto RoundRect(float x0, float y0, float x1, float y1, float rad) {
  return [=](float x, float y) {
    // Half extents of the inner box left after taking rad off each side. rad must not exceed half
    // the shorter side, or these turn negative.
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - rad, hy = (y1 - y0) / 2 - rad;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    // The first term measures outside the inner box, the second inside it; taking off rad then
    // grows the box with round corners. At the centre of RoundRect(2, 2, 254, 94, 26) this is 0 -
    // 20 - 26 = -46, the distance to the top edge.
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - rad;
  };
}
// The tiny radius leaves corners practically square. Edges on whole coordinates come out crisp, so
// boxes that share one meet without a seam.
auto Box(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0.01f); }
// A convex polygon, points in clockwise or anticlockwise order.
auto Poly(std::vector<std::pair<float, float>> p) {
  // The points are copied into the lambda, so a caller may pass a local list. Neighbouring points
  // must differ, since each edge's length is a divisor.
  return [p](float x, float y) {
    float d = -1e9f;
    float sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      auto [ax, ay] = p[i];
      auto [bx, by] = p[(i + 1) % p.size()];
      float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
      // Signed distance from the edge's infinite line; which side is positive depends on the point
      // order.
      float cross = (ex * (y - ay) - ey * (x - ax)) / len;
      if (sign == 0) {
        auto [cx, cy] = p[(i + 2) % p.size()];
        // The third point shows which side is inside, and sign makes that side negative. It is
        // worked out once, on the first edge, so the first three points must not lie on one line.
        sign = (ex * (cy - ay) - ey * (cx - ax)) > 0 ? -1.0f : 1.0f;
      }
      // The largest edge distance wins: a point is inside only when it is on the inner side of all
      // the edges.
      d = std::max(d, sign * cross);
    }
    return d;
  };
}
// Cuts b out of a: negating b swaps its inside and outside, and the maximum keeps what lies in
// both.
auto Minus(std::function<float(float, float)> a, std::function<float(float, float)> b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Set by main before the first Save, which builds its paths from it.
std::string dir;
// Counted rather than acted on at once, so one bad file does not stop the rest; main turns it into
// the exit status.
int failures = 0;
void Save(const Img& im, const std::string& name) {
  std::string f = dir + "/" + name + ".png";
  if (!im.Save(f)) {
    std::fprintf(stderr, "make_menu_art: cannot write %s\n", f.c_str());
    ++failures;
  }
}

// A glossy rounded button: a vertical gradient, a lighter top sheen and a rim.
void Button(const std::string& name, unsigned top, unsigned bottom, unsigned rim) {
  Img im(256, 96);
  im.Fill(RoundRect(2, 2, 254, 94, 26), Hex(rim));
  // The face is inset 5 pixels to leave the rim showing, with the radius reduced from 26 to 21 so
  // the curves stay parallel. The gradient spans the full 96 rows, so the face shows it from about
  // 0.07 to 0.93.
  im.Shape(RoundRect(7, 7, 249, 89, 21), [&](float, float y) { return Mix(Hex(top), Hex(bottom), y / 96); });
  im.Fill(RoundRect(16, 11, 240, 44, 16), C{1, 1, 1, 0.18f});
  Save(im, name);
}

void Padlock() {
  Img im(128, 128);
  im.Fill(Ring(64, 50, 26, 12), Hex(0xc9ced6));
  // Drawn after the shackle to hide the lower part of its ring, leaving an arch.
  im.Fill(RoundRect(24, 52, 104, 118, 12), Hex(0xf2b632));
  im.Fill(RoundRect(30, 58, 98, 76, 8), C{1, 1, 1, 0.25f});
  im.Fill(Circle(64, 84, 9), Hex(0x5a3a08));
  im.Fill(Poly({{59, 88}, {69, 88}, {72, 106}, {56, 106}}), Hex(0x5a3a08));
  Save(im, "padlock");
}

void VideoMarker() {
  Img im(128, 128);
  im.Fill(Circle(64, 64, 60), Hex(0xffffff));
  im.Fill(Circle(64, 64, 54), Hex(0xe53935));
  // The corners average to (64, 64), which centres the triangle's weight on the disc.
  im.Fill(Poly({{50, 38}, {92, 64}, {50, 90}}), Hex(0xffffff));
  Save(im, "video");
}

void Coin() {
  Img im(96, 96);
  im.Fill(Circle(48, 48, 44), Hex(0xb8860b));
  // Two pixels higher than the rim's disc, so the rim shows 2 pixels at the top and 6 at the
  // bottom, like a thick edge.
  im.Fill(Circle(48, 46, 40), Hex(0xffd54f));
  im.Fill(Ring(48, 46, 30, 5), Hex(0xf0a500));
  im.Fill(Poly({{44, 28}, {54, 28}, {54, 64}, {44, 64}}), Hex(0xf0a500));
  Save(im, "coin");
}

void Gem() {
  Img im(96, 96);
  im.Fill(Poly({{20, 34}, {34, 14}, {62, 14}, {76, 34}, {48, 84}}), Hex(0x1e88e5));
  im.Fill(Poly({{20, 34}, {76, 34}, {48, 84}}), Hex(0x42a5f5));
  im.Fill(Poly({{34, 14}, {48, 34}, {62, 14}}), Hex(0x90caf9));
  Save(im, "gem");
}

void Arrow(const std::string& name, bool right) {
  Img im(96, 96);
  im.Fill(Circle(48, 48, 44), Hex(0x263238, 0.85f));
  if (right)
    im.Fill(Poly({{36, 24}, {70, 48}, {36, 72}}), Hex(0xffffff));
  else
    im.Fill(Poly({{60, 24}, {26, 48}, {60, 72}}), Hex(0xffffff));
  Save(im, name);
}

void Gear() {
  Img im(96, 96);
  std::vector<std::pair<float, float>> teeth;
  for (int i = 0; i < 8; ++i) {
    float a = i * 3.14159265f / 4;
    float cx = 48 + std::cos(a) * 34, cy = 48 + std::sin(a) * 34;
    // Each tooth is a disc reaching from 25 to 43 pixels out, so it merges with the body of radius
    // 32 and stays clear of the hole of radius 12.
    im.Fill(Circle(cx, cy, 9), Hex(0xeceff1));
  }
  im.Fill(Minus(Circle(48, 48, 32), Circle(48, 48, 12)), Hex(0xeceff1));
  Save(im, "settings");
}

void Star() {
  Img im(96, 96);
  std::vector<std::pair<float, float>> outer;
  // A five-pointed star as five overlapping triangles on a pentagon.
  auto pt = [](float r, int i) {
    // Starts straight up, since y points down, and steps 72 degrees. Indices past 4 simply go
    // round again, so callers need no modulo.
    float a = -3.14159265f / 2 + i * 2 * 3.14159265f / 5;
    return std::pair<float, float>{48 + r * std::cos(a), 50 + r * std::sin(a)};
  };
  std::vector<std::pair<float, float>> pent;
  for (int i = 0; i < 5; ++i) pent.push_back(pt(18, i));
  im.Fill(Poly(pent), Hex(0xffc107));
  for (int i = 0; i < 5; ++i) {
    auto tip = pt(44, i);
    // The two pentagon corners opposite the tip; each triangle therefore runs across the centre
    // and overlaps the others.
    auto l = pt(18, i + 2), r = pt(18, i + 3);
    im.Fill(Poly({tip, l, r}), Hex(0xffc107));
  }
  Save(im, "star");
}

void Shield() {
  Img im(96, 96);
  im.Fill(Poly({{16, 14}, {80, 14}, {80, 48}, {48, 88}, {16, 48}}), Hex(0x43a047));
  im.Fill(Poly({{24, 22}, {72, 22}, {72, 46}, {48, 78}, {24, 46}}), Hex(0x66bb6a));
  im.Fill(Poly({{34, 48}, {42, 42}, {48, 50}, {62, 32}, {68, 38}, {48, 62}}), Hex(0xffffff));
  Save(im, "privacy");
}

void Grid() {
  Img im(96, 96);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      im.Fill(RoundRect(14 + i * 38.0f, 14 + j * 38.0f, 44 + i * 38.0f, 44 + j * 38.0f, 7), Hex(j == i ? 0x29b6f6 : 0xffa726));
  Save(im, "more");
}

void BackIcon() {
  Img im(96, 96);
  im.Fill(Circle(48, 48, 44), Hex(0xe53935));
  im.Fill(Poly({{22, 48}, {48, 24}, {48, 38}, {74, 38}, {74, 58}, {48, 58}, {48, 72}}), Hex(0xffffff));
  Save(im, "back");
}

void Check() {
  Img im(64, 64);
  im.Fill(RoundRect(2, 2, 62, 62, 10), Hex(0xffffff));
  im.Fill(RoundRect(6, 6, 58, 58, 7), Hex(0x37474f));
  Save(im, "checkbox");
  // The mark gets its own transparent canvas of the same size, so it lines up when laid over the
  // box.
  Img on(64, 64);
  on.Fill(Poly({{12, 32}, {20, 24}, {28, 34}, {48, 12}, {56, 20}, {28, 50}}), Hex(0x7cff6b));
  Save(on, "checkmark");
}

void Panel() {
  Img im(256, 256);
  im.Fill(RoundRect(0, 0, 256, 256, 28), Hex(0x0d1b2a, 0.88f));
  // A 4-pixel frame; the inner radius is smaller by the same 4 so the border keeps its width round
  // the corners.
  im.Fill(Minus(RoundRect(0, 0, 256, 256, 28), RoundRect(4, 4, 252, 252, 24)), Hex(0x4fc3f7, 0.9f));
  Save(im, "panel");
}

// i indexes four tables of four colours, so another avatar needs an entry in each as well as a
// longer loop in main.
void Avatar(int i) {
  static const unsigned skin[] = {0xf1c27d, 0x8d5524, 0xe0ac69, 0xffdbac};
  static const unsigned shirt[] = {0x1e88e5, 0xe53935, 0x43a047, 0x8e24aa};
  static const unsigned hair[] = {0x3e2723, 0x212121, 0xd84315, 0xfdd835};
  Img im(128, 128);
  im.Fill(Circle(64, 64, 62), Hex(0x263238));
  static const unsigned back[] = {0x4fc3f7, 0xffcc80, 0xa5d6a7, 0xce93d8};
  im.Fill(Circle(64, 64, 58), Hex(back[i]));
  // Shoulders: a circle centred below the canvas, with everything above y = 96 cut away.
  im.Fill(Minus(Circle(64, 132, 48), Box(0, 0, 128, 96)), Hex(shirt[i]));
  im.Fill(Circle(64, 56, 26), Hex(skin[i]));
  // A helmet for some, hair for the others.
  if (i % 2 == 0)
    im.Fill(Minus(Circle(64, 52, 29), Box(0, 54, 128, 128)), Hex(hair[i]));
  else
    im.Fill(Minus(Circle(64, 50, 30), Box(0, 48, 128, 128)), Hex(shirt[i]));
  im.Fill(Circle(55, 58, 3.5f), Hex(0x212121));
  im.Fill(Circle(73, 58, 3.5f), Hex(0x212121));
  // Removing the ring above y = 66 leaves its lower arc, a smile.
  im.Fill(Minus(Ring(64, 64, 10, 3), Box(0, 0, 128, 66)), Hex(0x5d4037));
  Save(im, "avatar_" + std::to_string(i));
}

// Flags on a 3:2 field.
void Flag(const std::string& name, const std::function<void(Img&)>& draw) {
  Img im(150, 100);
  draw(im);
  // A translucent 2-pixel outline, painted after draw because the flag's field would cover it.
  im.Fill(Minus(Box(0, 0, 150, 100), Box(2, 2, 148, 98)), C{0, 0, 0, 0.35f});
  Save(im, name);
}

void Flags() {
  Flag("flag_0", [](Img& im) {  // France
    im.Fill(Box(0, 0, 50, 100), Hex(0x0055a4));
    im.Fill(Box(50, 0, 100, 100), Hex(0xffffff));
    im.Fill(Box(100, 0, 150, 100), Hex(0xef4135));
  });
  Flag("flag_1", [](Img& im) {  // Germany
    im.Fill(Box(0, 0, 150, 34), Hex(0x000000));
    // Starts a row above the end of the black band and covers the overlap; the gold does the same
    // to the red.
    im.Fill(Box(0, 33, 150, 67), Hex(0xdd0000));
    im.Fill(Box(0, 66, 150, 100), Hex(0xffce00));
  });
  Flag("flag_2", [](Img& im) {  // Japan
    im.Fill(Box(0, 0, 150, 100), Hex(0xffffff));
    im.Fill(Circle(75, 50, 30), Hex(0xbc002d));
  });
  Flag("flag_3", [](Img& im) {  // Sweden
    im.Fill(Box(0, 0, 150, 100), Hex(0x006aa7));
    im.Fill(Box(42, 0, 62, 100), Hex(0xfecc00));
    im.Fill(Box(0, 40, 150, 60), Hex(0xfecc00));
  });
  Flag("flag_4", [](Img& im) {  // Italy
    im.Fill(Box(0, 0, 50, 100), Hex(0x009246));
    im.Fill(Box(50, 0, 100, 100), Hex(0xffffff));
    im.Fill(Box(100, 0, 150, 100), Hex(0xce2b37));
  });
  Flag("flag_5", [](Img& im) {  // Brazil
    im.Fill(Box(0, 0, 150, 100), Hex(0x009c3b));
    im.Fill(Poly({{75, 10}, {138, 50}, {75, 90}, {12, 50}}), Hex(0xffdf00));
    im.Fill(Circle(75, 50, 22), Hex(0x002776));
  });
}

// A menu backdrop: sky, sun, hills and a ramp silhouette, per environment.
void Background(int i) {
  static const unsigned skyTop[] = {0x1565c0, 0xff7043, 0x0d1137};
  static const unsigned skyLow[] = {0x90caf9, 0xffcc80, 0x3949ab};
  static const unsigned hill[] = {0x2e7d32, 0x6d4c41, 0x1a237e};
  Img im(640, 360);
  im.Shape(Box(0, 0, 640, 360), [&](float, float y) { return Mix(Hex(skyTop[i]), Hex(skyLow[i]), y / 360); });
  im.Fill(Circle(500, 90, i == 2 ? 26 : 40), i == 2 ? Hex(0xeeeeee) : Hex(0xfff59d, 0.9f));
  // The hills are the tops of large circles centred below the canvas, both peaking at y = 200.
  // Mixing in white makes them paler than the ground drawn over their feet.
  im.Fill(Circle(120, 420, 220), Mix(Hex(hill[i]), Hex(0xffffff), 0.25f));
  im.Fill(Circle(520, 460, 260), Mix(Hex(hill[i]), Hex(0xffffff), 0.15f));
  im.Fill(Box(0, 300, 640, 360), Hex(hill[i]));
  // A ramp and its pillars, the game's own landmark.
  im.Fill(Poly({{230, 300}, {420, 190}, {420, 206}, {262, 300}}), Hex(0x37474f));
  // The pillar tops lie within the ramp's thickness, so no gap opens under the slope: at x = 330
  // the deck spans about 242 to 259 and the pillar starts at 246.
  im.Fill(Box(330, 246, 340, 300), Hex(0x263238));
  im.Fill(Box(400, 204, 410, 300), Hex(0x263238));
  Save(im, "bg_" + std::to_string(i));
}

// Snowy peaks by day: pale sky, ridges with white tops, the ramp in front.
void PeaksBackground() {
  Img im(640, 360);
  im.Shape(Box(0, 0, 640, 360), [&](float, float y) { return Mix(Hex(0x4f8fd6), Hex(0xdfeaf5), y / 360); });
  im.Fill(Circle(500, 90, 36), Hex(0xfffde7, 0.9f));
  struct Peak {
    float x, top, half;
  } peaks[] = {{90, 150, 170}, {300, 110, 200}, {520, 140, 190}, {660, 180, 150}};
  for (const Peak& p : peaks) {
    im.Fill(Poly({{p.x - p.half, 300}, {p.x, p.top}, {p.x + p.half, 300}}), Hex(0x546e7a));
    // The same 0.35 for height and half width keeps the cap's sides on the peak's slopes. The
    // first peak, 150 high, gets snow down to y = 202.5 and 59.5 to either side.
    float snow = (300 - p.top) * 0.35f, w = p.half * 0.35f;
    im.Fill(Poly({{p.x - w, p.top + snow}, {p.x, p.top}, {p.x + w, p.top + snow}}), Hex(0xf5f9fc));
  }
  im.Fill(Box(0, 300, 640, 360), Hex(0xe3edf5));
  im.Fill(Poly({{230, 300}, {420, 190}, {420, 206}, {262, 300}}), Hex(0x37474f));
  im.Fill(Box(330, 246, 340, 300), Hex(0x263238));
  im.Fill(Box(400, 204, 410, 300), Hex(0x263238));
  Save(im, "bg_3");
}

// A sea with islands by day: the horizon low, sand and palms of green.
void IslandsBackground() {
  Img im(640, 360);
  // The gradient ends at the horizon, y = 250; below it t passes 1, but the sea painted next
  // covers those rows.
  im.Shape(Box(0, 0, 640, 360), [&](float, float y) { return Mix(Hex(0x1e88e5), Hex(0xb3e5fc), y / 250); });
  im.Fill(Circle(500, 90, 40), Hex(0xfff59d, 0.9f));
  im.Shape(Box(0, 250, 640, 360), [&](float, float y) { return Mix(Hex(0x29b6f6), Hex(0x0277bd), (y - 250) / 110); });
  struct Isle {
    float x, y, r;
  } isles[] = {{110, 300, 80}, {560, 285, 60}, {350, 268, 34}};
  // Flat islands: the upper half of an ellipse, sand under a green hump.
  auto mound = [](float cx, float cy, float rx, float ry) {
    std::vector<std::pair<float, float>> pts;
    for (int k = 0; k <= 24; ++k) {
      // Runs from the left end over the top to the right end; Poly's closing edge forms the flat
      // base.
      float a = 3.14159265f * static_cast<float>(k) / 24.0f;
      pts.push_back({cx - rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return Poly(pts);
  };
  for (const Isle& i : isles) {
    im.Fill(mound(i.x, i.y, i.r, i.r * 0.28f), Hex(0xffe082));
    // Narrower but taller than the sand and raised a little: on the first island the green spans y
    // = 264 to 296, leaving sand visible below it down to 300.
    im.Fill(mound(i.x, i.y - i.r * 0.05f, i.r * 0.75f, i.r * 0.4f), Hex(0x43a047));
  }
  // The ramp of the other backdrops moved down 30 pixels, with pillars running on to the bottom
  // edge of the picture.
  im.Fill(Poly({{230, 330}, {420, 220}, {420, 236}, {262, 330}}), Hex(0x37474f));
  im.Fill(Box(330, 276, 340, 360), Hex(0x263238));
  im.Fill(Box(400, 234, 410, 360), Hex(0x263238));
  Save(im, "bg_4");
}

void Stand() {
  Img im(256, 64);
  // The radius is half the height of 48, which gives fully round ends.
  im.Fill(RoundRect(4, 8, 252, 56, 24), Hex(0x000000, 0.35f));
  Save(im, "stand_shadow");
}

}  // namespace

int main(int argc, char** argv) {
  // An argument overrides the content folder set at build time.
  dir = argc > 1 ? argv[1] : std::string(SKY_CONTENT_DIR) + "/sprites/menu";
  std::filesystem::create_directories(dir);
  Button("button_blue", 0x42a5f5, 0x1565c0, 0x0d47a1);
  Button("button_green", 0x66bb6a, 0x2e7d32, 0x1b5e20);
  Button("button_orange", 0xffb74d, 0xef6c00, 0xbf360c);
  Button("button_grey", 0x90a4ae, 0x455a64, 0x263238);
  Button("button_selected", 0xfff176, 0xf9a825, 0xf57f17);
  Padlock();
  VideoMarker();
  Coin();
  Gem();
  Arrow("arrow_left", false);
  Arrow("arrow_right", true);
  Gear();
  Star();
  Shield();
  Grid();
  BackIcon();
  Check();
  Panel();
  for (int i = 0; i < 4; ++i) Avatar(i);
  Flags();
  for (int i = 0; i < 3; ++i) Background(i);
  PeaksBackground();
  IslandsBackground();
  Stand();
  // Save has already named each file that failed, so only the status is left to report.
  if (failures) return 1;
  std::printf("make_menu_art: sprites written to %s\n", dir.c_str());
  return 0;
}
