// The sky: the "Skybox/Gradient" material of RenderSettings::skybox drawn as
// one full-screen triangle behind everything (depth test, no depth writes),
// with the sun's disc where the sun is. The material's "_MainTex", if it has
// one, is the dome's picture laid over the gradient and the sun: its colour
// where its alpha covers (clouds, stars), looked up by the stereographic
// projection of the view ray from straight down, so the zenith is the
// picture's middle and the horizon its inscribed circle.
#pragma once

#include "platform/render/render_pass.h"

namespace sky {

class Light;
struct RenderStats;

class SkyPass {
 public:
  explicit SkyPass(RenderLog& log) : log_(log) {}
  void Init();
  void Destroy();
  // Builds the program on first use (a scene without a sky never pays for
  // it); false when it does not build.
  bool EnsureProgram();

  // Into the bound frame, after the opaque meshes (the depth test skips
  // every pixel they cover).
  void Draw(const Mat4& viewProj, Vec3 camPos, Light* sun, RenderStats& stats);

 private:
  RenderLog& log_;
  GLuint program_ = 0, vao_ = 0;
  bool tried_ = false;
  struct {
    GLint invViewProj, camPos, top, horizon, ground, sunColor, sunDir, sunCos, sharpness, exposure, fogColor, fogOn, domeTex, domeOn;
  } u_{};
};

}  // namespace sky
