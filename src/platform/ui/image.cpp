#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_draw.h"

namespace sky {

SKY_REGISTER(Image) {
  RegisterEnum<ImageType>({{"Simple", 0}, {"Filled", 1}});
  RegisterEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  t.Field("sprite", &Image::sprite);
  t.Field("material", &Image::material);
  t.Field("imageType", &Image::type);  // "type" names the component in content
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
}

void Image::SetFillAmount(float f) { fillAmount = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

namespace {

// The point where a ray from the centre at `angle` (radians, counter-clockwise
// from +x) leaves the rectangle.
Vec2 EdgePoint(const Rect& r, float angle) {
  Vec2 c = r.center(), h = r.size() * 0.5f;
  Vec2 d(std::cos(angle), std::sin(angle));
  float tx = std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : INFINITY;
  float ty = std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : INFINITY;
  return c + d * std::min(tx, ty);
}

}  // namespace

void Image::FillPolygon(const Rect& r, std::vector<Vec2>& pts) const {
  pts.clear();
  float f = type == ImageType::Filled ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
  if (f <= 0 || r.width <= 0 || r.height <= 0) return;
  Rect q = r;
  if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
    q.width = r.width * f;
    if (fillOrigin == 1) q.x = r.x + r.width - q.width;
  } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
    q.height = r.height * f;
    if (fillOrigin == 1) q.y = r.y + r.height - q.height;
  } else if (type == ImageType::Filled && fillMethod == FillMethod::Radial360 && f < 1) {
    // A fan from the centre: the start edge, every corner passed, the end edge.
    static const float kStart[] = {-0.5f * math::kPi, 0.0f, 0.5f * math::kPi, math::kPi};
    float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
    float sweep = f * 2 * math::kPi * (fillClockwise ? -1.0f : 1.0f);
    pts.push_back(r.center());
    const int kSteps = 32;  // fine enough that the corners are met closely
    for (int i = 0; i <= kSteps; ++i) pts.push_back(EdgePoint(r, a0 + sweep * static_cast<float>(i) / kSteps));
    return;
  }
  pts = {q.min(), {q.x + q.width, q.y}, q.max(), {q.x, q.y + q.height}};
}

void Image::Draw(UIDrawContext& ctx, const Rect& screen, float) const {
  Color c = drawColor();
  if (material) {
    Color m = material->color();
    c = {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
  }
  Rect r = screen;
  if (preserveAspect && sprite && sprite->rect.z > 0 && sprite->rect.w > 0) {
    float want = sprite->rect.z / sprite->rect.w, have = r.width / std::max(r.height, 1e-6f);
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
  if (tex) dl->PushTextureID(tex);
  ImU32 col = UIDrawContext::ToColor(c);
  int n = static_cast<int>(pts.size());
  bool fan = n > 4 || (n == 4 && pts[0] == r.center());
  int tris = fan ? n - 2 : 2;
  dl->PrimReserve(tris * 3, n);
  ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (const Vec2& p : pts) {
    ImVec2 t = white;
    if (tex) {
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

}  // namespace sky
