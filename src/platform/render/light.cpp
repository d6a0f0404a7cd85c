/*
 * Tracks enabled lights in a registry that OnEnable and OnDisable maintain. sun() takes the front
 * entry, or null when the registry is empty, so which light counts depends on the registry's
 * order.
 */
#include "platform/render/light.h"

#include "platform/core/codecs.h"
#include "platform/render/registry.h"

namespace sky {
namespace {
detail::Registry<Light>& Lights() {
  static detail::Registry<Light> r;
  return r;
}
}  // namespace

SKY_REGISTER(Light) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
}

Vec3 Light::direction() const { return math::Normalize(transform()->forward()); }
void Light::OnEnable() { Lights().Add(this); }
void Light::OnDisable() { Lights().Remove(this); }
Light* Light::sun() {
  auto& l = Lights().Live();
  return l.empty() ? nullptr : l.front();
}

}  // namespace sky
