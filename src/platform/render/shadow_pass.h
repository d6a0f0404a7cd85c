// The sun's shadow (HIGH): depth images of the shadow casters seen from the
// sun, over a square box that follows the camera, sampled by the lit shader.
//
// Two images share one box and one matrix. The still casters are drawn into
// the first only when it goes stale: the box has moved on (it moves in steps
// of `kBoxStep` texels), the sun has turned, or the set of still casters has
// changed. What moves (the car, its wheels, spinners; anything whose matrix
// or mesh changed in the last `kSettleFrames` frames) is drawn every frame
// into the second, only inside the rectangle that covers it; the lit shader
// reads the second only inside that rectangle. A software rasteriser pays for
// every texel it writes, and most of a level stands still.
//
// A 1×1 stand-in is bound when there are no shadows, so the shadow samplers
// always have a depth texture behind them.
#pragma once

#include <unordered_map>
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
  static constexpr int kBoxStep = 64;     // texels the box moves by (2.8 m)
  static constexpr int kSettleFrames = 20;

  explicit ShadowPass(RenderLog& log) : log_(log) {}
  void Init();
  void Destroy();
  // Builds the program on first use (the levels without shadows never pay
  // for it); false when it does not build.
  bool EnsureProgram();

  // Once a frame, before the cameras.
  void BeginFrame() { ++frame_; }
  // Brings the images up to date for the camera's part of the world.
  void Render(Camera* cam, Light* sun, MeshCache& meshes, RenderStats& stats);
  // What the lit shader samples: the images after Render, else the stand-in.
  GLuint stillTexture(bool on) const { return on ? still_.texture : dummy_; }
  GLuint movingTexture(bool on) const { return on ? moving_.texture : dummy_; }
  // Where the moving casters' image holds anything: shadow-map uv, min xy
  // then max xy (empty when nothing moves).
  Vec4 movingRect() const { return movingRect_; }
  const Mat4& lightViewProj() const { return lightViewProj_; }
  static float texel() { return 1.0f / kSize; }

 private:
  struct Map {
    GLuint fbo = 0, texture = 0;
  };
  void EnsureMap(Map& m);
  void Draw(const std::vector<DrawItem>& items, RenderStats& stats);

  RenderLog& log_;
  GLuint program_ = 0, dummy_ = 0;
  bool tried_ = false;
  GLint mvp_ = -1;
  Map still_, moving_;
  Mat4 lightViewProj_{1.0f};
  Vec4 movingRect_{1, 1, 0, 0};

  // What each caster looked like when last seen, by renderer id.
  struct Seen {
    Mat4 model;
    const GpuMesh* mesh;
    uint64_t revision;
    GLsizei count;
    uint64_t changed;   // frame it last moved or changed
    uint64_t lastSeen;  // frame it was last a caster in the box
  };
  std::unordered_map<uint64_t, Seen> seen_;
  uint64_t frame_ = 0;
  bool stillValid_ = false;
  Mat4 stillMatrix_{0.0f};
  uint64_t stillSignature_ = 0;
  std::vector<DrawItem> casters_, unused_, still_items_, moving_items_;
};

// A square depth texture set up for shadow comparisons.
void MakeDepthTexture(GLuint& t, int size);

}  // namespace sky
