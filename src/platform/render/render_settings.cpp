#include "platform/render/render_settings.h"

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace sky {

// A hazy summer day: the look of a scene that sets nothing.
bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.72f, 0.8f, 0.9f, 1};
FogMode RenderSettings::fogMode = FogMode::ExponentialSquared;
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0;
float RenderSettings::fogEndDistance = 300;
Color RenderSettings::ambientLight{0.42f, 0.47f, 0.55f, 1};
Color RenderSettings::ambientGroundColor{0.25f, 0.23f, 0.2f, 1};
float RenderSettings::glow = 0;
std::shared_ptr<Material> RenderSettings::skybox;

void RenderSettings::Reset() {
  fog = false;
  fogColor = Color(0.72f, 0.8f, 0.9f, 1);
  fogMode = FogMode::ExponentialSquared;
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogEndDistance = 300;
  ambientLight = Color(0.42f, 0.47f, 0.55f, 1);
  ambientGroundColor = Color(0.25f, 0.23f, 0.2f, 1);
  glow = 0;
  skybox.reset();
}

namespace {
// Each engine starts with the look of a scene that sets nothing.
const bool kResetsWithEveryEngine = (ResetWithEveryEngine(&RenderSettings::Reset), true);
}  // namespace

}  // namespace sky
