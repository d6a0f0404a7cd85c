/*
 * Fixes the conventions of the math library and of Transform: angles in degrees, +z forward, +x
 * right, +y up, and Euler angles that turn z first, then x, then y. The first tests use plain
 * functions without an engine, while the Transform tests create real objects in parent and child
 * pairs and compare world and local values. Rotations are compared by the angle between them or by
 * where they send an axis, since different numbers can describe the same rotation.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/math/math.h"
#include "support/engine_fixture.h"

namespace sky::test {
namespace {

// Compares each axis on its own with an absolute tolerance, so a failure names the component that
// is off.
void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerTest, TurnsZThenXThenY) {
  // Yaw 90 turns forward to the right; pitch 90 turns it down; roll 90 turns right up.
  ExpectVec(math::Euler(0, 90, 0) * math::Forward(), {1, 0, 0});
  ExpectVec(math::Euler(90, 0, 0) * math::Forward(), {0, -1, 0});
  ExpectVec(math::Euler(0, 0, 90) * math::Right(), {0, 1, 0});
  // Order: z first, then x, then y.
  Quat q = math::Euler(30, 40, 50);
  // In a quaternion product the rightmost factor acts first, so z stands last here although it is
  // the first turn.
  Quat manual = math::AngleAxis(40, {0, 1, 0}) * math::AngleAxis(30, {1, 0, 0}) * math::AngleAxis(50, {0, 0, 1});
  EXPECT_LT(math::Angle(q, manual), 1e-3f);
}

TEST(EulerTest, ReadsBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{45, 180, 0}, {45, 180, 0}},
  };
  for (const Case& c : cases) {
    Vec3 e = math::ToEuler(math::Euler(c.in));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    ExpectVec(e, c.out, 1e-2f);
  }
  // Pitch straight down still round-trips as a rotation.
  Quat q = math::Euler(90, 30, 0);
  EXPECT_LT(math::Angle(math::Euler(math::ToEuler(q)), q), 1e-2f);
}

TEST(MathTest, AnglesAndSmoothing) {
  // The signed shortest way round: 350 to 10 goes forward through zero, giving 20 rather than
  // -340.
  EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4f);
  EXPECT_NEAR(math::DeltaAngle(10, 350), -20, 1e-4f);
  EXPECT_NEAR(math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f, 1e-6f);
  float v = 0, x = 0;
  // The velocity v is carried from call to call and must live outside the loop. 300 steps of 1/60
  // s make 5 s, many times the 0.3 s smoothing time, so x has settled by then.
  for (int i = 0; i < 300; ++i) x = math::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60);
  EXPECT_NEAR(x, 10.0f, 1e-2f);
  ExpectVec(math::LookRotation({0, 0, -1}) * math::Forward(), {0, 0, -1});
  ExpectVec(math::LookRotation({0, 1, 0}) * math::Forward(), {0, 1, 0});  // straight up is defined
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, LocalAndWorldThroughParents) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c", p->transform());
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetEulerAngles({0, 90, 0});
  c->transform()->SetLocalPosition({0, 0, 2});
  // The parent's yaw of 90 turns the child's local +z into world +x, so (0, 0, 2) adds 2 to the
  // parent's x of 10.
  ExpectVec(c->transform()->position(), {12, 0, 0});
  ExpectVec(c->transform()->forward(), {1, 0, 0});
  c->transform()->SetPosition({10, 5, 0});
  ExpectVec(c->transform()->localPosition(), {0, 5, 0});
  // The inverse path: subtracting the parent's position leaves (2, 0, 0), and undoing the yaw
  // turns that into (0, 0, 2).
  ExpectVec(p->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 2});
  // Re-parenting keeps the world pose by default.
  c->transform()->SetParent(nullptr);
  ExpectVec(c->transform()->position(), {10, 5, 0});
  EXPECT_EQ(c->transform()->parent(), nullptr);
  // With false the local numbers are kept rather than the world pose, so (10, 5, 0) is now read
  // relative to p.
  c->transform()->SetParent(p->transform(), false);
  ExpectVec(c->transform()->localPosition(), {10, 5, 0});
}

TEST_F(TransformTest, RotateAndLookAtInLocalAndWorldSpace) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c", p->transform());
  p->transform()->SetEulerAngles({0, 90, 0});
  c->transform()->Rotate({90, 0, 0}, Space::Self);  // pitch about its own x (world -z)
  ExpectVec(c->transform()->forward(), {0, -1, 0});
  c->transform()->SetLocalRotation(math::Identity());
  // The parent's 90 plus this 90 about the world's y axis makes 180, so the child faces -z.
  c->transform()->Rotate({0, 90, 0}, Space::World);
  ExpectVec(c->transform()->forward(), {0, 0, -1});
  c->transform()->SetPosition({0, 0, 0});
  c->transform()->LookAt(Vec3(0, 0, 10));
  ExpectVec(c->transform()->forward(), {0, 0, 1});
  // Half a turn about the line through z = 5 carries the origin to z = 10 and turns the facing as
  // well.
  c->transform()->RotateAround({0, 0, 5}, {0, 1, 0}, 180);
  ExpectVec(c->transform()->position(), {0, 0, 10});
  ExpectVec(c->transform()->forward(), {0, 0, -1});
}

TEST_F(TransformTest, ParentingIntoItsOwnChildIsRefused) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c", p->transform());
  // This would make a loop in the hierarchy, so the call changes nothing and both parent links
  // stay as they were.
  p->transform()->SetParent(c->transform());
  EXPECT_EQ(p->transform()->parent(), nullptr);
  EXPECT_EQ(c->transform()->parent(), p->transform());
}

}  // namespace
}  // namespace sky::test
