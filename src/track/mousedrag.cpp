/*
 * Update reads the frame's pointer events and keeps the drag state in `dragging_`. A press counts
 * only if a ray through the main camera hits this object; after that the drag lasts until the
 * release, wherever the pointer goes. While it lasts, each frame turns the object and holds
 * PlatformRotation disabled, and the release enables it again.
 */
#include "track/mousedrag.h"

#include "platform/core/codecs.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "track/platform_rotation.h"

SKY_REGISTER(mousedrag) {
  t.Field("rotationSpeed", &mousedrag::rotationSpeed);
  t.Field("use_main", &mousedrag::use_main);
}

namespace {
// Whether the pointer at `screen` points at `self` (or a part of it) through
// the main camera.
bool PointsAt(sky::Vec2 screen, const sky::Transform* self) {
  sky::Camera* cam = sky::Camera::main();
  if (!cam) return false;
  sky::Vec3 nearP = cam->ScreenToWorldPoint({screen.x, screen.y, cam->nearClipPlane});
  sky::Vec3 farP = cam->ScreenToWorldPoint({screen.x, screen.y, cam->effectiveFarClipPlane()});
  sky::RaycastHit hit;
  // The direction is not normalised, so the ray's reach is passed separately: exactly from the
  // near plane to the far plane.
  if (!sky::Physics::Raycast(nearP, farP - nearP, hit, glm::length(farP - nearP))) return false;
  return hit.transform && hit.transform->IsChildOf(self);
}
}  // namespace

void mousedrag::Update() {
  for (const sky::PointerEvent& e : sky::Input::pointerEvents()) {
    if (e.id != sky::Input::kMousePointerId) continue;
    if (e.type == sky::PointerEvent::Type::Down && PointsAt(e.position, transform())) dragging_ = true;
    // Only a drag begun here is ended here; a release after a press elsewhere must not enable
    // PlatformRotation.
    if (e.type == sky::PointerEvent::Type::Up && dragging_) {
      dragging_ = false;
      OnMouseUp();
    }
  }
  // Runs after all events, so a press and release within one frame turns nothing.
  if (dragging_) OnMouseDrag();
}

void mousedrag::OnMouseDrag() {
  // The minus here and the downward axis below cancel out: "Mouse X" of 10 at 0.2 gives -2 degrees
  // about down, which is +2 about up.
  float turn = -(sky::Input::GetAxis("Mouse X") * rotationSpeed);
  transform()->RotateAround(transform()->position(), -sky::math::Up(), turn);
  if (auto* p = GetComponent<PlatformRotation>()) p->SetEnabled(false);
}

void mousedrag::OnMouseUp() {
  if (auto* p = GetComponent<PlatformRotation>()) p->SetEnabled(true);
}
