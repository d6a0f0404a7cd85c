#include "cameras/fast_motion_blur.h"

#include <algorithm>

#include "platform/core/codecs.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

SKY_REGISTER(FastMotionBlur) {
  t.Field("Distance", &FastMotionBlur::Distance);
  t.Field("FastFilter", &FastMotionBlur::FastFilter);
  t.Field("motionBlurMaterial", &FastMotionBlur::motionBlurMaterial);
  t.Field("mask", &FastMotionBlur::mask);
}

// Looked up once for the whole program.
int FastMotionBlur::currentPrevString() {
  static const int id = sky::Shader::PropertyToID("_CurrentToPreviousViewProjectionMatrix");
  return id;
}
int FastMotionBlur::distanceString() {
  static const int id = sky::Shader::PropertyToID("_Distance");
  return id;
}
int FastMotionBlur::blurTexString() {
  static const int id = sky::Shader::PropertyToID("_BlurTex");
  return id;
}

bool FastMotionBlur::Active() {
  return sky::QualitySettings::GetQualityLevel() >= static_cast<int>(sky::QualitySettings::names().size()) - 1;
}

sky::Vec2 FastMotionBlur::BufferSize(int w, int h, int fastFilter) {
  int f = std::max(1, fastFilter);
  return {std::max(1, w / f), std::max(1, h / f)};
}

void FastMotionBlur::Start() {
  cam = GetComponent<sky::Camera>();
  if (!motionBlurMaterial) motionBlurMaterial = sky::Material::Create("FastMotionBlur");
  if (mask)
    sky::Shader::SetGlobalTexture(sky::Shader::PropertyToID("_MaskTex"), mask);
  else
    sky::Shader::SetGlobalTexture(sky::Shader::PropertyToID("_MaskTex"), sky::Texture::whiteTexture());
}

void FastMotionBlur::OnEnable() { havePrevious_ = false; }

void FastMotionBlur::UpdateMatrices() {
  if (!cam) cam = GetComponent<sky::Camera>();
  if (!cam) return;
  viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
  // A frame or more this camera did not draw (a cut-scene camera covered it):
  // its last pose is stale, however far the camera went since.
  uint64_t frame = sky::Time::frameCount();
  if (havePrevious_ && frame > lastFrame_ + 1) havePrevious_ = false;
  lastFrame_ = frame;
  if (!havePrevious_) {
    previousViewProjection = viewProj;
    havePrevious_ = true;
  }
  currentToPreviousViewProjectionMatrix = previousViewProjection * glm::inverse(viewProj);
  // The streak is the motion of one exposure (kExposure seconds), not of one
  // frame: at 20 frames a second a frame's motion would smear the picture
  // three times as far as at 60, at 144 hardly at all.
  float dt = sky::Time::unscaledDeltaTime();
  if (dt > 0) {
    float k = std::clamp(kExposure / dt, 0.0f, kMaxExposureScale);
    sky::Mat4 id(1.0f);
    currentToPreviousViewProjectionMatrix = id + (currentToPreviousViewProjectionMatrix - id) * k;
  }
  if (motionBlurMaterial) {
    motionBlurMaterial->SetMatrix(currentPrevString(), currentToPreviousViewProjectionMatrix);
    motionBlurMaterial->SetFloat(distanceString(), 1 - Distance);
  }
  previousViewProjection = viewProj;
}

bool FastMotionBlur::WillChangeImage() {
  if (Active() && motionBlurMaterial && motionBlurMaterial->shader() && motionBlurMaterial->shader()->passCount() >= 2)
    return true;
  havePrevious_ = false;  // the next frame that blurs starts afresh
  return false;
}

void FastMotionBlur::OnRenderImage(sky::RenderTexture* source, sky::RenderTexture* destination) {
  if (!Active() || !motionBlurMaterial || !motionBlurMaterial->shader() ||
      motionBlurMaterial->shader()->passCount() < 2) {
    // Off on this level: the next frame that blurs starts afresh.
    havePrevious_ = false;
    sky::Graphics::Blit(source, destination);
    return;
  }
  UpdateMatrices();
  // The buffer follows the screen, not the source image.
  sky::Vec2 size = BufferSize(sky::Screen::width(), sky::Screen::height(), FastFilter);
  sky::RenderTexture* blur = sky::RenderTexture::GetTemporary(static_cast<int>(size.x), static_cast<int>(size.y), false);
  sky::Graphics::Blit(source, blur, motionBlurMaterial.get(), 0);
  motionBlurMaterial->SetTexture(blurTexString(), blur);
  sky::Graphics::Blit(source, destination, motionBlurMaterial.get(), 1);
  sky::RenderTexture::ReleaseTemporary(blur);
}
