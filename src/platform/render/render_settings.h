// The scene-wide look: fog, ambient light and the sky. Plain statics so
// components and tests can set them with no renderer running.
#pragma once

#include <memory>

#include "platform/math/math.h"

namespace sky {

class Material;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  static bool fog;
  static Color fogColor;
  static FogMode fogMode;
  static float fogDensity;        // exponential modes, per metre
  static float fogStartDistance;  // linear mode, metres
  static float fogEndDistance;
  // Ambient light from above and from below (lerped by the surface normal).
  static Color ambientLight;
  static Color ambientGroundColor;
  // The sky material ("Skybox/Gradient"); none draws the camera's background colour.
  static std::shared_ptr<Material> skybox;

  static void Reset();  // back to the defaults (tests)
};

}  // namespace sky
