#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"

namespace sky {
namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::shared_ptr<Asset> LoadTextureAsset(const std::string& file, std::string& error) {
  return Texture::LoadFile(file, error);
}

std::shared_ptr<Asset> LoadSpriteAsset(const std::string& file, std::string& error) {
  std::string ext = std::filesystem::path(file).extension().string();
  if (ext != ".json") {
    auto tex = Texture::LoadFile(file, error);
    if (!tex) return nullptr;
    return Sprite::Create(tex);
  }
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot open the sprite file";
    return nullptr;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return nullptr;
  }
  if (!j.contains("texture") || !j["texture"].is_string()) {
    error = file + ": \"texture\" must name an image";
    return nullptr;
  }
  auto tex = Assets::Load<Texture>(j["texture"].get<std::string>());
  if (!tex) {
    log::Error(file, ": texture \"", j["texture"].get<std::string>(), "\" did not load; showing magenta");
    tex = Texture::Create(4, 4, Color(1, 0, 1, 1));
  }
  auto s = Sprite::Create(tex);
  auto floats = [&](const char* key, float* out, size_t n) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    if (!v.is_array() || v.size() != n) {
      log::Error(file, ": \"", key, "\" needs ", n, " numbers; using the default");
      return;
    }
    for (size_t i = 0; i < n; ++i)
      if (v[i].is_number()) out[i] = v[i].get<float>();
  };
  floats("rect", &s->rect.x, 4);
  floats("pivot", &s->pivot.x, 2);
  floats("border", &s->border.x, 4);
  if (j.contains("pixelsPerUnit") && j["pixelsPerUnit"].is_number())
    s->pixelsPerUnit = std::max(0.001f, j["pixelsPerUnit"].get<float>());
  return s;
}

struct LoaderInit {
  LoaderInit() {
    Assets::RegisterLoader<Texture>(LoadTextureAsset);
    Assets::RegisterLoader<Sprite>(LoadSpriteAsset);
  }
} g_loaders;

}  // namespace

void Texture::Resize(int w, int h, Color fill) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::copy(c, c + 4, pixels.begin() + static_cast<long>(i));
  Apply();
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  pixels[i] = ToByte(c.r);
  pixels[i + 1] = ToByte(c.g);
  pixels[i + 2] = ToByte(c.b);
  pixels[i + 3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return Color::Clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= pixels.size()) return Color::Clear();
  return Color(pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f);
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& file, std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = file + ": cannot read the image (" + (why ? why : "unknown reason") + ")";
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->width_ = w;
  t->height_ = h;
  t->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  t->Apply();
  return t;
}

std::shared_ptr<Texture> Texture::Create(int w, int h, Color fill) {
  auto t = std::make_shared<Texture>();
  t->Resize(w, h, fill);
  return t;
}

Texture* Texture::whiteTexture() {
  static auto& t = *new std::shared_ptr<Texture>(Create(4, 4, Color::White()));  // kept past exit
  return t.get();
}
Texture* Texture::blackTexture() {
  static auto& t = *new std::shared_ptr<Texture>(Create(4, 4, Color::Black()));
  return t.get();
}
Texture* Texture::errorTexture() {
  static auto& t = *new std::shared_ptr<Texture>([] {
    auto e = Create(8, 8, Color(1, 0, 1, 1));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (((x / 4) + (y / 4)) % 2) e->SetPixel(x, y, Color(0.1f, 0, 0.1f, 1));
    e->filterMode = FilterMode::Point;
    e->Apply();
    return e;
  }());
  return t.get();
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vec4 rect, Vec2 pivot, float ppu) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  if (s->texture && (rect.z <= 0 || rect.w <= 0))
    s->rect = Vec4(0, 0, static_cast<float>(s->texture->width()), static_cast<float>(s->texture->height()));
  s->pivot = pivot;
  s->pixelsPerUnit = ppu > 0 ? ppu : 100;
  return s;
}

Vec4 Sprite::uvRect() const {
  if (!texture || texture->width() == 0 || texture->height() == 0) return Vec4(0, 0, 1, 1);
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  return Vec4(rect.x / tw, rect.y / th, (rect.x + rect.z) / tw, (rect.y + rect.w) / th);
}

Vec2 Sprite::size() const { return Vec2(rect.z, rect.w) / pixelsPerUnit; }

}  // namespace sky
