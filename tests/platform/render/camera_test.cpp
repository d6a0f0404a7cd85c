#include <gtest/gtest.h>

#include "platform/core/settings.h"
#include "platform/render/camera.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

class CameraTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(800, 600, false);
    QualitySettings::SetQualityLevel(2);
  }
  Camera* MakeCamera(const char* name, Vec3 pos, const char* tag = "Untagged") {
    GameObject* g = GameObject::Create(name);
    g->tag = tag;
    g->transform()->SetPosition(pos);
    return g->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, WorldPointsLandWhereALeftHandedCameraSeesThem) {
  Camera* cam = MakeCamera("cam", Vec3(0, 0, -10));
  struct Case {
    Vec3 world;
    float sx, sy;  // expected side of the screen centre: -1, 0, +1
  } cases[] = {
      {Vec3(0, 0, 0), 0, 0},   // straight ahead: the centre
      {Vec3(3, 0, 0), 1, 0},   // +x is right
      {Vec3(0, 3, 0), 0, 1},   // +y is up (screen y counts from the bottom)
      {Vec3(-3, -3, 0), -1, -1},
  };
  for (const auto& c : cases) {
    Vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.z, 10, 1e-3f);  // distance along the view
    auto side = [](float v, float mid) { return std::abs(v - mid) < 0.5f ? 0.0f : (v > mid ? 1.0f : -1.0f); };
    EXPECT_EQ(side(s.x, 400), c.sx) << s.x;
    EXPECT_EQ(side(s.y, 300), c.sy) << s.y;
    Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::length(back - c.world), 0, 1e-3f);
  }
  // Turning the camera to look along +x puts +x ahead.
  cam->transform()->SetRotation(math::Euler(0, 90, 0));
  Vec3 s = cam->WorldToScreenPoint(Vec3(10, 0, -10));
  EXPECT_NEAR(s.x, 400, 0.5f);
  EXPECT_NEAR(s.z, 10, 1e-3f);
}

TEST_F(CameraTest, QualityLevelViewDistanceCapsTheFarPlane) {
  Camera* cam = MakeCamera("cam", Vec3(0));
  cam->farClipPlane = 500;
  for (int level = 0; level < 3; ++level) {
    QualitySettings::SetQualityLevel(level);
    float cap = QualitySettings::CurrentLevel().viewDistance;
    SCOPED_TRACE(QualitySettings::names()[static_cast<size_t>(level)]);
    EXPECT_FLOAT_EQ(cam->effectiveFarClipPlane(), std::min(500.0f, cap));
    // A point just inside the used far plane is inside the clip volume; one beyond it is not.
    Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    Vec4 in = vp * Vec4(0, 0, cam->effectiveFarClipPlane() - 1, 1);
    Vec4 out = vp * Vec4(0, 0, cam->effectiveFarClipPlane() + 1, 1);
    EXPECT_LE(in.z / in.w, 1.0f);
    EXPECT_GT(out.z / out.w, 1.0f);
  }
  cam->farClipPlane = 150;  // the game's own lower setting wins
  EXPECT_FLOAT_EQ(cam->effectiveFarClipPlane(), 150);
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCameraAndAllAreSortedByDepth) {
  Camera* a = MakeCamera("a", Vec3(0));
  Camera* main = MakeCamera("main", Vec3(0), "MainCamera");
  Camera* b = MakeCamera("b", Vec3(0));
  a->depth = 5;
  main->depth = 0;
  b->depth = -1;
  EXPECT_EQ(Camera::main(), main);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, main, a}));
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras().size(), 2u);
  main->SetEnabled(true);
  GameObject::Destroy(main->gameObject());
  Step();
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
}

}  // namespace
}  // namespace sky
