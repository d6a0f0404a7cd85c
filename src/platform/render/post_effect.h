// Full-screen effects on a camera. After the camera has drawn, every enabled
// PostEffect on its object (in component order) gets the picture as `source`
// and writes `destination`; the last one's output is what the camera shows.
// The last one's `destination` is null: Graphics::Blit then draws into the
// camera's own frame, inside its rectangle.
//
//   class Sepia : public PostEffect {
//     void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
//       Graphics::Blit(src, dst, material.get(), 0);
//     }
//   };
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace sky {

class Camera;

class PostEffect : public Component {
  SKY_COMPONENT(PostEffect, Component)
 public:
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination);
  // False when this frame's OnRenderImage would only copy the picture (the
  // effect is off at this quality level, say): the renderer then leaves the
  // effect out, and with no effect left it copies nothing. Asked once a
  // frame, before OnRenderImage.
  virtual bool WillChangeImage() { return true; }
};

struct Graphics {
  // Draws `source` over the whole of `destination` with `pass` of the
  // material's shader (`source` is bound as _MainTex). No material: a copy.
  // A null destination draws into the frame the camera is drawing into.
  static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr, int pass = 0);
  static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, Vec4 viewport);
};

// Tints the picture towards `color` by `amount`, optionally desaturating it
// first: the simplest effect, and a check that the effect path works.
class ColorTintEffect : public PostEffect {
  SKY_COMPONENT(ColorTintEffect, PostEffect)
 public:
  Color color{1, 0.85f, 0.6f, 1};
  float amount = 0.5f;    // 0 unchanged, 1 fully tinted
  bool grayscale = false; // desaturate before tinting

  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override;

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace sky
