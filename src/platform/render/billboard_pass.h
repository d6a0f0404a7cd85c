// Everything drawn as camera-facing quads from one streamed vertex buffer,
// after the meshes, blended and without depth writes: sprites (by sorting
// order, then far to near), lines (each segment a ribbon turned towards the
// camera) and particles (systems far to near; inside an alpha-blended
// system, too). Particles with no texture of their own are soft round dots.
// A particle's quad takes its own colour, turn and shape (confetti); the
// corners are worked out here, so a piece costs the same six vertices as a dot.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/render_pass.h"

namespace sky {

struct RenderStats;
struct Particle;
class ParticleSystem;
class SpriteRenderer;

class BillboardPass {
 public:
  explicit BillboardPass(RenderLog& log) : log_(log) {}
  void Init();
  void Destroy();
  // Builds the program on first use; false when it does not build.
  bool EnsureProgram();

  void Draw(const Mat4& viewProj, Vec3 camPos, Quat camRot, const Frustum& frustum, RenderStats& stats);

 private:
  struct Vertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
  };
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 uv /* u0 v0 u1 v1 */, Vec4 col);
  void Flush(Texture* tex, Color tint, bool additive, RenderStats& stats);

  RenderLog& log_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  bool tried_ = false;
  size_t capacity_ = 0;
  std::vector<Vertex> vertices_;
  // Kept between frames so drawing allocates nothing once they have grown.
  std::vector<SpriteRenderer*> sprites_;
  std::vector<ParticleSystem*> systems_;
  std::vector<const Particle*> order_;
  GLint viewProj_ = -1, mainTex_ = -1, tint_ = -1, additive_ = -1, fogColor_ = -1, fogParams_ = -1, fogOn_ = -1,
        camPos_ = -1;
  std::shared_ptr<Texture> dot_;
};

}  // namespace sky
