// Draws the game's desktop icon: the scalable SVG and the PNGs at the sizes
// desktops look for, from one list of shapes, so the two never drift apart.
// Run by hand when the icon changes; the files are committed:
//
//   build/make_icons packaging/icons
//
// The picture, on a 256-unit square: an evening sky in a rounded tile, a
// ramp rising from the lower left, and a car leaving its lip nose-up.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Components run from 0 to 1 and carry no alpha; transparency in the PNGs comes only from the
// tile's outline.
struct Color {
  float r, g, b;
};
// In picture units, with y growing downward as in SVG.
struct Pt {
  float x, y;
};

// A filled shape: a polygon (corners in order) or a circle.
struct Shape {
  // Closed implicitly: the last corner joins the first.
  std::vector<Pt> poly;
  Pt center{0, 0};
  // Above zero selects the circle and makes poly ignored; zero selects the polygon.
  float radius = 0;
  Color color;
};

// WriteSvg spells 256 out in its header and background, so a change here has to be made there too.
constexpr float kUnits = 256;
constexpr float kCorner = 48;  // the tile's corner radius
const Color kSkyTop{0.16f, 0.35f, 0.78f}, kSkyBottom{0.98f, 0.62f, 0.29f};

// The car's body, tilted about its centre by the take-off angle.
std::vector<Pt> Tilted(std::vector<Pt> pts, Pt c, float degrees) {
  // With y pointing down, a positive angle turns clockwise on screen, so the car's -18 lifts its
  // right-hand end: the corner (232, 92) lands near (226.8, 75.1).
  float a = degrees * 3.14159265f / 180.0f, s = std::sin(a), k = std::cos(a);
  for (Pt& p : pts) {
    // Both offsets are taken before p is overwritten, because each new coordinate needs both old
    // ones.
    float x = p.x - c.x, y = p.y - c.y;
    p = {c.x + x * k - y * s, c.y + x * s + y * k};
  }
  return pts;
}

// Order is back to front: both writers let a later shape cover an earlier one, so the glass must
// follow the body and each hub its tyre.
std::vector<Shape> Picture() {
  std::vector<Shape> v;
  const Color ramp{0.18f, 0.20f, 0.26f}, lip{0.95f, 0.83f, 0.25f}, car{0.86f, 0.13f, 0.15f},
      glass{0.70f, 0.86f, 0.98f}, tyre{0.08f, 0.08f, 0.10f}, hub{0.80f, 0.80f, 0.84f};
  v.push_back({{{0, 256}, {0, 200}, {150, 150}, {172, 150}, {172, 256}}, {}, 0, ramp});
  v.push_back({{{0, 200}, {150, 150}, {150, 160}, {0, 212}}, {}, 0, lip});
  const Pt c{176, 100};
  const float tilt = -18;
  v.push_back({Tilted({{128, 112}, {136, 92}, {160, 88}, {176, 70}, {206, 70}, {222, 88}, {232, 92}, {232, 112}},
                      c, tilt),
               {}, 0, car});
  v.push_back({Tilted({{166, 88}, {180, 74}, {202, 74}, {214, 88}}, c, tilt), {}, 0, glass});
  // Only the wheel centres need turning, as a circle looks the same at any angle.
  for (Pt w : Tilted({{150, 114}, {210, 114}}, c, tilt)) {
    v.push_back({{}, w, 15, tyre});
    v.push_back({{}, w, 6, hub});
  }
  return v;
}

bool InTile(float x, float y) {
  // The nearest point of the inner square that the corner arcs are centred on. For (0, 0) it is
  // (48, 48), whose squared distance 4608 exceeds 48 * 48 = 2304, so the corner is cut off; (0,
  // 128) is exactly 48 away and stays in.
  float cx = std::clamp(x, kCorner, kUnits - kCorner), cy = std::clamp(y, kCorner, kUnits - kCorner);
  return x >= 0 && y >= 0 && x <= kUnits && y <= kUnits &&
         (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kCorner * kCorner;
}

bool Inside(const Shape& s, float x, float y) {
  if (s.radius > 0) return (x - s.center.x) * (x - s.center.x) + (y - s.center.y) * (y - s.center.y) <= s.radius * s.radius;
  bool in = false;
  // Even-odd rule: count the edges crossed by a ray going right from the point; an odd count means
  // inside. j trails i by one, starting at the last corner to close the outline.
  for (size_t i = 0, j = s.poly.size() - 1; i < s.poly.size(); j = i++) {
    const Pt &a = s.poly[i], &b = s.poly[j];
    // The one-sided test counts a shared corner once and skips horizontal edges, so the division
    // never meets a zero height.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// 4x4 samples a pixel: edges come out smooth even at 16 pixels.
bool WritePng(const std::vector<Shape>& shapes, int size, const std::string& file) {
  constexpr int kSub = 4;
  std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int pxl = 0; pxl < size; ++pxl) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          // Sample centres in picture units: at size 16 the first one is 0.125 * 256 / 16 = 2.
          float x = (pxl + (sx + 0.5f) / kSub) * kUnits / size, y = (py + (sy + 0.5f) / kSub) * kUnits / size;
          if (!InTile(x, y)) continue;
          float t = y / kUnits;
          Color c{kSkyTop.r + (kSkyBottom.r - kSkyTop.r) * t, kSkyTop.g + (kSkyBottom.g - kSkyTop.g) * t,
                  kSkyTop.b + (kSkyBottom.b - kSkyTop.b) * t};
          // No early exit, since the last shape that contains the sample is the one on top.
          for (const Shape& s : shapes)
            if (Inside(s, x, y)) c = s.color;
          r += c.r, g += c.g, b += c.b, a += 1;
        }
      unsigned char* o = &px[(static_cast<size_t>(py) * size + pxl) * 4];
      // Colour is averaged over the samples inside the tile, alpha over all 16. With 4 inside,
      // alpha is 64 and the colour stays undimmed; with none, the test on a avoids dividing by
      // zero.
      float n = kSub * kSub;
      // Straight (not premultiplied) alpha, as PNG wants it.
      o[0] = static_cast<unsigned char>(a > 0 ? std::lround(255 * r / a) : 0);
      o[1] = static_cast<unsigned char>(a > 0 ? std::lround(255 * g / a) : 0);
      o[2] = static_cast<unsigned char>(a > 0 ? std::lround(255 * b / a) : 0);
      o[3] = static_cast<unsigned char>(std::lround(255 * a / n));
    }
  return stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4) != 0;
}

std::string Hex(Color c) {
  // Room for '#', six digits and the terminator, which holds while components stay within 0 to 1.
  // kSkyTop gives #2959c7.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
  return buf;
}

bool WriteSvg(const std::vector<Shape>& shapes, const std::string& file) {
  std::ofstream f(file);
  f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
    << "  <defs>\n    <linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
    << "      <stop offset=\"0\" stop-color=\"" << Hex(kSkyTop) << "\"/>\n"
    << "      <stop offset=\"1\" stop-color=\"" << Hex(kSkyBottom) << "\"/>\n"
    << "    </linearGradient>\n    <clipPath id=\"tile\"><rect width=\"256\" height=\"256\" rx=\"" << kCorner
    << "\"/></clipPath>\n  </defs>\n"
    << "  <g clip-path=\"url(#tile)\">\n    <rect width=\"256\" height=\"256\" fill=\"url(#sky)\"/>\n";
  char buf[64];
  for (const Shape& s : shapes) {
    if (s.radius > 0) {
      // The outer quotes are missing on purpose: the text streamed around buf opens the first
      // attribute and closes the last.
      std::snprintf(buf, sizeof buf, "%.2f\" cy=\"%.2f\" r=\"%.2f", s.center.x, s.center.y, s.radius);
      f << "    <circle cx=\"" << buf << "\" fill=\"" << Hex(s.color) << "\"/>\n";
      continue;
    }
    f << "    <polygon points=\"";
    for (size_t i = 0; i < s.poly.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%s%.2f,%.2f", i ? " " : "", s.poly[i].x, s.poly[i].y);
      f << buf;
    }
    f << "\" fill=\"" << Hex(s.color) << "\"/>\n";
  }
  f << "  </g>\n</svg>\n";
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTDIR\n");
    // Status 2 marks wrong usage, 1 a failed write.
    return 2;
  }
  fs::path out = argv[1];
  fs::create_directories(out);
  const auto shapes = Picture();
  bool ok = WriteSvg(shapes, (out / "skyramp.svg").string());
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
    ok = WritePng(shapes, size, (out / ("skyramp-" + std::to_string(size) + ".png")).string()) && ok;
  if (!ok) std::fprintf(stderr, "make_icons: cannot write into %s\n", out.string().c_str());
  return ok ? 0 : 1;
}
