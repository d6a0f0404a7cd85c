#include "cameras/camera_far_set.h"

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
  if (!cam) return;
  // The device level counts from the top (0 High, 1 Standered, 2 Low); the
  // quality levels count from the bottom.
  int top = static_cast<int>(sky::QualitySettings::names().size()) - 1;
  cam->farClipPlane = FarFor(top - sky::QualitySettings::GetQualityLevel());
}
