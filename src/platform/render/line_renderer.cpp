/*
 * Stores the points of a line and lists the enabled lines for drawing. OnEnable and OnDisable keep
 * the registry that enabledLines() exposes, and WorldPoint converts a stored point when it is in
 * object space.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/codecs.h"
#include "platform/render/registry.h"

namespace sky {
namespace {
detail::Registry<LineRenderer>& Lines() {
  static detail::Registry<LineRenderer> r;
  return r;
}
}  // namespace

SKY_REGISTER(LineRenderer) {
  t.Field("points", &LineRenderer::points);
  t.Field("width", &LineRenderer::width);
  t.Field("color", &LineRenderer::color);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("material", &LineRenderer::material);
}

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index < 0) return;
  // Writing past the end grows the list: setting index 4 of an empty line makes five points.
  if (static_cast<size_t>(index) >= points.size()) points.resize(static_cast<size_t>(index) + 1);
  points[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::WorldPoint(size_t i) const {
  return useWorldSpace ? points[i] : transform()->TransformPoint(points[i]);
}

void LineRenderer::OnEnable() { Lines().Add(this); }
void LineRenderer::OnDisable() { Lines().Remove(this); }
const std::vector<LineRenderer*>& LineRenderer::enabledLines() { return Lines().Live(); }

}  // namespace sky
