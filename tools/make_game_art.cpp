// Makes the game's shipped art that is drawn rather than modelled: track
// surfaces, scenery textures, the finish's confetti paper and the UI skin as
// PNG. The models (vehicles, wheels and their palettes) are made in Blender
// by the scripts in tools/art/.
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

// Ramp and kicker surfaces: chevrons pointing up the ramp (v), mostly the
// light colour. An even checker of two colours filters down to their
// average (yellow and black made mud brown) in every distant shot; chevrons
// a quarter dark keep the surface its own colour far away and the arrows
// read up close.
Image Checker(uint32_t a, uint32_t b, int chevrons) {
  const int S = 256;
  Image img(S, S);
  int period = S / chevrons;
  Noise n(11);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      int along = (y + std::abs(x - S / 2) + S) % period;
      Rgba c = along < period * 27 / 100 ? Hex(b) : Hex(a);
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

// Value noise on a lattice that wraps every `period` cells, smooth between.
float Lattice(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777216.0f;
}
float ValueNoise(float x, float y, int period, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
  float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}
float Fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, 1 << 20, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// What a world's sky holds over its colour gradient: cloud cover, the
// clouds' lit and shaded colours, and stars for a night.
struct SkyLook {
  float cover;       // 0 clear .. 1 overcast
  uint32_t lit, shade;
  float opacity;     // of the thickest cloud
  float stars;       // stars per 1000 pixels of open sky; 0 by day
  uint32_t seed;
};

// The sky dome's picture, seen from below: the sky shader looks it up by the
// stereographic projection of a view ray from straight down (u, v = the
// ray's x, z over 1 + y, halved and centred), so the zenith is the middle,
// the horizon the inscribed circle, and no pixel pays for a trigonometric
// function. Colour is what covers the gradient, alpha how much. Clouds lie
// on a flat layer overhead, so they crowd and thin out towards the horizon
// as real ones do; stars are single soft points.
Image Sky(const SkyLook& look) {
  const int S = 1024;
  Image img(S, S);
  Noise twinkle(look.seed * 7 + 3);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float px = (static_cast<float>(x) + 0.5f) / S * 2 - 1, pz = (static_cast<float>(y) + 0.5f) / S * 2 - 1;
      float r2 = px * px + pz * pz;
      // Back from the projection: the ray's height and its ground direction.
      float up = (1 - r2) / (1 + r2);
      float dx = 2 * px / (1 + r2), dz = 2 * pz / (1 + r2);
      float h = std::max(up, 0.06f);
      float cx = dx / h * 1.6f, cz = dz / h * 1.6f;  // on the layer, in noise cells
      Rgba c{0, 0, 0, 0};
      if (look.cover > 0) {
        float n = Fbm(cx + 40, cz + 40, 6, look.seed);
        float d = std::clamp((n - (1 - look.cover) * 0.75f - 0.2f) * 3.2f, 0.0f, 1.0f);
        float thick = std::clamp(Fbm(cx * 1.7f + 9, cz * 1.7f + 9, 3, look.seed + 50) * d * 1.6f, 0.0f, 1.0f);
        Rgba col = Mix(Hex(look.lit), Hex(look.shade), thick);
        float a = d * d * (3 - 2 * d) * look.opacity;
        a *= std::clamp(up * 6, 0.0f, 1.0f);  // thin into the haze at the horizon
        c = {col.r, col.g, col.b, a};
      }
      if (look.stars > 0 && twinkle() < look.stars / 1000.0f && up > 0.05f) {
        float b = 0.45f + 0.55f * twinkle();
        float warm = twinkle();
        Rgba star{b, b * (0.9f + 0.1f * warm), b * (1.05f - 0.15f * warm), 1};
        float keep = 1 - c.a;  // behind the clouds
        c = {c.r * c.a + star.r * keep, c.g * c.a + star.g * keep, c.b * c.a + star.b * keep, std::max(c.a, keep * b)};
      }
      img.at(x, y) = c;
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  g_root = argc > 1 ? fs::path(argv[1]) : fs::path(SKY_CONTENT_DIR);
  if (std::ifstream f(g_root / "art_overrides.txt"); f)
    for (std::string line; std::getline(f, line);)
      if (!line.empty() && line[0] != '#') g_overrides.insert(line);

  // Track surfaces.
  WritePng("textures/asphalt.png", Asphalt(true));
  WritePng("textures/asphalt_plain.png", Asphalt(false));
  WritePng("textures/checker.png", Checker(0xf4f4f4, 0x262a30, 4));
  WritePng("textures/checker_mega.png", Checker(0xffc21a, 0x242424, 4));

  // Scenery.
  WritePng("textures/windows.png", Windows());
  WritePng("textures/cloud.png", Cloud());
  WritePng("textures/confetti.png", ConfettiPaper());
  WritePng("textures/land_sea.png", Ramp({{0.0f, 0x0d4f7a}, {0.30f, 0x1b78a8}, {0.33f, 0xe6d39a}, {0.4f, 0x4f9a3a}, {0.75f, 0x2f6e2a}, {1.0f, 0x8a8a80}}, 1));
  WritePng("textures/land_canyon.png", Ramp({{0.0f, 0x6a2c14}, {0.3f, 0xa4481c}, {0.55f, 0xd27a3a}, {0.7f, 0xb85a28}, {0.85f, 0xe09a5a}, {1.0f, 0xf0c080}}, 2));
  WritePng("textures/land_city.png", Ramp({{0.0f, 0x101418}, {1.0f, 0x1c222a}}, 3));
  WritePng("textures/land_snow.png", Ramp({{0.0f, 0x1e2a36}, {0.3f, 0x33404c}, {0.5f, 0x5a6470}, {0.62f, 0xdfe7f0}, {1.0f, 0xffffff}}, 4));
  WritePng("textures/land_valley.png", Ramp({{0.0f, 0x2a6a9a}, {0.12f, 0x3f8a3a}, {0.5f, 0x5aa640}, {0.8f, 0x3a7a30}, {1.0f, 0x6a6a50}}, 5));

  // The skies over the five worlds: a sea's fair-weather clouds, a canyon's
  // sunset streaks, a city's night of stars behind thin cloud, a snowfield's
  // high haze and a valley's summer cumulus.
  WritePng("textures/sky_day.png", Sky({0.45f, 0xffffff, 0xb8c4d4, 0.95f, 0, 21}));
  WritePng("textures/sky_sunset.png", Sky({0.4f, 0xffc08a, 0x8a4a6a, 0.9f, 0, 22}));
  WritePng("textures/sky_night.png", Sky({0.25f, 0x2a3050, 0x141828, 0.85f, 4.0f, 23}));
  WritePng("textures/sky_snow.png", Sky({0.3f, 0xf4f8ff, 0xc4ccd8, 0.7f, 0, 24}));
  WritePng("textures/sky_valley.png", Sky({0.55f, 0xffffff, 0xa8b4c4, 1.0f, 0, 25}));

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
