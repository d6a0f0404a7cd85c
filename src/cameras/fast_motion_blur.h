// Motion blur from the camera's own movement: the blur shader gets the matrix
// that takes this frame's clip space to the previous frame's (scaled to a
// fixed exposure, so it looks the same at any frame rate), blurs a copy of
// the picture `FastFilter` times smaller in each direction along that motion
// (pass 0) and lays it over the full picture (pass 1). A mask texture limits
// where it blurs. It draws only on the top quality level ("HIGH"); on the
// others it passes the picture through untouched.
//
// The first frame, and the first after the effect was off or the camera was
// not drawn (covered by a cut-scene camera), reproject with the current
// matrix (no blur) rather than the stale or all-zero one, which would smear
// the whole picture for a frame.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/math.h"
#include "platform/render/post_effect.h"

namespace sky {
class Camera;
class Texture;
}  // namespace sky

class FastMotionBlur : public sky::PostEffect {
  SKY_COMPONENT(FastMotionBlur, sky::PostEffect)
 public:
  float Distance = 0;      // the shader receives 1 - Distance: depth of the plane the blur assumes
  int32_t FastFilter = 4;  // down-sampling divisor of the blur buffer, at least 1
  sky::Ref<sky::Camera> cam;
  std::shared_ptr<sky::Material> motionBlurMaterial;  // default: the "FastMotionBlur" shader
  std::shared_ptr<sky::Texture> mask;                 // optional
  sky::Mat4 previousViewProjection{0.0f};
  sky::Mat4 viewProj{1.0f};
  sky::Mat4 currentToPreviousViewProjectionMatrix{1.0f};

  // The blur follows the camera's motion over this many seconds, whatever the
  // frame rate (up to kMaxExposureScale frames' worth).
  static constexpr float kExposure = 1.0f / 60.0f;
  static constexpr float kMaxExposureScale = 3.0f;

  static int currentPrevString();
  static int distanceString();
  static int blurTexString();

  void Start() override;
  void OnEnable() override;
  void OnRenderImage(sky::RenderTexture* source, sky::RenderTexture* destination) override;
  // Off below the top quality level (or without a two-pass blur shader):
  // the renderer then skips the effect and its copies.
  bool WillChangeImage() override;

  // Steps 1 to 4 of a frame: the matrices and the material's values. Public
  // so that the reprojection can be checked without a renderer.
  void UpdateMatrices();
  // The blur buffer's size for a screen: integer division by FastFilter.
  static sky::Vec2 BufferSize(int screenWidth, int screenHeight, int fastFilter);
  // Whether the effect draws at the current quality level.
  static bool Active();

 private:
  bool havePrevious_ = false;
  uint64_t lastFrame_ = 0;  // the frame of the last update
};
