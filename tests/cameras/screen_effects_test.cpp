// Motion blur's reprojection and buffer, the intro camera's guards and the
// small camera components.
#include <gtest/gtest.h>

#include "cameras/camera_far_set.h"
#include "cameras/camera_look_at.h"
#include "cameras/cut_scene_manager.h"
#include "cameras/fast_motion_blur.h"
#include "cameras/look_at_vehicle_cam.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/tween/playable_director.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/toolbox.h"
#include "support/engine_fixture.h"

namespace {

using sky::GameObject;
using sky::Mat4;
using sky::Vec3;

// Largest absolute difference over all sixteen elements, so one bound on the result holds for the
// whole matrix.
float MaxDiff(const Mat4& a, const Mat4& b) {
  float m = 0;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m = std::max(m, std::fabs(a[c][r] - b[c][r]));
  return m;
}

class ScreenEffectsTest : public sky::test::EngineTest {
 protected:
  // The intro camera halves the static time scale, so it goes back to 1 here even if a test ends
  // before the hand-over that restores it.
  void TearDown() override {
    sky::Time::SetTimeScale(1);
    EngineTest::TearDown();
  }
};

TEST_F(ScreenEffectsTest, MotionBlurReprojectsFromTheFirstFrameAndAfterReEnabling) {
  GameObject* g = GameObject::Create("Cam");
  g->AddComponent<sky::Camera>();
  auto* blur = g->AddComponent<FastMotionBlur>();
  blur->motionBlurMaterial = std::make_shared<sky::Material>();
  blur->Distance = 0.25f;
  // First frame: reprojection against itself, not against an all-zero matrix.
  blur->UpdateMatrices();
  EXPECT_LT(MaxDiff(blur->currentToPreviousViewProjectionMatrix, Mat4(1.0f)), 1e-4f);
  // Distance 0.25 reaches the shader as 0.75, so a larger field value gives a smaller uniform.
  EXPECT_FLOAT_EQ(blur->motionBlurMaterial->GetFloat("_Distance"), 0.75f);
  // A still camera: identity. A turning one: not.
  blur->UpdateMatrices();
  EXPECT_LT(MaxDiff(blur->currentToPreviousViewProjectionMatrix, Mat4(1.0f)), 1e-4f);
  g->transform()->Rotate(Vec3(0, 1, 0), 5);
  blur->UpdateMatrices();
  // The bound is ten times the one for a still camera, so rounding noise cannot pass for motion.
  EXPECT_GT(MaxDiff(blur->currentToPreviousViewProjectionMatrix, Mat4(1.0f)), 1e-3f);
  EXPECT_LT(MaxDiff(blur->motionBlurMaterial->GetMatrix("_CurrentToPreviousViewProjectionMatrix"),
                    blur->currentToPreviousViewProjectionMatrix), 1e-6f);
  // Off, moved a long way, on again: no smear from the stale pose.
  blur->SetEnabled(false);
  g->transform()->SetPosition({40, 0, 0});
  blur->SetEnabled(true);
  blur->UpdateMatrices();
  EXPECT_LT(MaxDiff(blur->currentToPreviousViewProjectionMatrix, Mat4(1.0f)), 1e-4f);
  // Frames in which the camera was not drawn (a cut-scene camera over it),
  // moved a long way: no smear either.
  Step();
  // Two steps without an UpdateMatrices between them make a gap, which drops the stored pose. The
  // single step further down counts as consecutive frames and keeps it.
  Step();
  g->transform()->SetPosition({0, 30, 0});
  blur->UpdateMatrices();
  EXPECT_LT(MaxDiff(blur->currentToPreviousViewProjectionMatrix, Mat4(1.0f)), 1e-4f);
  // While drawn every frame, it blurs what moved since the last one.
  Step();
  g->transform()->SetPosition({0, 31, 0});
  blur->UpdateMatrices();
  EXPECT_GT(MaxDiff(blur->currentToPreviousViewProjectionMatrix, Mat4(1.0f)), 1e-3f);
}

// A camera moving at the same speed streaks as far at 20, 60 and 144 frames
// a second: the blur is one exposure's motion, not one frame's.
TEST_F(ScreenEffectsTest, MotionBlurIsTheSameAtEveryFrameRate) {
  GameObject* g = GameObject::Create("Cam");
  g->AddComponent<sky::Camera>();
  auto* blur = g->AddComponent<FastMotionBlur>();
  blur->motionBlurMaterial = std::make_shared<sky::Material>();
  const float speed = 30;  // metres a second, sideways
  float streak[3];
  const float fps[3] = {20, 60, 144};
  for (int i = 0; i < 3; ++i) {
    float dt = 1.0f / fps[i];
    g->transform()->SetPosition({0, 0, 0});
    Step(2, dt);  // a gap: starts afresh
    blur->UpdateMatrices();
    Step(1, dt);
    // One frame's travel at this speed: 1.5 at 20 fps, 0.5 at 60 and about 0.21 at 144. Unscaled,
    // the streak at 20 fps would be about three times the one at 60.
    g->transform()->SetPosition({speed * dt, 0, 0});
    blur->UpdateMatrices();
    // Where the centre of the view was a frame ago, in clip space.
    sky::Vec4 prev = blur->currentToPreviousViewProjectionMatrix * sky::Vec4(0, 0, 0.5f, 1);
    // The point lies at x = 0 now, so after the perspective divide its previous x is the streak
    // length itself.
    streak[i] = std::fabs(prev.x / prev.w);
    // Also keeps the ratios below from dividing by zero, or from agreeing only because there is no
    // blur at all.
    EXPECT_GT(streak[i], 1e-3f) << fps[i];
  }
  EXPECT_NEAR(streak[0] / streak[1], 1.0f, 0.05f);
  EXPECT_NEAR(streak[2] / streak[1], 1.0f, 0.05f);
}

TEST_F(ScreenEffectsTest, MotionBlurBufferFollowsTheScreenByIntegerDivision) {
  // 1082 / 4 is 270.5 and is cut to 270. 3 / 4 would be 0, so a side never drops below 1 pixel
  // here, and a factor of 0 gives the full size instead of a division by zero.
  const struct { int w, h, f, bw, bh; } cases[] = {
      {1080, 1920, 4, 270, 480}, {1082, 1922, 4, 270, 480}, {1280, 720, 1, 1280, 720}, {3, 3, 4, 1, 1}, {640, 480, 0, 640, 480}};
  for (auto c : cases) {
    sky::Vec2 b = FastMotionBlur::BufferSize(c.w, c.h, c.f);
    EXPECT_EQ(b.x, c.bw) << c.w << "x" << c.h << "/" << c.f;
    EXPECT_EQ(b.y, c.bh) << c.w << "x" << c.h << "/" << c.f;
  }
}

TEST_F(ScreenEffectsTest, IntroWithoutSideMarkersStaysPutAndStillHandsOver) {
  GameObject* car = GameObject::Create("Car");
  car->transform()->SetPosition({0, 0, 10});
  GameObject* chase = GameObject::Create("Chase");
  GameObject* rig = GameObject::Create("Rig", chase->transform());
  GameObject* cam = GameObject::Create("IntroCam", rig->transform());
  // Kept inactive until the three references are assigned, so that whatever activation starts
  // finds them in place.
  cam->SetActive(false);
  auto* intro = cam->AddComponent<LookAtVehicleCam>();
  intro->lookAttarget = car->transform();
  intro->VehicleCameraTransform = chase->transform();
  intro->parentObject = rig->transform();
  cam->SetActive(true);
  // With no side markers there is no position to pick, and the index stays at -1.
  EXPECT_EQ(intro->posNo, -1);
  Step(2);
  EXPECT_EQ(sky::Time::timeScale(), 0.5f);
  EXPECT_EQ(intro->cameraMoveSate, LookAtVehicleCam::CameraMoveSate::MoveCameraUp);
  RunFor(1);
  // The camera was created at its parent's origin, so a local position near zero shows that a
  // second in the move state did not shift it.
  EXPECT_LT(glm::length(cam->transform()->localPosition()), 1e-4f);
  intro->MoveCameraBack();
  // Long enough for the move back to finish; the hand-over then switches off the rig, which is
  // parentObject, and restores normal speed.
  RunFor(8);
  EXPECT_FALSE(rig->activeSelf());
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
}

TEST_F(ScreenEffectsTest, SmallCameras) {
  EXPECT_EQ(CameraFarSet::FarFor(0), 500);
  EXPECT_EQ(CameraFarSet::FarFor(1), 250);
  EXPECT_EQ(CameraFarSet::FarFor(2), 150);
  // An index past the last listed one falls back to the shortest distance.
  EXPECT_EQ(CameraFarSet::FarFor(7), 150);

  GameObject* orbit = GameObject::Create("Orbit");
  orbit->AddComponent<CameraLookAt>();
  // A zero-length step runs the component without letting time pass, so the position checked is
  // the orbit's starting point.
  Step(1, 0.0f);
  EXPECT_LT(glm::length(orbit->transform()->position() - Vec3(10, 0, -10)), 1e-4f);
}

TEST_F(ScreenEffectsTest, TimelineShowsItsShotsInTurnThenTheCutSceneHandsOver) {
  GameObject* hud = GameObject::Create("Hud");
  // The HUD starts off, so finding it active at the end proves that the hand-over turned it on.
  hud->SetActive(false);
  Toolbox::Set_HUD(hud->AddComponent<sky::Camera>());
  GameObject* scene = GameObject::Create("CutScene");
  // The root stays inactive while director and manager are wired up; activating it is what starts
  // the timeline, with no explicit play call.
  scene->SetActive(false);
  GameObject* d = GameObject::Create("Director", scene->transform());
  GameObject* a = GameObject::Create("ShotA", d->transform());
  GameObject* b = GameObject::Create("ShotB", d->transform());
  auto* director = d->AddComponent<sky::PlayableDirector>();
  director->duration = 2;
  director->shots = {a, b};
  // Start times run parallel to shots: ShotA from 0 s, ShotB from 1 s until the duration of 2 s is
  // up.
  director->shotTimes = {0, 1};
  auto* manager = d->AddComponent<CutSceneManager>();
  manager->playabledirector = director;
  scene->SetActive(true);
  EXPECT_TRUE(director->isPlaying());
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  // At 1.2 s the second shot has begun but the timeline is still running, so the HUD must still be
  // off.
  RunFor(1.2f);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  // This brings the total to 2.2 s, just past the duration.
  RunFor(1.0f);
  EXPECT_FALSE(director->isPlaying());
  EXPECT_TRUE(manager->on_complete_timeline);
  EXPECT_TRUE(hud->activeSelf());
  // The hand-over switches off the root, the parent of the director and the manager, so both go
  // inactive with it.
  EXPECT_FALSE(scene->activeSelf());
  // The HUD reference is static and would otherwise carry over from this test's objects into the
  // next test.
  Toolbox::Set_HUD(nullptr);
}

// A cut-scene shot over a jump keeps the player's car in the picture: it turns
// to the car and narrows its view as the car flies off, never wider than the
// content made it, and no narrower than a long lens.
TEST_F(ScreenEffectsTest, CutSceneShotsTurnToTheCarAndNarrowWithItsDistance) {
  GameObject* car = GameObject::Create("Car");
  auto* controller = car->AddComponent<sky::VehicleController>();
  GameObject* rig = GameObject::Create("Rig");
  rig->AddComponent<sky::VehicleCamera>()->SetTarget(controller);
  GameObject* scene = GameObject::Create("CutScene");
  scene->SetActive(false);
  GameObject* d = GameObject::Create("Director", scene->transform());
  GameObject* shot = GameObject::Create("Shot", d->transform());
  auto* lens = shot->AddComponent<sky::Camera>();
  lens->fieldOfView = 55;
  auto* director = d->AddComponent<sky::PlayableDirector>();
  director->duration = 10;
  director->shots = {shot};
  director->shotTimes = {0};
  d->AddComponent<CutSceneManager>()->playabledirector = director;
  scene->SetActive(true);
  const struct {
    Vec3 at;
    float fov;  // degrees
  } cases[] = {{{0, 2, 10}, 55}, {{10, 20, 40}, 2 * std::atan(7.0f / glm::length(Vec3(10, 20, 40))) * 57.29578f},
               {{-50, 30, 190}, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.z);
    car->transform()->SetPosition(c.at);
    RunFor(0.05f);
    EXPECT_GT(glm::dot(shot->transform()->forward(), glm::normalize(c.at)), 0.999f) << "not looking at the car";
    EXPECT_NEAR(lens->fieldOfView, c.fov, 0.1f);
  }
}

}  // namespace
