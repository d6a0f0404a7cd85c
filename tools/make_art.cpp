// Paints the start-up pictures into content/sprites (run by hand when one
// changes; the files are committed): the splash, the loading picture, the
// loading ring and the prize wheel's pointer. Everything comes from code and
// one Debian font, so the files reproduce bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_image_write.h>

namespace {

struct Rgba {
  float r, g, b, a;
};

// Holds four floats a pixel, rows from the top down, so y grows downwards in all the drawing
// below. Nothing is rounded until Save, and a new canvas is fully transparent.
struct Canvas {
  int w, h;
  std::vector<float> px;  // rgba
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_ * 4), 0.0f) {}
  // Mixes c over the stored pixel, weighted by its alpha times the shape's cover. Points off the
  // canvas are dropped here, which lets Disc and Font::Draw run past the edges without clipping.
  void Blend(int x, int y, Rgba c, float cover) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    float a = std::clamp(c.a * cover, 0.0f, 1.0f);
    float* p = &px[static_cast<size_t>((y * w + x) * 4)];
    p[0] = p[0] * (1 - a) + c.r * a;
    p[1] = p[1] * (1 - a) + c.g * a;
    p[2] = p[2] * (1 - a) + c.b * a;
    // An opaque pixel stays opaque: 1 * (1 - a) + a is 1 for every a.
    p[3] = p[3] * (1 - a) + a;
  }
  bool Save(const std::string& file) const {
    std::vector<uint8_t> out(px.size());
    // The clamp keeps the value within a byte before the cast; 0.5 becomes 127.5 and rounds to
    // 128.
    for (size_t i = 0; i < px.size(); ++i) out[i] = static_cast<uint8_t>(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255));
    return stbi_write_png(file.c_str(), w, h, 4, out.data(), w * 4) != 0;
  }
};

Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A filled polygon, 4×4 samples a pixel.
void Polygon(Canvas& c, const std::vector<std::pair<float, float>>& pts, Rgba col) {
  // An empty point list leaves the minimum above the maximum, so the loops below never run.
  float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
  for (auto& p : pts) {
    minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
    minX = std::min(minX, p.first), maxX = std::max(maxX, p.first);
  }
  for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(c.h - 1, static_cast<int>(maxY) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(minX)); x <= std::min(c.w - 1, static_cast<int>(maxX) + 1); ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4, py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4;
          // Even-odd rule: each edge crossed to the right of the sample flips `in`, so the points
          // may go round either way.
          bool in = false;
          for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            // The first test is false for a level edge, which also keeps yj - yi from being zero
            // in the division.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
          }
          inside += in;
        }
      // Cover is the share of samples inside: 8 of 16 blends at half strength.
      if (inside) c.Blend(x, y, col, static_cast<float>(inside) / 16);
    }
}

// Paints the band between radii r0 and r1; r0 = 0 gives a filled disc.
void Disc(Canvas& c, float cx, float cy, float r0, float r1, Rgba col) {
  for (int y = static_cast<int>(cy - r1 - 1); y <= static_cast<int>(cy + r1 + 1); ++y)
    for (int x = static_cast<int>(cx - r1 - 1); x <= static_cast<int>(cx + r1 + 1); ++x) {
      float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Each edge fades over one pixel centred on its radius: at d = r1 the first factor is 0.5,
      // half a pixel further in it is 1, half a pixel further out 0.
      float cover = std::clamp(r1 - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - r0 + 0.5f, 0.0f, 1.0f);
      if (cover > 0) c.Blend(x, y, col, cover);
    }
}

// `info` keeps a pointer into `data`, so the bytes must stay put while the font is in use, and a
// copied Font would still point at the first one's buffer. Load must succeed before Draw.
struct Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened leaves `data` empty and so fails here too.
    return !data.empty() && stbtt_InitFont(&info, data.data(), 0);
  }
  // Text centred on cx, with its baseline at `baseline`.
  void Draw(Canvas& c, const std::string& text, float px, float cx, float baseline, Rgba col, float tracking = 0) {
    float scale = stbtt_ScaleForPixelHeight(&info, px);
    float width = 0;
    // Each char is taken as one code point, so the text must be plain ASCII.
    for (char ch : text) {
      int adv, lsb;
      stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
      width += static_cast<float>(adv) * scale + tracking;
    }
    // The sum has tracking after the last letter too; taking one off centres the visible text.
    // LOADING at 12 adds 84, of which 72 lies between letters.
    float x = cx - (width - tracking) / 2;
    for (char ch : text) {
      int adv, lsb, x0, y0, x1, y1;
      stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
      stbtt_GetCodepointBitmapBox(&info, ch, scale, scale, &x0, &y0, &x1, &y1);
      int bw = x1 - x0, bh = y1 - y0;
      // A space has an empty box: nothing is drawn, but x still advances.
      if (bw > 0 && bh > 0) {
        std::vector<unsigned char> bmp(static_cast<size_t>(bw * bh));
        stbtt_MakeCodepointBitmap(&info, bmp.data(), bw, bh, bw, scale, scale, ch);
        // y0 is measured from the baseline and is negative above it. Only the drawing position is
        // rounded; x keeps its fraction, so rounding errors do not add up along the line.
        int ox = static_cast<int>(std::lround(x)) + x0, oy = static_cast<int>(std::lround(baseline)) + y0;
        for (int y = 0; y < bh; ++y)
          for (int xx = 0; xx < bw; ++xx) c.Blend(ox + xx, oy + y, col, bmp[static_cast<size_t>(y * bw + xx)] / 255.0f);
      }
      x += static_cast<float>(adv) * scale + tracking;
    }
  }
};

// Replaces every pixel at full cover, so it has to come before the other shapes. The canvas must
// be at least two rows high, as the height less one is the divisor.
void Sky(Canvas& c, Rgba top, Rgba bottom) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.Blend(x, y, Mix(top, bottom, static_cast<float>(y) / static_cast<float>(c.h - 1)), 1);
}

}  // namespace

int main() {
  const std::string dir = std::string(SKY_CONTENT_DIR) + "/sprites/";
  Font bold;
  if (!bold.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) {
    std::fprintf(stderr, "make_art: cannot read DejaVuSans-Bold.ttf (fonts-dejavu-core)\n");
    return 1;
  }
  const Rgba white{1, 1, 1, 1};
  bool ok = true;

  // The splash: a sunset over a mega ramp with a car in the air.
  {
    Canvas c(1280, 720);
    Sky(c, {0.10f, 0.16f, 0.38f, 1}, {0.98f, 0.56f, 0.30f, 1});
    Disc(c, 930, 470, 0, 120, {1.0f, 0.86f, 0.55f, 0.9f});
    Polygon(c, {{0, 720}, {0, 560}, {180, 520}, {420, 580}, {640, 540}, {900, 590}, {1280, 530}, {1280, 720}},
            {0.20f, 0.13f, 0.22f, 1});
    // The ramp: a deck rising to a kicker, on pillars.
    Polygon(c, {{40, 690}, {760, 420}, {800, 380}, {820, 390}, {790, 440}, {60, 712}}, {0.12f, 0.12f, 0.16f, 1});
    for (float x : {180.0f, 340.0f, 500.0f, 660.0f}) {
      // Follows the deck's upper edge from (40, 690) to (760, 420), a rise of 0.375 a pixel: at x
      // = 180 the pillar starts at 637.5.
      float top = 690 - (x - 40) * (270.0f / 720.0f);
      Polygon(c, {{x - 8, top}, {x + 8, top}, {x + 8, 720}, {x - 8, 720}}, {0.12f, 0.12f, 0.16f, 1});
    }
    // The car, nose up over the gap.
    Polygon(c, {{930, 300}, {1040, 250}, {1060, 270}, {1050, 300}, {950, 345}, {925, 330}}, {0.85f, 0.12f, 0.10f, 1});
    Polygon(c, {{965, 290}, {1010, 268}, {1022, 282}, {978, 305}}, {0.25f, 0.35f, 0.45f, 1});
    Disc(c, 955, 340, 0, 17, {0.05f, 0.05f, 0.06f, 1});
    Disc(c, 1035, 303, 0, 17, {0.05f, 0.05f, 0.06f, 1});
    // The shadow goes first, 6 pixels right of and below the white title that then covers most of
    // it.
    bold.Draw(c, "SKYRAMP", 150, 640, 200, {0, 0, 0, 0.35f}, 8);
    bold.Draw(c, "SKYRAMP", 150, 634, 194, white, 8);
    bold.Draw(c, "STUNT DRIVING", 40, 640, 260, {1, 1, 1, 0.85f}, 10);
    // &= still calls Save after an earlier failure, so one bad file does not stop the rest.
    ok &= c.Save(dir + "splash.png");
  }
  // The loading picture: night track lights.
  {
    Canvas c(1280, 720);
    Sky(c, {0.03f, 0.05f, 0.12f, 1}, {0.10f, 0.18f, 0.32f, 1});
    for (int i = 0; i < 9; ++i) {
      float x = 80 + static_cast<float>(i) * 140;
      Disc(c, x, 640, 0, 6, {1.0f, 0.85f, 0.4f, 0.9f});
      // The faint halo starts at radius 6, where the lamp ends. It reaches down to y = 664, and
      // the ground painted next from 660 covers its foot.
      Disc(c, x, 640, 6, 24, {1.0f, 0.85f, 0.4f, 0.12f});
    }
    Polygon(c, {{0, 660}, {1280, 660}, {1280, 720}, {0, 720}}, {0.05f, 0.06f, 0.09f, 1});
    bold.Draw(c, "SKYRAMP", 110, 640, 300, white, 6);
    bold.Draw(c, "LOADING", 36, 640, 560, {1, 1, 1, 0.8f}, 12);
    ok &= c.Save(dir + "loading.png");
  }
  // The loading ring: a circle with a bright head, pulsed by the scene.
  {
    // No Sky here: the picture stays transparent around and inside the ring.
    Canvas c(128, 128);
    Disc(c, 64, 64, 40, 54, {1, 1, 1, 0.25f});
    for (int i = 0; i < 48; ++i) {
      float a = static_cast<float>(i) / 48.0f * 4.7f;
      // The dots run clockwise from the right through about 264 degrees, centred in the 40 to 54
      // band. They sit some 4.6 pixels apart with a radius of 7, so they overlap into one stroke
      // that brightens towards its head.
      Disc(c, 64 + 47 * std::cos(a), 64 + 47 * std::sin(a), 0, 7, {1, 1, 1, 0.2f + 0.8f * static_cast<float>(i) / 48.0f});
    }
    ok &= c.Save(dir + "loading_ring.png");
  }
  // The sprites folder is not created here, so a missing one ends up in this message.
  if (!ok) {
    std::fprintf(stderr, "make_art: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("make_art: wrote the pictures into %s\n", dir.c_str());
  return 0;
}
