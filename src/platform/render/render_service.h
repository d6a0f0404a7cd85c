// The renderer: draws every enabled camera (lowest depth first) into the
// window's frame — the sky, lit meshes with fog and (on HIGH) sun shadows,
// lines, sprites and particles — then the camera's post effects. It leaves the
// frame bound, full-viewport, with depth test, blending and culling off, so the
// UI can draw over it.
//
// Quality levels (QualitySettings): shadows on HIGH only; multisampling from
// QualitySettings::antiAliasing(); the level's view distance caps every
// camera's far plane; the particle budget caps live particles.
//
// Needs a current GL context (a Window). Headless runs without screenshots have
// no RenderService; every component works without one.
#pragma once

#include <functional>

#include <memory>

#include "platform/core/engine.h"

namespace sky {

class Window;

struct RenderStats {
  int cameras = 0;
  int camerasCovered = 0;  // skipped: a later camera clears all of their rectangle
  int drawCalls = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int particlesDrawn = 0;
  bool shadowsDrawn = false;
  bool stillShadowsDrawn = false;  // the still casters' shadow image was redrawn
  int samples = 0;  // multisampling of the scene image
  int sceneWidth = 0, sceneHeight = 0;  // the cameras' image, in pixels
};

class RenderService : public EngineService {
 public:
  explicit RenderService(Window& window);
  ~RenderService() override;

  void Render() override;
  void EndFrame() override;
  void OnComponentDestroyed(Component* c) override;

  const RenderStats& stats() const { return stats_; }
  // The last frame's figures of whichever renderer drew it (all zero until one has).
  static const RenderStats& lastFrame();
  // Drawn into the frame after it is cleared and before the cameras (the UI's
  // backdrops). One at a time; an empty function removes it.
  static void SetUnderlay(std::function<void(int framebufferWidth, int framebufferHeight)> fn);
  // Set once shaders have failed to build (the message names the shader).
  const std::string& lastError() const;

  struct Impl;

 private:
  Window& window_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace sky
