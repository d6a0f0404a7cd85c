// Makes the game's shipped art from code: vehicle meshes as glTF 2.0 binary
// (.glb), their paint palettes, track surfaces, scenery textures, the finish's
// confetti paper and the UI skin as PNG.
//
//   make_game_art [content folder]     (default: the source tree's content/)
//
// Every byte follows from the code (our own noise, no clock, no locale), so
// running it again reproduces the files bit for bit. A designer who wants to
// replace a piece drops a file of the same name in place; this tool skips any
// file listed in content/art_overrides.txt so it never writes over one.
#include <stb_image_write.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::set<std::string> g_overrides;
int g_written = 0;

bool Skip(const std::string& rel) {
  if (!g_overrides.count(rel)) return false;
  std::printf("make_game_art: %s is a designer's file; left alone\n", rel.c_str());
  return true;
}

struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  float operator()() {  // 0..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// ------------------------------------------------------------------ images

struct Rgba {
  float r, g, b, a;
};
Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba Hex(uint32_t h, float a = 1) {
  return {static_cast<float>((h >> 16) & 255) / 255.0f, static_cast<float>((h >> 8) & 255) / 255.0f,
          static_cast<float>(h & 255) / 255.0f, a};
}

struct Image {
  int w, h;
  std::vector<Rgba> px;
  Image(int w_, int h_, Rgba fill = {0, 0, 0, 0}) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), fill) {}
  Rgba& at(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
  void Rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) at(x, y) = c;
  }
};

void WritePng(const std::string& rel, const Image& img) {
  if (Skip(rel)) return;
  std::vector<uint8_t> bytes(img.px.size() * 4);
  auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (size_t i = 0; i < img.px.size(); ++i) {
    bytes[i * 4 + 0] = b(img.px[i].r);
    bytes[i * 4 + 1] = b(img.px[i].g);
    bytes[i * 4 + 2] = b(img.px[i].b);
    bytes[i * 4 + 3] = b(img.px[i].a);
  }
  fs::path p = g_root / rel;
  fs::create_directories(p.parent_path());
  if (!stbi_write_png(p.c_str(), img.w, img.h, 4, bytes.data(), img.w * 4)) {
    std::fprintf(stderr, "make_game_art: cannot write %s\n", p.c_str());
    std::exit(1);
  }
  ++g_written;
}

// Signed distance to a rounded rectangle centred in a w×h image (pixels;
// negative inside).
float RoundedBox(float x, float y, float w, float h, float radius) {
  float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - radius), qy = std::fabs(y - h * 0.5f) - (h * 0.5f - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A white rounded panel for 9-slicing: soft edge, a lighter rim inside and a
// gentle fall of shade from top to bottom; the UI tints it with its colour.
Image Panel(int size, float radius, float rim, float shade) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = RoundedBox(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(size),
                           static_cast<float>(size), radius);
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      float v = 1.0f - shade * static_cast<float>(y) / static_cast<float>(size);
      if (d > -rim) v = std::min(1.0f, v + 0.15f);  // the rim catches the light
      img.at(x, y) = {v, v, v, a};
    }
  return img;
}

// A pedal plate: rounded, with raised horizontal ribs for grip.
Image Pedal(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float d = RoundedBox(fx, fy, static_cast<float>(w), static_cast<float>(h), 14);
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      float v = 0.82f;
      if (d > -5) v = 1.0f;  // metal rim
      else {
        float inset = RoundedBox(fx, fy, static_cast<float>(w) - 24, static_cast<float>(h) - 24, 8);
        if (inset < 0) {
          float rib = std::fmod(fy - 12, 16.0f);
          v = rib < 8 ? 0.62f : 0.9f;  // grooves and ribs
          if (rib >= 7 && rib < 8) v = 1.0f;
        }
      }
      img.at(x, y) = {v, v, v, a};
    }
  return img;
}

Image Ring(int size, float thickness) {
  Image img(size, size);
  float c = static_cast<float>(size) * 0.5f, r = c - 1.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
      float d = std::fabs(std::sqrt(dx * dx + dy * dy) - (r - thickness * 0.5f)) - thickness * 0.5f;
      img.at(x, y) = {1, 1, 1, std::clamp(0.5f - d, 0.0f, 1.0f)};
    }
  return img;
}

Image Disc(int size) {
  Image img(size, size);
  float c = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy) - (c - 1.5f);
      float v = 1.0f - 0.18f * (dy + c) / static_cast<float>(size);
      if (d > -3) v = 1.0f;
      img.at(x, y) = {v, v, v, std::clamp(0.5f - d, 0.0f, 1.0f)};
    }
  return img;
}

void WriteSpriteJson(const std::string& rel, const std::string& png, int border) {
  if (Skip(rel)) return;
  nlohmann::json j = {{"texture", png}, {"border", {border, border, border, border}}};
  fs::path p = g_root / rel;
  std::ofstream(p) << j.dump(1) << "\n";
  ++g_written;
}

// Track surfaces. The kit maps the driving surface across its width (u 0..1
// from the left edge) and along it in 4 m tiles (v), the sides by height.
Image Asphalt(bool markings) {
  const int S = 256;
  Image img(S, S);
  Noise n(7);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float g = 0.22f + 0.07f * n() + ((n() > 0.985f) ? 0.12f : 0.0f);  // grain and the odd pale stone
      img.at(x, y) = {g, g, g * 1.04f, 1};
    }
  if (!markings) return img;
  // Edge strips: red and white kerb blocks along the side; a white line
  // inside. Alpha is the glow mask (0 glows at night, see RenderSettings::glow).
  const int kerb = 10;
  for (int y = 0; y < S; ++y) {
    Rgba k = (y / 32) % 2 ? Hex(0xd8d8d8, 0) : Hex(0xc8261e, 0);
    img.Rect(0, y, kerb, y + 1, k);
    img.Rect(S - kerb, y, S, y + 1, k);
    img.Rect(kerb + 4, y, kerb + 8, y + 1, Hex(0xe8e8e0, 0));
    img.Rect(S - kerb - 8, y, S - kerb - 4, y + 1, Hex(0xe8e8e0, 0));
  }
  // Dashed centre line: half of each 4 m tile.
  img.Rect(S / 2 - 2, 0, S / 2 + 2, S / 2, Hex(0xf0d040, 0.5f));
  return img;
}

Image Checker(uint32_t a, uint32_t b, int squares) {
  const int S = 256;
  Image img(S, S);
  int cell = S / squares;
  Noise n(11);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      Rgba c = ((x / cell) + (y / cell)) % 2 ? Hex(a) : Hex(b);
      float g = 0.96f + 0.04f * n();
      img.at(x, y) = {c.r * g, c.g * g, c.b * g, 1};
    }
  // Kerb strips on both edges, as on the road.
  for (int y = 0; y < S; ++y) {
    Rgba k = (y / 32) % 2 ? Hex(0xffffff, 0) : Hex(0xd0201a, 0);
    img.Rect(0, y, 10, y + 1, k);
    img.Rect(S - 10, y, S, y + 1, k);
  }
  return img;
}

// A facade of a tower block: rows of windows, about a third of them lit.
Image Windows() {
  const int S = 128;
  Image img(S, S, Hex(0x1a2030));
  Noise n(3);
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 8; ++col) {
      float r = n();
      Rgba c = r < 0.35f ? Hex(0xffd27a) : r < 0.45f ? Hex(0x9fd0ff) : Hex(0x0c1018);
      img.Rect(col * 16 + 3, row * 8 + 2, col * 16 + 13, row * 8 + 6, c);
    }
  return img;
}

// The colours a heightfield takes by height (u: 0 lowest, 1 highest) and a
// little by slope noise (v), for each kind of land.
Image Ramp(const std::vector<std::pair<float, uint32_t>>& stops, uint32_t seed) {
  const int W = 256, H = 16;
  Image img(W, H);
  Noise n(seed);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / W;
      size_t i = 0;
      while (i + 1 < stops.size() && stops[i + 1].first <= u) ++i;
      Rgba c = Hex(stops[i].second);
      if (i + 1 < stops.size()) {
        float t = (u - stops[i].first) / std::max(stops[i + 1].first - stops[i].first, 1e-4f);
        c = Mix(c, Hex(stops[i + 1].second), std::clamp(t * t * (3 - 2 * t), 0.0f, 1.0f));
      }
      float g = 0.93f + 0.07f * n();
      img.at(x, y) = {c.r * g, c.g * g, c.b * g, 1};
    }
  return img;
}

Image Cloud() {
  const int W = 128, H = 64;
  Image img(W, H);
  // A few overlapping soft blobs, flat at the bottom.
  const float blobs[][3] = {{40, 36, 22}, {64, 30, 28}, {90, 36, 20}, {54, 40, 18}, {78, 42, 18}};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float a = 0;
      for (auto& b : blobs) {
        float dx = (static_cast<float>(x) - b[0]) / b[2], dy = (static_cast<float>(y) - b[1]) / b[2];
        a = std::max(a, 1.0f - std::sqrt(dx * dx + dy * dy));
      }
      a = std::clamp(a * 2.2f, 0.0f, 1.0f);
      float v = 0.85f + 0.15f * (1.0f - static_cast<float>(y) / H);
      img.at(x, y) = {v, v, std::min(1.0f, v + 0.03f), a * a * (3 - 2 * a)};
    }
  return img;
}

// A piece of confetti paper, white: each piece takes its colour from its
// particle. Its edge eases over a pixel inside a clear border, so a piece a
// few pixels across still has smooth sides; a fold across the diagonal leaves
// one half a shade darker, and a little grain keeps it from looking flat.
Image ConfettiPaper() {
  const int S = 32;
  Image img(S, S);
  Noise grain(17);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float d = RoundedBox(fx, fy, static_cast<float>(S), static_cast<float>(S), 2);
      float a = std::clamp(-d - 1.0f, 0.0f, 1.0f);
      float fold = std::clamp((fx - fy) * 0.5f + 0.5f, 0.0f, 1.0f);  // 0 above the fold, 1 below
      float v = 1.0f - 0.14f * fold - 0.05f * grain();
      img.at(x, y) = {v, v, v, a};
    }
  return img;
}

// ------------------------------------------------------------------ meshes

struct Vec3f {
  float x, y, z;
};
Vec3f operator-(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f operator+(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f operator*(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3f Cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3f Norm(Vec3f a) {
  float l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0f / l) : Vec3f{0, 1, 0};
}

// Palette swatches: a 4×4 grid of flat colours in one texture; every part
// of a model samples the middle of its swatch.
enum Swatch { kPaint, kPaintDark, kGlass, kHeadlight, kTaillight, kTrim, kChrome, kTyre, kRim, kStripe, kUnder, kSwatches };

struct Mesh {
  std::vector<float> pos, nrm, uv;
  std::vector<uint32_t> idx;
  void Vertex(Vec3f p, Vec3f n, Swatch s) {
    pos.insert(pos.end(), {p.x, p.y, p.z});
    nrm.insert(nrm.end(), {n.x, n.y, n.z});
    int i = static_cast<int>(s);
    uv.insert(uv.end(), {(static_cast<float>(i % 4) + 0.5f) / 4.0f, (static_cast<float>(i / 4) + 0.5f) / 4.0f});
  }
  // A flat face turned away from `inside`; corners in order round it.
  void Face(std::vector<Vec3f> c, Vec3f inside, Swatch s) {
    if (c.size() < 3) return;
    Vec3f n = Cross(c[1] - c[0], c[2] - c[0]);
    if (Dot(n, n) < 1e-12f && c.size() > 3) n = Cross(c[2] - c[0], c[3] - c[0]);
    if (Dot(n, n) < 1e-12f) return;
    Vec3f mid{0, 0, 0};
    for (auto& p : c) mid = mid + p;
    mid = mid * (1.0f / static_cast<float>(c.size()));
    if (Dot(n, mid - inside) < 0) {
      std::reverse(c.begin(), c.end());
      n = n * -1.0f;
    }
    n = Norm(n);
    uint32_t base = static_cast<uint32_t>(pos.size() / 3);
    for (auto& p : c) Vertex(p, n, s);
    for (uint32_t i = 1; i + 1 < c.size(); ++i) idx.insert(idx.end(), {base, base + i, base + i + 1});
  }
  void Box(Vec3f lo, Vec3f hi, Swatch s) {
    Vec3f m = (lo + hi) * 0.5f;
    auto P = [&](int x, int y, int z) { return Vec3f{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z}; };
    Face({P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1)}, m, s);
    Face({P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1)}, m, s);
    Face({P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1)}, m, s);
    Face({P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1)}, m, s);
    Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, m, s);
    Face({P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1)}, m, s);
  }
};

// One cross-section of a lofted body: at `z`, from `bottom` to `top`, half
// as wide as `half` at the bottom and `topHalf` at the top.
struct Station {
  float z, bottom, top, half, topHalf;
};

// Joins the stations with faces: sides, top and bottom, both ends capped.
// `topSwatch(i)` picks the colour of the top between stations i and i+1, and
// `sideSwatch` the sides (glass for a cabin).
template <class TopFn>
void Loft(Mesh& m, const std::vector<Station>& st, Swatch sideSwatch, Swatch bottomSwatch, TopFn topSwatch, float chamfer) {
  float cy = 0, cz = 0;
  for (auto& s : st) {
    cy += (s.bottom + s.top) * 0.5f;
    cz += s.z;
  }
  cy /= static_cast<float>(st.size());
  cz /= static_cast<float>(st.size());
  // Section outline, counter-clockwise seen from the front: a chamfer at
  // each top corner so the body catches the light on its shoulders.
  auto ring = [&](const Station& s) {
    float c = std::min(chamfer, (s.top - s.bottom) * 0.4f);
    return std::array<Vec3f, 6>{Vec3f{-s.half, s.bottom, s.z}, Vec3f{s.half, s.bottom, s.z},
                                Vec3f{s.half, s.top - c, s.z}, Vec3f{s.topHalf, s.top, s.z},
                                Vec3f{-s.topHalf, s.top, s.z}, Vec3f{-s.half, s.top - c, s.z}};
  };
  for (size_t i = 0; i + 1 < st.size(); ++i) {
    auto a = ring(st[i]), b = ring(st[i + 1]);
    float zm = (st[i].z + st[i + 1].z) * 0.5f;
    Vec3f inside{0, cy, zm};
    m.Face({a[0], a[1], b[1], b[0]}, {0, cy + 10, zm}, bottomSwatch);
    m.Face({a[1], a[2], b[2], b[1]}, inside, sideSwatch);
    m.Face({a[2], a[3], b[3], b[2]}, inside, sideSwatch == kGlass ? topSwatch(i) : sideSwatch);
    m.Face({a[3], a[4], b[4], b[3]}, {0, -10, zm}, topSwatch(i));
    m.Face({a[4], a[5], b[5], b[4]}, inside, sideSwatch == kGlass ? topSwatch(i) : sideSwatch);
    m.Face({a[5], a[0], b[0], b[5]}, inside, sideSwatch);
  }
  auto f = ring(st.front()), l = ring(st.back());
  Swatch endSwatch = sideSwatch == kGlass ? kGlass : kPaint;
  m.Face({f[0], f[1], f[2], f[3], f[4], f[5]}, {0, cy, cz}, endSwatch);
  m.Face({l[0], l[1], l[2], l[3], l[4], l[5]}, {0, cy, cz}, endSwatch);
}

// What makes one vehicle look like itself.
struct CarStyle {
  const char* name;
  uint32_t paint, stripe;
  float length, width;          // metres
  float clearance, belt;        // underside and window line heights
  float noseDrop, tailDrop;     // how far the bonnet and boot fall at the ends
  float roof;                   // roof height
  float cabinFront, cabinBack;  // where the windscreen and the rear window meet the belt (z)
  float roofFront, roofBack;    // where the roof starts and ends (z)
  float roofNarrow;             // how much narrower the roof is than the body, each side
  bool spoiler, stripes, bullBar, roofLights;
  bool bed = false;             // an open load bed behind the cabin
};

const CarStyle kCars[] = {
    // The two the game began with: the red hatch and the blue coupé.
    {"car_0", 0xd0221c, 0xf2f2f2, 4.0f, 1.8f, 0.34f, 0.98f, 0.12f, 0.02f, 1.5f, 0.75f, -1.6f, 0.35f, -1.45f, 0.16f, true, false, false, false},
    {"car_1", 0x1f5fd0, 0xf0c020, 4.2f, 1.8f, 0.32f, 0.95f, 0.18f, 0.08f, 1.42f, 0.55f, -0.95f, 0.05f, -0.6f, 0.2f, true, true, false, false},
    // A low wedge supercar.
    {"car_2", 0xf2b705, 0x111111, 4.5f, 1.95f, 0.26f, 0.78f, 0.3f, 0.05f, 1.18f, 0.35f, -0.7f, -0.15f, -0.45f, 0.25f, true, true, false, false},
    // A tall off-roader with a bull bar and roof lights.
    {"car_3", 0x4a6b2a, 0xd9c48a, 4.3f, 1.9f, 0.55f, 1.25f, 0.05f, 0.0f, 1.95f, 0.95f, -1.85f, 0.75f, -1.8f, 0.08f, false, false, true, true},
    // A long muscle car with racing stripes.
    {"car_4", 0x101418, 0xe03a1a, 4.7f, 1.9f, 0.3f, 0.92f, 0.1f, 0.06f, 1.36f, 0.4f, -1.2f, 0.0f, -0.95f, 0.22f, true, true, false, false},
    // A small rounded city car.
    {"car_5", 0x4cc4b0, 0xffffff, 3.5f, 1.68f, 0.3f, 0.95f, 0.2f, 0.1f, 1.55f, 0.85f, -1.3f, 0.5f, -1.2f, 0.18f, false, false, false, false},
    // A pickup: short cabin, open bed.
    {"car_6", 0xb8401a, 0xe8e0d0, 4.8f, 1.92f, 0.45f, 1.1f, 0.08f, 0.0f, 1.8f, 0.95f, -0.2f, 0.75f, -0.15f, 0.1f, false, false, true, false, true},
    // A rally hatch in white and blue with a big wing.
    {"car_7", 0xeeeeee, 0x1b3fa0, 4.1f, 1.82f, 0.36f, 0.98f, 0.14f, 0.04f, 1.46f, 0.6f, -1.45f, 0.25f, -1.35f, 0.18f, true, true, false, true},
};

// Every vehicle's wheels sit 1.35 m ahead of and behind its middle.
constexpr float kAxleZ = 1.35f;

// A car body about `length` long (front towards +z), standing on y = 0 with
// its footprint centred on the origin, as the drawn cars have always been.
Mesh CarBody(const CarStyle& c) {
  Mesh m;
  float L = c.length * 0.5f, W = c.width * 0.5f, lo = c.clearance, belt = c.belt;
  // Lower body: the nose and tail fall a little, the sides tuck in at the bottom.
  std::vector<Station> body = {
      {-L, lo + 0.05f, belt - c.tailDrop, W - 0.06f, W - 0.14f},
      {-L + 0.25f, lo, belt, W, W - 0.08f},
      {L - 0.6f, lo, belt - c.noseDrop * 0.4f, W, W - 0.08f},
      {L - 0.12f, lo + 0.04f, belt - c.noseDrop, W - 0.04f, W - 0.14f},
      {L, lo + 0.1f, belt - c.noseDrop - 0.08f, W - 0.12f, W - 0.2f},
  };
  Loft(m, body, kPaint, kUnder, [](size_t) { return kPaint; }, 0.12f);
  // Cabin: glass round the sides, a painted roof, sloped screens front and back.
  float rw = W - c.roofNarrow, bw = W - 0.06f;
  std::vector<Station> cabin = {
      {c.cabinBack, belt - 0.02f, belt + 0.02f, bw, bw},
      {c.roofBack, belt - 0.02f, c.roof, bw, rw},
      {c.roofFront, belt - 0.02f, c.roof, bw, rw},
      {c.cabinFront, belt - 0.02f, belt + 0.02f, bw, bw},
  };
  Loft(m, cabin, kGlass, kUnder, [](size_t i) { return i == 1 ? kPaint : kGlass; }, 0.02f);
  // Pillars: painted strips at the cabin corners, so the glass reads as windows.
  float pz[] = {c.roofFront - 0.02f, c.roofBack + 0.02f};
  for (float z : pz)
    for (float s : {-1.0f, 1.0f}) {
      float x0 = s * (bw + 0.005f), x1 = s * (rw + 0.012f);
      m.Face({{x0, belt, z - 0.05f}, {x0, belt, z + 0.05f}, {x1, c.roof - 0.01f, z + 0.05f}, {x1, c.roof - 0.01f, z - 0.05f}},
             {0, (belt + c.roof) * 0.5f, z}, kPaint);
    }
  // Lights and grille on the nose, lights on the tail.
  float ny = belt - c.noseDrop - 0.16f, ty = belt - c.tailDrop - 0.14f;
  for (float s : {-1.0f, 1.0f}) {
    m.Box({s * (W - 0.45f) - 0.2f, ny - 0.06f, L - 0.05f}, {s * (W - 0.45f) + 0.2f, ny + 0.06f, L + 0.02f}, kHeadlight);
    m.Box({s * (W - 0.4f) - 0.22f, ty - 0.06f, -L - 0.02f}, {s * (W - 0.4f) + 0.22f, ty + 0.06f, -L + 0.05f}, kTaillight);
  }
  m.Box({-0.45f, lo + 0.12f, L - 0.04f}, {0.45f, ny - 0.1f, L + 0.03f}, kTrim);
  // Bumpers and side skirts in the dark trim.
  m.Box({-W + 0.08f, lo - 0.02f, L - 0.2f}, {W - 0.08f, lo + 0.12f, L + 0.06f}, kTrim);
  m.Box({-W + 0.08f, lo - 0.02f, -L - 0.06f}, {W - 0.08f, lo + 0.12f, -L + 0.2f}, kTrim);
  for (float s : {-1.0f, 1.0f}) m.Box({s * W - 0.03f, lo - 0.02f, -L + 0.6f}, {s * W + 0.03f, lo + 0.1f, L - 0.8f}, kPaintDark);
  // Wheel arches: dark boxes just proud of the sides round each wheel.
  for (float z : {kAxleZ, -kAxleZ})
    for (float s : {-1.0f, 1.0f}) m.Box({s * W - 0.04f, lo + 0.05f, z - 0.55f}, {s * W + 0.04f, lo + 0.22f, z + 0.55f}, kTrim);
  if (c.stripes) {
    // Twin stripes over bonnet, roof and boot.
    for (float s : {-1.0f, 1.0f}) {
      float x0 = s * 0.12f, x1 = s * 0.32f;
      m.Face({{x0, belt - c.noseDrop * 0.4f + 0.006f, c.cabinFront + 0.05f}, {x1, belt - c.noseDrop * 0.4f + 0.006f, c.cabinFront + 0.05f},
              {x1, belt - c.noseDrop * 0.4f + 0.006f, L - 0.65f}, {x0, belt - c.noseDrop * 0.4f + 0.006f, L - 0.65f}},
             {0, 0, 0}, kStripe);
      m.Face({{x0, c.roof + 0.006f, c.roofBack}, {x1, c.roof + 0.006f, c.roofBack}, {x1, c.roof + 0.006f, c.roofFront},
              {x0, c.roof + 0.006f, c.roofFront}},
             {0, 0, 0}, kStripe);
    }
  }
  if (c.spoiler) {
    float y = belt + 0.28f, z = -L + 0.25f;
    m.Box({-W + 0.1f, y, z - 0.22f}, {W - 0.1f, y + 0.05f, z + 0.12f}, c.stripes ? kStripe : kTrim);
    for (float s : {-1.0f, 1.0f}) m.Box({s * 0.6f - 0.04f, belt - 0.02f, z - 0.08f}, {s * 0.6f + 0.04f, y, z + 0.02f}, kTrim);
  }
  if (c.bullBar) {
    for (float s : {-1.0f, 1.0f}) m.Box({s * 0.55f - 0.04f, lo, L + 0.04f}, {s * 0.55f + 0.04f, belt - 0.02f, L + 0.14f}, kChrome);
    m.Box({-0.62f, belt - 0.12f, L + 0.04f}, {0.62f, belt - 0.04f, L + 0.14f}, kChrome);
  }
  if (c.roofLights) {
    m.Box({-rw + 0.1f, c.roof, c.roofFront - 0.25f}, {rw - 0.1f, c.roof + 0.06f, c.roofFront - 0.12f}, kTrim);
    for (int i = 0; i < 4; ++i) {
      float x = -rw + 0.25f + static_cast<float>(i) * (2 * rw - 0.5f) / 3.0f;
      m.Box({x - 0.09f, c.roof + 0.06f, c.roofFront - 0.13f}, {x + 0.09f, c.roof + 0.18f, c.roofFront - 0.1f}, kHeadlight);
    }
  }
  if (c.bed) {
    // A pickup's bed: a low open box behind the cabin.
    float z0 = -L + 0.15f, z1 = c.cabinBack - 0.05f, y0 = belt - 0.05f, y1 = belt + 0.12f;
    m.Box({-W + 0.04f, y0, z0}, {W - 0.04f, y0 + 0.02f, z1}, kTrim);
    for (float s : {-1.0f, 1.0f}) m.Box({s * (W - 0.04f) - 0.04f, y0, z0}, {s * (W - 0.04f) + 0.04f, y1, z1}, kPaint);
    m.Box({-W + 0.04f, y0, z0}, {W - 0.04f, y1, z0 + 0.06f}, kPaint);
  }
  return m;
}

// A wheel of 1 m diameter on the x axis, 0.35 m wide, as the drawn cars'
// wheels have always been: a tyre with a tread, a rim with five spokes.
Mesh WheelMesh() {
  Mesh m;
  const int N = 20;
  const float R = 0.5f, hw = 0.175f, rimR = 0.33f;
  const float kPi = 3.14159265358979f;
  auto P = [&](int i, float r, float x) {
    float a = 2 * kPi * static_cast<float>(i) / N;
    return Vec3f{x, r * std::cos(a), r * std::sin(a)};
  };
  for (int i = 0; i < N; ++i) {
    Vec3f axis{0, 0, 0};
    // Tread, and the tyre's side walls down to the rim.
    float tr = (i % 2) ? R : R - 0.012f;  // blocks in the tread show the wheel turning
    m.Face({P(i, tr, -hw), P(i + 1, tr, -hw), P(i + 1, tr, hw), P(i, tr, hw)}, axis, kTyre);
    for (float s : {-1.0f, 1.0f})
      m.Face({P(i, tr, s * hw), P(i + 1, tr, s * hw), P(i + 1, rimR, s * (hw - 0.02f)), P(i, rimR, s * (hw - 0.02f))},
             {s * -1.0f, 0, 0}, kTyre);
    // The rim's face, set in a little, with a hub.
    for (float s : {-1.0f, 1.0f})
      m.Face({P(i, rimR, s * (hw - 0.05f)), P(i + 1, rimR, s * (hw - 0.05f)), P(i + 1, 0.09f, s * (hw - 0.05f)),
              P(i, 0.09f, s * (hw - 0.05f))},
             {s * -1.0f, 0, 0}, kTrim);
  }
  for (float s : {-1.0f, 1.0f}) {
    float x = s * (hw - 0.03f);
    for (int k = 0; k < 5; ++k) {
      float a = 2 * kPi * static_cast<float>(k) / 5, ca = std::cos(a), sa = std::sin(a);
      float px = -sa, py = ca;  // across the spoke
      Vec3f r0{x, 0.06f * ca, 0.06f * sa}, r1{x, rimR * ca, rimR * sa};
      float w = 0.045f;
      m.Face({{x, r0.y - w * px, r0.z - w * py}, {x, r1.y - w * px, r1.z - w * py}, {x, r1.y + w * px, r1.z + w * py},
              {x, r0.y + w * px, r0.z + w * py}},
             {0, 0, 0}, kRim);
      (void)px;
    }
    m.Box({s * hw - 0.06f, -0.08f, -0.08f}, {s * hw - 0.02f, 0.08f, 0.08f}, kChrome);
  }
  // Faces on the x = ±hw planes were turned by the centre of the face only,
  // which for a spoke through the hub is ambiguous: turn them outwards.
  for (size_t t = 0; t + 2 < m.idx.size(); t += 3) {
    uint32_t a = m.idx[t];
    Vec3f n{m.nrm[a * 3], m.nrm[a * 3 + 1], m.nrm[a * 3 + 2]};
    float x = m.pos[a * 3];
    if (std::fabs(n.x) > 0.9f && x * n.x < 0) {
      std::swap(m.idx[t + 1], m.idx[t + 2]);
      for (uint32_t v : {m.idx[t], m.idx[t + 1], m.idx[t + 2]}) m.nrm[v * 3] = -m.nrm[v * 3];
    }
  }
  return m;
}

void WriteGlb(const std::string& rel, Mesh m, const std::string& meshName) {
  if (Skip(rel)) return;
  // Into glTF's right-handed axes: mirror x, which turns the triangles over.
  for (size_t i = 0; i < m.pos.size(); i += 3) {
    m.pos[i] = -m.pos[i];
    m.nrm[i] = -m.nrm[i];
  }
  for (size_t i = 0; i + 2 < m.idx.size(); i += 3) std::swap(m.idx[i + 1], m.idx[i + 2]);
  // One buffer: positions, normals, uvs, indices, each 4-byte aligned.
  std::vector<uint8_t> bin;
  auto put = [&](const void* p, size_t n) {
    size_t at = bin.size();
    bin.resize(at + n);
    std::memcpy(bin.data() + at, p, n);
    return at;
  };
  size_t nv = m.pos.size() / 3;
  size_t oPos = put(m.pos.data(), m.pos.size() * 4), oNrm = put(m.nrm.data(), m.nrm.size() * 4),
         oUv = put(m.uv.data(), m.uv.size() * 4), oIdx = put(m.idx.data(), m.idx.size() * 4);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < nv; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], m.pos[i * 3 + k]);
      hi[k] = std::max(hi[k], m.pos[i * 3 + k]);
    }
  using J = nlohmann::json;
  J j;
  j["asset"] = {{"version", "2.0"}, {"generator", "skyramp make_art"}};
  j["scene"] = 0;
  j["scenes"] = J::array({{{"nodes", {0}}}});
  j["nodes"] = J::array({{{"mesh", 0}, {"name", meshName}}});
  j["materials"] = J::array({{{"name", meshName + "_palette"}, {"pbrMetallicRoughness", {{"metallicFactor", 0.0}, {"roughnessFactor", 0.5}}}}});
  j["meshes"] = J::array({{{"name", meshName},
                           {"primitives", J::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
                                                     {"indices", 3},
                                                     {"material", 0}}})}}});
  j["buffers"] = J::array({{{"byteLength", bin.size()}}});
  j["bufferViews"] = J::array({{{"buffer", 0}, {"byteOffset", oPos}, {"byteLength", m.pos.size() * 4}, {"target", 34962}},
                              {{"buffer", 0}, {"byteOffset", oNrm}, {"byteLength", m.nrm.size() * 4}, {"target", 34962}},
                              {{"buffer", 0}, {"byteOffset", oUv}, {"byteLength", m.uv.size() * 4}, {"target", 34962}},
                              {{"buffer", 0}, {"byteOffset", oIdx}, {"byteLength", m.idx.size() * 4}, {"target", 34963}}});
  j["accessors"] = J::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", nv}, {"type", "VEC3"},
                              {"min", {lo[0], lo[1], lo[2]}}, {"max", {hi[0], hi[1], hi[2]}}},
                             {{"bufferView", 1}, {"componentType", 5126}, {"count", nv}, {"type", "VEC3"}},
                             {{"bufferView", 2}, {"componentType", 5126}, {"count", nv}, {"type", "VEC2"}},
                             {{"bufferView", 3}, {"componentType", 5125}, {"count", m.idx.size()}, {"type", "SCALAR"}}});
  std::string js = j.dump();
  while (js.size() % 4) js += ' ';
  while (bin.size() % 4) bin.push_back(0);
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  u32(0x46546C67);  // "glTF"
  u32(2);
  u32(static_cast<uint32_t>(12 + 8 + js.size() + 8 + bin.size()));
  u32(static_cast<uint32_t>(js.size()));
  u32(0x4E4F534A);  // "JSON"
  out.insert(out.end(), js.begin(), js.end());
  u32(static_cast<uint32_t>(bin.size()));
  u32(0x004E4942);  // "BIN\0"
  out.insert(out.end(), bin.begin(), bin.end());
  fs::path p = g_root / rel;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f) {
    std::fprintf(stderr, "make_game_art: cannot write %s\n", p.c_str());
    std::exit(1);
  }
  ++g_written;
}

Image Palette(const CarStyle& c) {
  Image img(64, 64);
  // Lights are glow-masked (alpha 0): they shine at night.
  Rgba sw[kSwatches] = {Hex(c.paint), Mix(Hex(c.paint), Hex(0x000000), 0.45f), Hex(0x1c2a38), Hex(0xfff4d0, 0),
                        Hex(0xe01010, 0), Hex(0x16171a), Hex(0xd0d4da), Hex(0x1e1e20), Hex(0xb8bcc4), Hex(c.stripe),
                        Hex(0x101012)};
  for (int i = 0; i < kSwatches; ++i) img.Rect((i % 4) * 16, (i / 4) * 16, (i % 4) * 16 + 16, (i / 4) * 16 + 16, sw[i]);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  g_root = argc > 1 ? fs::path(argv[1]) : fs::path(SKY_CONTENT_DIR);
  if (std::ifstream f(g_root / "art_overrides.txt"); f)
    for (std::string line; std::getline(f, line);)
      if (!line.empty() && line[0] != '#') g_overrides.insert(line);

  // Vehicles.
  for (const CarStyle& c : kCars) {
    WriteGlb(std::string("meshes/") + c.name + ".glb", CarBody(c), c.name);
    WritePng(std::string("textures/") + c.name + ".png", Palette(c));
  }
  WriteGlb("meshes/wheel.glb", WheelMesh(), "wheel");
  WritePng("textures/wheel.png", Palette(kCars[0]));

  // Track surfaces.
  WritePng("textures/asphalt.png", Asphalt(true));
  WritePng("textures/asphalt_plain.png", Asphalt(false));
  WritePng("textures/checker.png", Checker(0xf4f4f4, 0x202020, 8));
  WritePng("textures/checker_mega.png", Checker(0xffc21a, 0x242424, 8));

  // Scenery.
  WritePng("textures/windows.png", Windows());
  WritePng("textures/cloud.png", Cloud());
  WritePng("textures/confetti.png", ConfettiPaper());
  WritePng("textures/land_sea.png", Ramp({{0.0f, 0x0d4f7a}, {0.30f, 0x1b78a8}, {0.33f, 0xe6d39a}, {0.4f, 0x4f9a3a}, {0.75f, 0x2f6e2a}, {1.0f, 0x8a8a80}}, 1));
  WritePng("textures/land_canyon.png", Ramp({{0.0f, 0x6a2c14}, {0.3f, 0xa4481c}, {0.55f, 0xd27a3a}, {0.7f, 0xb85a28}, {0.85f, 0xe09a5a}, {1.0f, 0xf0c080}}, 2));
  WritePng("textures/land_city.png", Ramp({{0.0f, 0x101418}, {1.0f, 0x1c222a}}, 3));
  WritePng("textures/land_snow.png", Ramp({{0.0f, 0x1e2a36}, {0.3f, 0x33404c}, {0.5f, 0x5a6470}, {0.62f, 0xdfe7f0}, {1.0f, 0xffffff}}, 4));
  WritePng("textures/land_valley.png", Ramp({{0.0f, 0x2a6a9a}, {0.12f, 0x3f8a3a}, {0.5f, 0x5aa640}, {0.8f, 0x3a7a30}, {1.0f, 0x6a6a50}}, 5));

  // The UI skin: white pictures the UI tints, cut by their borders.
  WritePng("ui/panel.png", Panel(96, 28, 3, 0.12f));
  WriteSpriteJson("ui/panel.json", "ui/panel.png", 32);
  WritePng("ui/button.png", Panel(64, 18, 2, 0.25f));
  WriteSpriteJson("ui/button.json", "ui/button.png", 22);
  WritePng("ui/bar.png", Panel(32, 12, 0, 0.0f));
  WriteSpriteJson("ui/bar.json", "ui/bar.png", 14);
  WritePng("ui/pedal.png", Pedal(120, 200));
  WritePng("ui/ring.png", Ring(128, 10));
  WritePng("ui/disc.png", Disc(128));
  std::printf("make_game_art: wrote %d files under %s\n", g_written, g_root.c_str());
  return 0;
}
