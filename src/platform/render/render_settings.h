// The scene-wide look: fog, ambient light and the sky. Plain statics so
// components and tests can set them with no renderer running; every engine
// starts with the defaults (see ResetWithEveryEngine).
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
  // How brightly glow-masked surfaces shine (materials with "_GlowMask" 1
  // read their texture's alpha as a mask: 0 glows, 1 does not). 0 by day;
  // a night scene turns it up so kerbs and edge lines light the track.
  static float glow;
  // The sky material ("Skybox/Gradient"); none draws the camera's background colour.
  static std::shared_ptr<Material> skybox;

  static void Reset();  // back to the defaults (tests)
};

}  // namespace sky
