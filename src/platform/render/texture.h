// Textures, render images and sprites.
//
// A Texture keeps its pixels on the CPU (RGBA, 8 bits a channel, first row at
// the top of the image) and is copied to the graphics card the first time a
// draw needs it, so content loads and tests run with no window at all.
// Change `pixels` and call Apply() to upload again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/math.h"

namespace sky {

enum class FilterMode { Point, Bilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture : public Asset {
 public:
  Texture() = default;
  ~Texture() override;

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrap wrapMode = TextureWrap::Repeat;
  bool mipmaps = true;
  std::vector<uint8_t> pixels;  // width × height × 4

  // Allocates `width` × `height` pixels filled with `fill`.
  void Resize(int width, int height, Color fill = Color::White());
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  // Marks the pixels changed: the next draw uploads them.
  void Apply() { ++revision_; }
  uint64_t revision() const { return revision_; }

  // Decodes a PNG or JPG file (stb_image); null with `error` naming the file.
  static std::shared_ptr<Texture> LoadFile(const std::string& file, std::string& error);
  // The same from bytes in memory; `name` is for the message. Images over
  // 8192x8192 pixels are refused from their header, before decoding.
  static std::shared_ptr<Texture> Decode(const std::vector<uint8_t>& bytes, const std::string& name,
                                         std::string& error);
  // A run that never draws (headless, no screenshot) checks and sizes the
  // images it loads but keeps no pixels: `pixels` stays empty, GetPixel reads
  // clear and SetPixel does nothing on them. On by default.
  static void SetDecodePixels(bool decode);
  static bool decodesPixels();
  static std::shared_ptr<Texture> Create(int width, int height, Color fill = Color::White());
  // Shared plain textures: what an unset texture property samples.
  static Texture* whiteTexture();
  static Texture* blackTexture();
  // What a texture that failed to load shows: loud magenta, so it gets fixed.
  static Texture* errorTexture();

  // Renderer bookkeeping (the GL name and what it holds).
  struct Gpu {
    uint32_t name = 0;
    uint64_t context = 0;  // the GL context the name belongs to
    uint64_t revision = ~0ull;
  };
  mutable Gpu gpu;
  virtual bool isRenderTexture() const { return false; }

 protected:
  int width_ = 0, height_ = 0;
  uint64_t revision_ = 0;
};

// The handle the UI draws a texture with through ImGui's draw lists (its GL
// texture name). Uploads the texture if needed; null when no renderer runs.
void* ImGuiTextureId(Texture& texture);

// An image the renderer draws into (post effects). Only the renderer makes
// them: take one from the pool with GetTemporary and give it back with
// ReleaseTemporary the same frame.
class RenderTexture final : public Texture {
 public:
  ~RenderTexture() override;
  bool hasDepth() const { return depth_; }
  bool isRenderTexture() const override { return true; }

  static RenderTexture* GetTemporary(int width, int height, bool depthBuffer = false);
  static void ReleaseTemporary(RenderTexture* rt);
  // Images taken and not yet given back, for leak checks.
  static int temporaryInUse();
  // Frees pooled images that have not been used for a few frames.
  static void CollectUnused();
  static void ReleaseAll();  // when the GL context goes away

  // Renderer bookkeeping.
  uint32_t framebuffer = 0, depthBuffer = 0;
  uint64_t context = 0;

 private:
  friend struct RenderTexturePool;
  bool depth_ = false;
  bool inUse_ = false;
  uint64_t lastUsedFrame_ = 0;
};

// A picture cut from a texture: the whole texture, or a rectangle of it.
// Files: a PNG/JPG (the whole image) or a JSON file
//   {"texture": "sprites/atlas.png", "rect": [x, y, w, h], "pivot": [0.5, 0.5],
//    "pixelsPerUnit": 100, "border": [l, b, r, t]}
// with rect in pixels from the top-left corner. The border (pixels, left,
// bottom, right, top) marks the corners a sliced UI image keeps unstretched.
class Sprite final : public Asset {
 public:
  std::shared_ptr<Texture> texture;
  Vec4 rect{0, 0, 0, 0};    // x, y, width, height in pixels, from the top left
  Vec2 pivot{0.5f, 0.5f};   // fraction of the rect
  float pixelsPerUnit = 100;
  Vec4 border{0, 0, 0, 0};  // left, bottom, right, top, in pixels

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vec4 rect = {0, 0, 0, 0},
                                        Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  // Texture coordinates of the rect: (u0, v0) top left and (u1, v1) bottom
  // right, with v growing downwards as the pixel rows do (ImGui's convention).
  Vec4 uvRect() const;
  Vec2 size() const;  // world units (rect / pixelsPerUnit)
};

}  // namespace sky
