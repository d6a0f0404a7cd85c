/*
 * Keeps the list of enabled cameras and turns a camera's fields into view and projection matrices.
 * View space is left-handed with z forward, and clip depth runs from -1 to 1. The two point
 * conversions go through the same matrices and viewport rect, so each undoes the other for points
 * in front of the camera.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/codecs.h"
#include "platform/core/settings.h"
#include "platform/render/registry.h"

namespace sky {
namespace {
detail::Registry<Camera>& Cameras() {
  // Built on first use, so it does not depend on the order in which static objects are
  // initialised.
  static detail::Registry<Camera> r;
  return r;
}
}  // namespace

SKY_REGISTER(Camera) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("depth", &Camera::depth);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("clearSkybox", &Camera::clearSkybox);
  t.Field("clearColor", &Camera::clearColor);
  t.Field("rect", &Camera::rect);
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform* tr = transform();
  // Scale never reaches the view: a scaled camera parent must not squash the picture.
  Mat4 camToWorld = glm::translate(Mat4(1.0f), tr->position()) * glm::mat4_cast(tr->rotation());
  return glm::inverse(camToWorld);
}

float Camera::aspect() const {
  float w = static_cast<float>(Screen::width()) * rect.z;
  float h = static_cast<float>(Screen::height()) * rect.w;
  // A viewport without height gets 1 instead of a division by zero. Half the width of a 1920x1080
  // screen gives 960 / 1080, about 0.89.
  return h > 0 ? w / h : 1.0f;
}

float Camera::effectiveFarClipPlane() const {
  float f = std::min(farClipPlane, QualitySettings::CurrentLevel().viewDistance);
  // The quality level can pull the far plane in, but it must stay beyond the near one or the
  // projection degenerates.
  return std::max(f, nearClipPlane + 0.01f);
}

Mat4 Camera::projectionMatrix() const {
  float fov = std::clamp(fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad;
  return glm::perspectiveLH_NO(fov, aspect(), std::max(nearClipPlane, 0.001f), effectiveFarClipPlane());
}

Mat4 Camera::farLayerProjectionMatrix(float nearPlane) const {
  float fov = std::clamp(fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad;
  // Capped at half the far distance, so near stays below far.
  float n = std::clamp(nearPlane, 0.001f, kFarLayerDistance * 0.5f);
  return glm::perspectiveLH_NO(fov, aspect(), n, kFarLayerDistance);
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const {
  Vec4 view = worldToCameraMatrix() * Vec4(p, 1);
  Vec4 clip = projectionMatrix() * view;
  // w equals the view depth here, so a point in the camera's own plane would divide by zero.
  // Points behind the camera come out mirrored; callers can tell them by a negative z in the
  // result.
  float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  Vec2 ndc(clip.x / w, clip.y / w);
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  return Vec3((rect.x + (ndc.x * 0.5f + 0.5f) * rect.z) * sw, (rect.y + (ndc.y * 0.5f + 0.5f) * rect.w) * sh, view.z);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  Vec2 ndc(((p.x / sw - rect.x) / rect.z) * 2 - 1, ((p.y / sh - rect.y) / rect.w) * 2 - 1);
  // A point at view depth z: unproject the ray direction, then scale it.
  Mat4 invProj = glm::inverse(projectionMatrix());
  // The 0.5 is arbitrary: every depth at this pixel lies on the same ray, which is then rescaled
  // to z = 1.
  Vec4 v = invProj * Vec4(ndc, 0.5f, 1);
  Vec3 dir = Vec3(v) / v.w;
  dir /= dir.z;  // view z of 1
  Vec3 viewPoint = dir * p.z;
  return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(viewPoint, 1));
}

Camera* Camera::main() {
  // The list is sorted by depth, so among several tagged cameras the one with the lowest depth
  // wins.
  for (Camera* c : allCameras())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
  // One vector is shared by all calls, and each call refills it; copy the result to keep it.
  // Cameras of equal depth stay in the registry's order.
  static std::vector<Camera*> sorted;
  sorted = Cameras().Live();
  std::stable_sort(sorted.begin(), sorted.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return sorted;
}

void Camera::OnEnable() { Cameras().Add(this); }
void Camera::OnDisable() { Cameras().Remove(this); }

}  // namespace sky
