// Puts a scene's look into RenderSettings when the scene wakes: its sky,
// fog and ambient light, so a designer sets them in the scene file. On an
// object activated later (an environment picked at level start) it applies
// then.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"

namespace sky {

class SceneRenderSettings : public Component {
  SKY_COMPONENT(SceneRenderSettings, Component)
 public:
  std::shared_ptr<Material> skybox;  // a "Skybox/Gradient" material
  bool fog = true;
  Color fogColor{0.72f, 0.8f, 0.9f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.004f;      // per metre (exponential modes)
  float fogStartDistance = 60;    // metres (linear mode)
  float fogEndDistance = 600;     // metres (linear mode)
  Color ambientLight{0.42f, 0.45f, 0.5f, 1};
  Color ambientGroundColor{0.25f, 0.24f, 0.22f, 1};
  // With setSun, the scene's sun (Light::sun) takes this colour, intensity
  // and rotation too: an environment brings its time of day.
  float glow = 0;  // RenderSettings::glow: how glow-masked surfaces shine
  bool setSun = false;
  Color sunColor{1.0f, 0.96f, 0.88f, 1};
  float sunIntensity = 1;
  Vec3 sunRotation{50, -30, 0};  // Euler angles, degrees

  void Awake() override;
  void Apply();
};

}  // namespace sky
