// Cameras. One enabled camera tagged "MainCamera" is the main camera; every
// enabled camera draws, lowest depth first, except one whose whole viewport a
// later camera clears (it could not be seen).
//
// The world is left-handed (x right, y up, z forward) and so is camera
// space: a camera looks along its own +z. Matrices are computed on the CPU,
// so they work in headless runs with no renderer.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {

class RenderTexture;

class Camera : public Component {
  SKY_COMPONENT(Camera, Component)
 public:
  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 1000;   // metres; the quality level's view distance caps it
  float depth = 0;             // draw order
  Color backgroundColor{0.45f, 0.6f, 0.85f, 1};
  bool clearSkybox = true;     // draw the sky material behind everything
  // False: keep what lower cameras drew and clear only depth (overlays).
  bool clearColor = true;
  Vec4 rect{0, 0, 1, 1};       // viewport: x, y, width, height as fractions of the screen
  // How far far renderers (MeshRenderer::far) are drawn, metres: past the
  // widest land an environment lays out.
  static constexpr float kFarLayerDistance = 8000;

  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;  // for the current screen aspect
  // The projection far renderers are drawn with: the same view, from
  // `nearPlane` out to kFarLayerDistance.
  Mat4 farLayerProjectionMatrix(float nearPlane) const;
  float aspect() const;
  // The far plane actually used: farClipPlane within the quality level's view distance.
  float effectiveFarClipPlane() const;
  Vec3 WorldToScreenPoint(Vec3 p) const;  // pixels from the bottom left, z = distance
  Vec3 ScreenToWorldPoint(Vec3 p) const;  // z = distance from the camera

  // The enabled camera tagged "MainCamera" (null when there is none).
  static Camera* main();
  // Enabled cameras, lowest depth first.
  static const std::vector<Camera*>& allCameras();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sky
