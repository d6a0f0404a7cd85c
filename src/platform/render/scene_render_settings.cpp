/*
 * Registers the component's fields and copies them into the RenderSettings statics, and optionally
 * into the sun light. Awake runs Apply once; a field changed later has no effect until Apply runs
 * again. The statics are shared, so the last component applied wins.
 */
#include "platform/render/scene_render_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/render/light.h"

namespace sky {

namespace {
struct FogModeNames {
  FogModeNames() {
    // The numbers follow FogMode's declaration order, so reordering that enum means changing them
    // too.
    RegisterEnum<FogMode>({{"Linear", 0}, {"Exponential", 1}, {"ExponentialSquared", 2}});
  }
} g_fogModeNames;
}  // namespace

SKY_REGISTER(SceneRenderSettings) {
  t.Field("skybox", &SceneRenderSettings::skybox);
  t.Field("fog", &SceneRenderSettings::fog);
  t.Field("fogColor", &SceneRenderSettings::fogColor);
  t.Field("fogMode", &SceneRenderSettings::fogMode);
  t.Field("fogDensity", &SceneRenderSettings::fogDensity);
  t.Field("fogStartDistance", &SceneRenderSettings::fogStartDistance);
  t.Field("fogEndDistance", &SceneRenderSettings::fogEndDistance);
  t.Field("ambientLight", &SceneRenderSettings::ambientLight);
  t.Field("ambientGroundColor", &SceneRenderSettings::ambientGroundColor);
  t.Field("glow", &SceneRenderSettings::glow);
  t.Field("setSun", &SceneRenderSettings::setSun);
  t.Field("sunColor", &SceneRenderSettings::sunColor);
  t.Field("sunIntensity", &SceneRenderSettings::sunIntensity);
  t.Field("sunRotation", &SceneRenderSettings::sunRotation);
  t.Method("Apply", &SceneRenderSettings::Apply);
}

void SceneRenderSettings::Awake() { Apply(); }

void SceneRenderSettings::Apply() {
  // Without a skybox the sky already set stays, whereas the fog and ambient values below are
  // overwritten each time.
  if (skybox) RenderSettings::skybox = skybox;
  RenderSettings::fog = fog;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::ambientGroundColor = ambientGroundColor;
  // NaN would pass through clamp unchanged, hence the finite test first: 9.5 becomes 8, -1 becomes
  // 0, and infinity becomes 0, not 8.
  RenderSettings::glow = std::isfinite(glow) ? std::clamp(glow, 0.0f, 8.0f) : 0.0f;
  // The sun is looked up on each call; if there is none, the sun fields are skipped.
  if (Light* sun = setSun ? Light::sun() : nullptr) {
    sun->color = sunColor;
    sun->intensity = sunIntensity;
    sun->transform()->SetEulerAngles(sunRotation);
  }
}

}  // namespace sky
