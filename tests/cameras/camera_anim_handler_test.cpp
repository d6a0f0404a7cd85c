/*
 * Checks that each of the handler's three calls leaves its own camera object active and the other
 * two inactive, starting with all three off.
 */
#include <gtest/gtest.h>

#include "cameras/camera_anim_handler.h"
#include "support/engine_fixture.h"

namespace {

using sky::GameObject;

class CameraAnimHandlerTest : public sky::test::EngineTest {};

TEST_F(CameraAnimHandlerTest, CutsBackThenFrontThenLeft) {
  auto* h = GameObject::Create("Cams")->AddComponent<CameraAnimHandler>();
  GameObject* cams[3];
  const char* names[] = {"Back", "Front", "Left"};
  for (int i = 0; i < 3; ++i) {
    cams[i] = GameObject::Create(names[i]);
    cams[i]->SetActive(false);
  }
  h->backCam = cams[0];
  h->frontCam = cams[1];
  h->leftCam = cams[2];
  // Adding the component does not fill the static instance yet; it is set once a frame has been
  // stepped.
  EXPECT_FALSE(CameraAnimHandler::instance);
  Step();
  EXPECT_EQ(CameraAnimHandler::instance.get(), h);
  // One letter per active camera, in array order, so a single comparison also catches a camera
  // left on.
  auto state = [&] { return std::string() + (cams[0]->activeSelf() ? "B" : "-") + (cams[1]->activeSelf() ? "F" : "-") + (cams[2]->activeSelf() ? "L" : "-"); };
  h->BackCamHndler();
  EXPECT_EQ(state(), "B--");
  h->FrotnCamHndler();
  EXPECT_EQ(state(), "-F-");
  h->LeftCamHndler();
  EXPECT_EQ(state(), "--L");
  h->frontCam.reset();  // missing cameras are skipped
  h->FrotnCamHndler();
  EXPECT_EQ(state(), "--L");
}

}  // namespace
