// The sun's shadow map (HIGH): a depth image of the shadow casters seen from
// the sun, over a square box that follows the camera, sampled by the lit
// shader. A 1×1 stand-in is bound when there are no shadows, so the shadow
// sampler always has a depth texture behind it.
#pragma once

#include <vector>

#include "platform/render/render_pass.h"

namespace sky {

class Camera;
class Light;
class MeshCache;
struct RenderStats;

class ShadowPass {
 public:
  static constexpr int kSize = 2048;
  static constexpr float kRange = 45.0f;  // half size of the sun's shadow box, metres

  explicit ShadowPass(RenderLog& log) : log_(log) {}
  void Init();
  void Destroy();
  bool ready() const { return program_ != 0; }

  // Draws the casters into the map, for the camera's part of the world.
  void Render(Camera* cam, Light* sun, MeshCache& meshes, RenderStats& stats);
  // What the lit shader samples: the map after Render, else the stand-in.
  GLuint texture(bool on) const { return on ? texture_ : dummy_; }
  const Mat4& lightViewProj() const { return lightViewProj_; }
  static float texel() { return 1.0f / kSize; }

 private:
  void EnsureMap();

  RenderLog& log_;
  GLuint program_ = 0, fbo_ = 0, texture_ = 0, dummy_ = 0;
  GLint mvp_ = -1;
  Mat4 lightViewProj_{1.0f};
  std::vector<DrawItem> casters_, unused_;
};

// A square depth texture set up for shadow comparisons.
void MakeDepthTexture(GLuint& t, int size);

}  // namespace sky
