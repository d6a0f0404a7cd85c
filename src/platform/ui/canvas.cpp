/*
 * Works out how many screen pixels a canvas unit covers, and which canvases are drawn in what
 * order. OnEnable and OnDisable keep one shared list of enabled canvases, each entry stamped with
 * a rising number. RootCanvases() sorts a copy of that list and leaves out nested canvases.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/settings.h"

namespace sky {

namespace {
struct Entry {
  Ref<Canvas> canvas;
  uint64_t seq;
};
std::vector<Entry>& Enabled() {
  static std::vector<Entry> e;
  return e;
}
uint64_t& Seq() {
  static uint64_t s = 0;
  return s;
}
}  // namespace

SKY_REGISTER(Canvas) {
  RegisterEnum<CanvasScaleMode>({{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  t.Field("uiScaleMode", &Canvas::uiScaleMode);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("scaleFactor", &Canvas::scaleFactor);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("behindScene", &Canvas::behindScene);
  t.Field("navigation", &Canvas::navigation);
}

float Canvas::pixelScale() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // A zero or negative reference (bad content) would divide by zero: keep 1:1.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // With a 1280x720 reference on a 2560x720 screen, lw is 1 and lh is 0; a match of 0.5 gives
  // 2^0.5, about 1.41 pixels per unit.
  float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::rect() const {
  float k = pixelScale();
  return {0, 0, static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

bool Canvas::isRootCanvas() const {
  for (GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::OnEnable() {
  // A canvas already listed keeps its number; one that was disabled and enabled again gets a new
  // one and so draws after its equals.
  for (auto& e : Enabled())
    if (e.canvas == this) return;
  Enabled().push_back({Ref<Canvas>(this), Seq()++});
}

void Canvas::OnDisable() {
  std::erase_if(Enabled(), [this](const Entry& e) { return !e.canvas || e.canvas == this; });
}

std::vector<Canvas*> Canvas::RootCanvases() {
  auto& all = Enabled();
  // Entries whose canvas is gone must go first: the sort and the loop below dereference each one.
  std::erase_if(all, [](const Entry& e) { return !e.canvas; });
  std::vector<Entry> sorted = all;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.seq < b.seq;
  });
  std::vector<Canvas*> out;
  for (auto& e : sorted)
    if (e.canvas->isActiveAndEnabled() && e.canvas->isRootCanvas()) out.push_back(e.canvas.get());
  return out;
}

}  // namespace sky
