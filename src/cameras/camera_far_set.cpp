#include "cameras/camera_far_set.h"
#include "flow/graphics_level.h"

#include "platform/core/codecs.h"
#include "platform/core/settings.h"
#include "platform/render/camera.h"

SKY_REGISTER(CameraFarSet) {}

float CameraFarSet::FarFor(int graphicLevel) {
  if (graphicLevel == 0) return 500;
  if (graphicLevel == 1) return 250;
  return 150;
}

void CameraFarSet::Start() {
  cam = GetComponent<sky::Camera>();
  Update();
}

// Every frame: the level can drop mid-level (the frame-rate adjuster) or
// change on the pause panel's settings.
void CameraFarSet::Update() {
  if (sky::Camera* c = cam.get()) c->farClipPlane = FarFor(graphics::EffectiveLevel());
}
