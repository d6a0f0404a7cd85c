// Draws the house ads' pictures into content/ads.
//
//   make_ad_creatives [output folder]     (default: the content folder's ads/)
//
// One picture per house ad and shape: a wide strip for the small banner, a
// box for the medium rectangle and a full screen for interstitials and
// videos. Everything is drawn from shapes in code (sky gradients, a track,
// ramps, a loop, a car), so the files are ours, small, and come out the same
// bit for bit on every machine. Titles, click targets and rewards are data
// in ads.json, not in the pictures: the ad screens write the title.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Canvas {
  int w, h;
  std::vector<Rgb> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_) {}
  // Coordinates as fractions of the picture: x right, y up.
  void Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    Rgb& p = px[static_cast<size_t>(h - 1 - y) * w + x];
    p = Mix(p, c, std::min(1.0f, a));
  }
  template <class Inside>
  void Fill(Rgb c, Inside inside) {
    // 4x4 samples a pixel: smooth edges with no library.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside((x + (sx + 0.5f) / 4) / w, (y + (sy + 0.5f) / 4) / h)) ++n;
        if (n) Blend(x, y, c, n / 16.0f);
      }
  }
  bool Save(const std::string& file) const {
    std::vector<uint8_t> out(px.size() * 3);
    for (size_t i = 0; i < px.size(); ++i) {
      out[i * 3] = static_cast<uint8_t>(std::clamp(px[i].r, 0.0f, 1.0f) * 255 + 0.5f);
      out[i * 3 + 1] = static_cast<uint8_t>(std::clamp(px[i].g, 0.0f, 1.0f) * 255 + 0.5f);
      out[i * 3 + 2] = static_cast<uint8_t>(std::clamp(px[i].b, 0.0f, 1.0f) * 255 + 0.5f);
    }
    return stbi_write_png(file.c_str(), w, h, 3, out.data(), w * 3) != 0;
  }
};

struct Theme {
  const char* id;
  Rgb skyTop, skyLow, ground, track, car;
  int feature;  // 0 ramps, 1 loop, 2 giant ramp, 3 two cars
};

void Draw(Canvas& c, const Theme& t) {
  float aspect = static_cast<float>(c.w) / c.h;
  for (int y = 0; y < c.h; ++y) {
    Rgb row = Mix(t.skyLow, t.skyTop, static_cast<float>(y) / (c.h - 1));
    for (int x = 0; x < c.w; ++x) c.px[static_cast<size_t>(c.h - 1 - y) * c.w + x] = row;
  }
  // A soft sun.
  c.Fill(Mix(t.skyTop, {1, 0.95f, 0.8f}, 0.7f), [&](float x, float y) {
    float dx = (x - 0.8f) * aspect, dy = y - 0.78f;
    return dx * dx + dy * dy < 0.012f;
  });
  // Ground and track.
  c.Fill(t.ground, [](float, float y) { return y < 0.28f; });
  c.Fill(t.track, [](float, float y) { return y < 0.2f && y > 0.1f; });
  for (int i = 0; i < 8; ++i)
    c.Fill({0.95f, 0.95f, 0.9f}, [i](float x, float y) { return y > 0.145f && y < 0.155f && x > i * 0.13f && x < i * 0.13f + 0.06f; });
  auto ramp = [&](float x0, float width, float height, Rgb col) {
    c.Fill(col, [=](float x, float y) { return x > x0 && x < x0 + width && y > 0.19f && y < 0.19f + height * (x - x0) / width; });
  };
  if (t.feature == 0) {
    ramp(0.15f, 0.2f, 0.2f, {0.9f, 0.45f, 0.1f});
    ramp(0.6f, 0.15f, 0.14f, {0.9f, 0.45f, 0.1f});
  } else if (t.feature == 1) {
    c.Fill({0.85f, 0.2f, 0.25f}, [&](float x, float y) {
      float dx = (x - 0.55f) * aspect, dy = y - 0.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      return r < 0.3f && r > 0.24f;
    });
  } else if (t.feature == 2) {
    ramp(0.05f, 0.55f, 0.7f, {0.95f, 0.7f, 0.1f});
    c.Fill({0.4f, 0.3f, 0.25f}, [](float x, float y) { return x > 0.56f && x < 0.6f && y > 0.19f && y < 0.86f; });
  }
  // The car, in the air off the ramp (or parked twice in the garage).
  auto car = [&](float cx, float cy, float s, Rgb col) {
    float sx = s / aspect;
    c.Fill(col, [=](float x, float y) { return x > cx - sx && x < cx + sx && y > cy && y < cy + s * 0.45f; });
    c.Fill(Mix(col, {1, 1, 1}, 0.5f), [=](float x, float y) {
      return x > cx - sx * 0.5f && x < cx + sx * 0.4f && y >= cy + s * 0.45f && y < cy + s * 0.8f;
    });
    for (float wx : {-0.6f, 0.6f})
      c.Fill({0.08f, 0.08f, 0.08f}, [=](float x, float y) {
        float dx = (x - (cx + wx * sx)) * aspect, dy = y - cy;
        return dx * dx + dy * dy < s * s * 0.09f;
      });
  };
  if (t.feature == 3) {
    car(0.33f, 0.22f, 0.16f, t.car);
    car(0.7f, 0.22f, 0.16f, {0.15f, 0.35f, 0.9f});
  } else if (t.feature == 2) {
    car(0.72f, 0.6f, 0.12f, t.car);
  } else {
    car(0.45f, 0.45f, 0.12f, t.car);
  }
  // A darker left edge, where the banner writes its title.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float f = 1 - static_cast<float>(x) / (c.w * 0.45f);
      if (f > 0) c.Blend(x, y, {0, 0, 0}, 0.45f * f);
    }
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : std::filesystem::path(SKY_CONTENT_DIR) / "ads";
  std::filesystem::create_directories(out);
  const Theme themes[] = {
      {"career", {0.35f, 0.6f, 0.95f}, {0.8f, 0.9f, 1.0f}, {0.3f, 0.6f, 0.25f}, {0.25f, 0.25f, 0.28f}, {0.85f, 0.15f, 0.1f}, 0},
      {"gt_stunt", {0.1f, 0.08f, 0.3f}, {0.9f, 0.45f, 0.35f}, {0.35f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.22f}, {0.95f, 0.85f, 0.1f}, 1},
      {"mega_ramp", {0.95f, 0.6f, 0.25f}, {1.0f, 0.9f, 0.6f}, {0.8f, 0.65f, 0.4f}, {0.3f, 0.27f, 0.25f}, {0.1f, 0.4f, 0.9f}, 2},
      {"garage", {0.12f, 0.12f, 0.16f}, {0.35f, 0.35f, 0.42f}, {0.22f, 0.22f, 0.25f}, {0.3f, 0.3f, 0.33f}, {0.85f, 0.15f, 0.1f}, 3},
  };
  const struct {
    const char* name;
    int w, h;
  } shapes[] = {{"banner", 640, 100}, {"medium", 600, 500}, {"full", 960, 540}};
  int failed = 0;
  for (const auto& t : themes)
    for (const auto& s : shapes) {
      Canvas c(s.w, s.h);
      Draw(c, t);
      std::string file = (out / (std::string(t.id) + "_" + s.name + ".png")).string();
      if (!c.Save(file)) {
        std::fprintf(stderr, "make_ad_creatives: cannot write %s\n", file.c_str());
        ++failed;
      } else {
        std::printf("%s\n", file.c_str());
      }
    }
  return failed ? 1 : 0;
}
