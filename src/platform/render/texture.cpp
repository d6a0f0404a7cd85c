/*
 * Turns image files and sprite JSON into Texture and Sprite assets, and edits pixels on the CPU.
 * An image goes from LoadFile to Decode, which checks signature, chunk lengths and dimensions
 * before stb_image unpacks it; a JSON sprite fetches its texture through Assets::Load and then
 * overrides the defaults set by Sprite::Create. Failed loads return null and describe the reason
 * in `error`. SetDecodePixels affects the Decode calls that come after it, so it has to be set
 * before content loads.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/read_file.h"

namespace sky {
namespace {

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. The clamp comes first because
// converting an out-of-range float to uint8_t is undefined.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::shared_ptr<Asset> LoadTextureAsset(const std::string& file, std::string& error) {
  return Texture::LoadFile(file, error);
}

// The extension alone picks the path: anything but .json is taken as an image and used whole. In a
// JSON file just the "texture" string is required; a texture that will not load, or a malformed
// optional field, still yields a sprite.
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
  // The final false turns exceptions off: bad syntax comes back as a discarded value, tested
  // below.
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
  // Create sets the rect to the whole texture, so it must come before the overrides: a key missing
  // from the file keeps that default.
  auto s = Sprite::Create(tex);
  // Writes n consecutive floats starting at `out`, relying on the vector's members lying side by
  // side. An element that is not a number is skipped on its own: a rect of [8, null, 32, 32]
  // leaves y at 0.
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

// The constructor of g_loaders registers both loaders during static initialisation, so
// RegisterLoader must be usable that early.
struct LoaderInit {
  LoaderInit() {
    Assets::RegisterLoader<Texture>(LoadTextureAsset);
    Assets::RegisterLoader<Sprite>(LoadSpriteAsset);
  }
} g_loaders;

}  // namespace

// Discards the old picture, since every pixel is overwritten with `fill`. Negative sides become 0,
// which leaves `pixels` empty.
void Texture::Resize(int w, int h, Color fill) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::copy(c, c + 4, pixels.begin() + static_cast<long>(i));
  Apply();
}

namespace {
bool g_decodePixels = true;
}  // namespace

void Texture::SetDecodePixels(bool decode) { g_decodePixels = decode; }
bool Texture::decodesPixels() { return g_decodePixels; }

// Does not call Apply, so a caller can set many pixels and then mark the texture changed once. In
// a texture 8 wide, pixel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= pixels.size()) return;  // sized only (a run that never draws)
  pixels[i] = ToByte(c.r);
  pixels[i + 1] = ToByte(c.g);
  pixels[i + 2] = ToByte(c.b);
  pixels[i + 3] = ToByte(c.a);
}

// Unlike SetPixel, a position outside reads the nearest edge pixel: x = -1 gives column 0. The
// zero-size test must come first, as std::clamp needs its upper bound to be no lower than its
// lower one.
Color Texture::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return Color::Clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= pixels.size()) return Color::Clear();
  return Color(pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f);
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(file, bytes)) {
    error = file + ": cannot open the image";
    return nullptr;
  }
  return Decode(bytes, file, error);
}

std::shared_ptr<Texture> Texture::Decode(const std::vector<uint8_t>& bytes, const std::string& name,
                                         std::string& error) {
  // The header first: a damaged size field must not ask for gigabytes.
  constexpr int kMaxSide = 16384;
  // Both limits apply: 16384x4096 is exactly this many pixels and passes, while 16384x8192 has
  // legal sides but is refused.
  constexpr size_t kMaxPixels = size_t{8192} * 8192;
  // Only the two formats the game ships, checked before the decoder sees them:
  // a PNG chunk that claims more bytes than the file holds would otherwise
  // have the decoder reserve that much memory first.
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  bool png = bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin());
  bool jpg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  if (!png && !jpg) {
    error = name + ": not a PNG or JPG image";
    return nullptr;
  }
  // Walks the PNG chunks after the 8-byte signature. Each has a big-endian length, a 4-byte type,
  // the data and a 4-byte checksum, hence 12 + len: a 13-byte first chunk at 8 puts the next at
  // 33. A JPG skips the loop.
  for (size_t pos = 8; png && pos + 8 <= bytes.size();) {
    uint32_t len = (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) | (uint32_t{bytes[pos + 2]} << 8) |
                   uint32_t{bytes[pos + 3]};
    // The loop condition guarantees pos + 8 <= size, so this subtraction cannot wrap, and no sum
    // with a huge len is formed.
    if (len > bytes.size() - pos - 8) {
      error = name + ": damaged PNG (a chunk runs past the end of the file)";
      return nullptr;
    }
    if (std::equal(bytes.begin() + static_cast<long>(pos) + 4, bytes.begin() + static_cast<long>(pos) + 8, "IEND")) break;
    pos += 12 + static_cast<size_t>(len);
  }
  int w = 0, h = 0, n = 0;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX) ||
      !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n)) {
    const char* why = bytes.empty() ? "empty file" : stbi_failure_reason();
    error = name + ": cannot read the image (" + (why ? why : "unknown reason") + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<size_t>(w) * static_cast<size_t>(h) > kMaxPixels) {
    error = name + ": image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too big";
    return nullptr;
  }
  // The size is still filled in, so sprite rects and texture coordinates work out as they do in a
  // run that draws.
  if (!g_decodePixels) {
    auto t = std::make_shared<Texture>();
    t->width_ = w;
    t->height_ = h;
    t->Apply();
    return t;
  }
  // The final 4 asks for RGBA whatever the file holds, while n reports the file's own channel
  // count. A 100x50 RGB image thus gives 20000 bytes, matching the copy below.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = name + ": cannot read the image (" + (why ? why : "unknown reason") + ")";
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

// The heap-held shared_ptr is never deleted, so the raw pointer stays valid even during static
// destruction. All callers share one texture, so an edit to it shows everywhere it is used.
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
    // Darkens the 4x4 blocks whose block coordinates add up to an odd number: (5, 2) gives 1 + 0
    // and turns dark, (5, 6) gives 1 + 1 and stays magenta.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (((x / 4) + (y / 4)) % 2) e->SetPixel(x, y, Color(0.1f, 0, 0.1f, 1));
    e->filterMode = FilterMode::Point;
    e->Apply();
    return e;
  }());
  return t.get();
}

// A rect without positive width and height stands for the whole texture, and its x and y are
// dropped too. A ppu of zero or less becomes 100, since size() divides by it.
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

// For a 256x128 texture, rect (32, 16, 64, 32) gives (0.125, 0.125, 0.375, 0.375). With no texture
// or a zero side it returns the full range instead of dividing by zero.
Vec4 Sprite::uvRect() const {
  if (!texture || texture->width() == 0 || texture->height() == 0) return Vec4(0, 0, 1, 1);
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  return Vec4(rect.x / tw, rect.y / th, (rect.x + rect.z) / tw, (rect.y + rect.w) / th);
}

Vec2 Sprite::size() const { return Vec2(rect.z, rect.w) / pixelsPerUnit; }

}  // namespace sky
