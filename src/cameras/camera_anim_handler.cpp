/*
 * Cuts between three cameras by switching their objects on and off. Each step turns off just the
 * camera of the step before it, so the calls have to come in the order back, front, left.
 */
#include "cameras/camera_anim_handler.h"

#include "platform/core/codecs.h"

SKY_REGISTER(CameraAnimHandler) {
  t.Field("backCam", &CameraAnimHandler::backCam);
  t.Field("frontCam", &CameraAnimHandler::frontCam);
  t.Field("leftCam", &CameraAnimHandler::leftCam);
  t.Method("BackCamHndler", &CameraAnimHandler::BackCamHndler);
  t.Method("FrotnCamHndler", &CameraAnimHandler::FrotnCamHndler);
  t.Method("LeftCamHndler", &CameraAnimHandler::LeftCamHndler);
}

void CameraAnimHandler::Start() { instance = this; }

void CameraAnimHandler::BackCamHndler() {
  if (backCam) backCam->SetActive(true);
}

void CameraAnimHandler::FrotnCamHndler() {
  if (backCam) backCam->SetActive(false);
  if (frontCam) frontCam->SetActive(true);
}

void CameraAnimHandler::LeftCamHndler() {
  // backCam is not touched here: if the front step were skipped, it would stay active beside
  // leftCam.
  if (frontCam) frontCam->SetActive(false);
  if (leftCam) leftCam->SetActive(true);
}
