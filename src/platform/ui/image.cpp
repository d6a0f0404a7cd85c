/*
 * Turns an image's settings into vertices in ImGui's draw list. Draw settles the colour, shrinks
 * the rectangle for preserveAspect, then either hands a sliced image to DrawSliced or asks
 * FillPolygon for an outline and writes it as triangles. Both paths log to ctx.drawn, when there
 * is one, before they return early, so the log also holds images that put down no pixels.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/ui/ui_draw.h"

namespace sky {

SKY_REGISTER(Image) {
  RegisterEnum<ImageType>({{"Simple", 0}, {"Filled", 1}, {"Sliced", 2}});
  RegisterEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  t.Field("sprite", &Image::sprite);
  t.Field("material", &Image::material);
  t.Field("imageType", &Image::type);  // "type" names the component in content
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("borderScale", &Image::borderScale);
}

// NaN would pass through std::clamp, so anything not finite becomes 0; infinity therefore empties
// the image too.
void Image::SetFillAmount(float f) { fillAmount = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

namespace {

// The point where a ray from the centre at `angle` (radians, counter-clockwise
// from +x) leaves the rectangle.
Vec2 EdgePoint(const Rect& r, float angle) {
  Vec2 c = r.center(), h = r.size() * 0.5f;
  Vec2 d(std::cos(angle), std::sin(angle));
  // Distances along the ray to the vertical and the horizontal sides; the nearer one is where it
  // leaves. In a 200 by 100 rectangle at 45 degrees tx is about 141 and ty about 71, so it leaves
  // through the top, 50 right and 50 up from the centre.
  float tx = std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : INFINITY;
  float ty = std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : INFINITY;
  return c + d * std::min(tx, ty);
}

}  // namespace

void Image::FillPolygon(const Rect& r, std::vector<Vec2>& pts) const {
  pts.clear();
  // Clamped again because fillAmount is a public field that can be set without SetFillAmount.
  float f = type == ImageType::Filled ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
  if (f <= 0 || r.width <= 0 || r.height <= 0) return;
  Rect q = r;
  if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
    q.width = r.width * f;
    // Keeps the right edge still: 200 wide at 0.25 leaves a 50 wide bar starting 150 in.
    if (fillOrigin == 1) q.x = r.x + r.width - q.width;
  } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
    q.height = r.height * f;
    if (fillOrigin == 1) q.y = r.y + r.height - q.height;
  } else if (type == ImageType::Filled && fillMethod == FillMethod::Radial360 && f < 1) {
    // A fan from the centre: the start edge, every corner passed, the end edge.
    static const float kStart[] = {-0.5f * math::kPi, 0.0f, 0.5f * math::kPi, math::kPi};
    float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
    // Negative turns clockwise with y up: from the bottom, a clockwise 0.25 ends at the left side.
    float sweep = f * 2 * math::kPi * (fillClockwise ? -1.0f : 1.0f);
    pts.push_back(r.center());
    const int kSteps = 32;  // fine enough that the corners are met closely
    for (int i = 0; i <= kSteps; ++i) pts.push_back(EdgePoint(r, a0 + sweep * static_cast<float>(i) / kSteps));
    return;
  }
  // Corners run round from the bottom left; the quad indices in Draw rely on this order. A full
  // radial fill ends up here too.
  pts = {q.min(), {q.x + q.width, q.y}, q.max(), {q.x, q.y + q.height}};
}

void Image::Draw(UIDrawContext& ctx, const Rect& screen, float pixelScale) const {
  Color c = drawColor();
  if (material) {
    Color m = material->color();
    c = {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
  }
  Rect r = screen;
  if (preserveAspect && sprite && sprite->rect.z > 0 && sprite->rect.w > 0) {
    float want = sprite->rect.z / sprite->rect.w, have = r.width / std::max(r.height, 1e-6f);
    // A square sprite in a 200 by 100 rectangle has want 1 and have 2, so the width drops to 100
    // and x moves in by 50.
    if (have > want) {
      float w = r.height * want;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / want;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  if (type == ImageType::Sliced && sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
    if (ctx.drawn) ctx.drawn->push_back({this, gameObject()->name, "Image", r, c, "", true});
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    DrawSliced(ctx, r, c, pixelScale);
    return;
  }
  std::vector<Vec2> pts;
  FillPolygon(r, pts);
  if (ctx.drawn) ctx.drawn->push_back({this, gameObject()->name, "Image", r, c, "", sprite != nullptr});
  if (pts.size() < 3 || c.a <= 0) return;

  Vec4 uv(0, 0, 1, 1);  // u0, v0 (top left), u1, v1
  void* tex = nullptr;
  if (sprite && sprite->texture) {
    uv = sprite->uvRect();
    tex = UITextureId(sprite->texture.get());
  }
  ImDrawList* dl = ctx.list;
  ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  // Has to come before PrimReserve, which adds its indices to the current draw command.
  if (tex) dl->PushTextureID(tex);
  ImU32 col = UIDrawContext::ToColor(c);
  int n = static_cast<int>(pts.size());
  bool fan = n > 4 || (n == 4 && pts[0] == r.center());
  // A radial outline has 34 points, the centre and 33 on the edge, which makes 32 triangles.
  int tris = fan ? n - 2 : 2;
  dl->PrimReserve(tris * 3, n);
  // Read after PrimReserve, which may restart the vertex numbering, and before the writes below,
  // which advance it.
  ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (const Vec2& p : pts) {
    ImVec2 t = white;
    if (tex) {
      // Measured over the whole of r, not the filled part, so a half-filled bar shows half the
      // picture instead of a squeezed one.
      float fx = (p.x - r.x) / r.width, fy = 1.0f - (p.y - r.y) / r.height;  // v runs down
      t = {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy};
    }
    dl->PrimWriteVtx(ctx.ToIm(p), t, col);
  }
  if (fan) {
    for (int i = 1; i + 1 < n; ++i) {
      dl->PrimWriteIdx(base);
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
  } else {
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i : idx) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  }
  if (tex) dl->PopTextureID();
}

void Image::DrawSliced(UIDrawContext& ctx, const Rect& r, Color c, float pixelScale) const {
  // Draw calls this only after checking that the sprite and its texture exist.
  const Texture& t = *sprite->texture;
  Vec4 uv = sprite->uvRect();  // u0, v0 (top), u1, v1
  Vec4 px = sprite->rect;
  if (px.z <= 0 || px.w <= 0) px = Vec4(0, 0, static_cast<float>(t.width()), static_cast<float>(t.height()));
  // Border in sprite pixels (left, bottom, right, top), never more than the sprite.
  float bl = std::clamp(sprite->border.x, 0.0f, px.z), bb = std::clamp(sprite->border.y, 0.0f, px.w);
  // Right and top get only what left and bottom leave, so opposite borders cannot overlap.
  float br = std::clamp(sprite->border.z, 0.0f, px.z - bl), bt = std::clamp(sprite->border.w, 0.0f, px.w - bb);
  // On screen, scaled; shrunk together when the rectangle is smaller than the corners.
  float k = std::max(borderScale, 0.0f) * pixelScale;
  // With borders of 20 and 20, k 1 and a width of 30, sx is 0.75: each corner is 15 wide and the
  // middle vanishes.
  float sx = std::min(1.0f, r.width / std::max((bl + br) * k, 1e-6f)), sy = std::min(1.0f, r.height / std::max((bb + bt) * k, 1e-6f));
  // One scale for both axes keeps the corners in proportion.
  float s = std::min(sx, sy) * k;
  float xs[4] = {r.x, r.x + bl * s, r.x + r.width - br * s, r.x + r.width};
  float ys[4] = {r.y, r.y + bb * s, r.y + r.height - bt * s, r.y + r.height};
  float du = (uv.z - uv.x) / px.z, dv = (uv.w - uv.y) / px.w;
  float us[4] = {uv.x, uv.x + bl * du, uv.z - br * du, uv.z};
  float vs[4] = {uv.w, uv.w - bb * dv, uv.y + bt * dv, uv.y};  // v runs down the image, y up the screen
  ImDrawList* dl = ctx.list;
  void* tex = UITextureId(sprite->texture.get());
  ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  if (tex) dl->PushTextureID(tex);
  ImU32 col = UIDrawContext::ToColor(c);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips empty strips, so a sprite without borders draws just the middle quad.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      ImVec2 a = ctx.ToIm({xs[i], ys[j + 1]}), b = ctx.ToIm({xs[i + 1], ys[j]});  // top left, bottom right in ImGui's space
      ImVec2 ta = tex ? ImVec2(us[i], vs[j + 1]) : white, tb = tex ? ImVec2(us[i + 1], vs[j]) : white;
      dl->PrimReserve(6, 4);
      dl->PrimRectUV(a, b, ta, tb, col);
    }
  if (tex) dl->PopTextureID();
}

}  // namespace sky
