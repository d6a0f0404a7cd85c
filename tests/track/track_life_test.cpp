// The living track: motion laws of the scenery scripts, props and coins,
// nitro pickups, the laser and the attitude aids, on real engine objects.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "platform/physics/box_collider.h"
#include "platform/render/line_renderer.h"
#include "track/arrow_movement.h"
#include "track/beam_cycle.h"
#include "track/fan_rotate.h"
#include "track/hazard_tell.h"
#include "track/laser_blast.h"
#include "track/move_in_dir.h"
#include "track/nos_plus_trigger.h"
#include "track/nos_trigger.h"
#include "track/pendulum.h"
#include "track/prop_hit.h"
#include "track/rotate_always.h"
#include "track/rotationscript.h"
#include "track/runner.h"
#include "track/set_car_behaviour.h"
#include "track/traffic_light_system.h"
#include "track/track_fixture.h"

namespace {

using sky::GameObject;
using sky::Vec3;
namespace math = sky::math;

class TrackLifeTest : public TrackTest {
 protected:
  // A collider that is part of the player's car, as the body of a car is.
  sky::Collider* CarPart() { return car->gameObject()->transform()->Find("Body")->gameObject()->GetComponent<sky::Collider>(); }
  static GameObject* Make(const std::string& name, Vec3 pos = Vec3(0), Vec3 euler = Vec3(0)) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPositionAndRotation(pos, math::Euler(euler));
    return g;
  }
  static float AngleTo(const GameObject* g, Vec3 euler) {
    return math::Angle(g->transform()->rotation(), math::Euler(euler));
  }
};

TEST_F(TrackLifeTest, MotionLawsOfTheSceneryScripts) {
  // A fan with an axis outside the list turns about x, per frame.
  GameObject* fan = Make("Fan");
  auto* f = fan->AddComponent<FanRotate>();
  f->speed = 3;
  f->RotateAxis = static_cast<FanRotate::Axis>(7);
  Frames(10);
  EXPECT_LT(AngleTo(fan, {30, 0, 0}), 0.05f);

  // Names pick rows; every row that matches applies.
  GameObject* both = Make("fan cross");
  both->AddComponent<rotationscript>();
  GameObject* gate = Make("Iron_gate");
  gate->AddComponent<rotationscript>();
  Frames(10);  // 0.2 s
  sky::Quat q = math::Identity();
  for (int i = 0; i < 10; ++i) q = q * glm::angleAxis(glm::radians(30 * 0.02f), Vec3(0, 0, 1)) *
                                  glm::angleAxis(glm::radians(50 * 0.02f), Vec3(0, 1, 0));
  EXPECT_LT(math::Angle(both->transform()->rotation(), q), 0.05f);
  EXPECT_LT(AngleTo(gate, {20, 0, 0}), 0.05f);  // rows 12 and 13: 2 degrees a frame

  // A physics-step rate: `speed` degrees per step, whatever the frame rate.
  GameObject* wheel = Make("Wheel");
  auto* ra = wheel->AddComponent<RotateAlways>();
  ra->speed = 2;
  ra->yRotation = true;
  Step(6, 1.0f / 120);  // 0.05 s: two steps of 0.02 s (and change)
  EXPECT_LT(AngleTo(wheel, {0, 4, 0}), 0.05f);

  // Along the world axis or the object's own.
  GameObject* w = Make("W", {0, 0, 0}, {0, 90, 0});
  auto* mw = w->AddComponent<MoveInDir>();
  mw->state = MoveInDir::State::pos_Z;
  mw->global = true;
  GameObject* l = Make("L", {0, 0, 0}, {0, 90, 0});
  auto* ml = l->AddComponent<MoveInDir>();
  ml->state = MoveInDir::State::pos_Z;
  Frames(50);  // 1 s at speed 1
  EXPECT_NEAR(glm::length(w->transform()->position() - Vec3(0, 0, 1)), 0, 0.02f);
  EXPECT_NEAR(glm::length(l->transform()->position() - Vec3(1, 0, 0)), 0, 0.02f);

  // The runner's speed stops growing at its first value of 1 or more.
  GameObject* r = Make("Runner");
  auto* run = r->AddComponent<Runner>();
  run->speed = 0.99f;
  run->acceleration = 0.7f;
  Frames(1);
  float s = run->speed;
  EXPECT_GE(s, 1.0f);
  Frames(3);
  EXPECT_EQ(run->speed, s);
}

TEST_F(TrackLifeTest, ArrowsJumpBackToZeroNotToTheRemainder) {
  GameObject* a = Make("Arrow");
  auto* am = a->AddComponent<ArrowMovement>();
  am->speed = 0.3f;
  am->interval = 0.05f;
  std::vector<float> seen;
  for (int i = 0; i < 400 && seen.size() < 4; ++i) {
    float before = am->offset.x;
    Step(1, 1.0f / 60);
    if (am->offset.x != before) seen.push_back(am->offset.x);
  }
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen[0], 0.3f, 1e-5);
  EXPECT_NEAR(seen[1], 0.6f, 1e-5);
  EXPECT_NEAR(seen[2], 0.9f, 1e-5);
  EXPECT_EQ(seen[3], 0.0f);
}

TEST_F(TrackLifeTest, TrafficLightLightsOneLamp) {
  GameObject* root = Make("Lights");
  auto* t = root->AddComponent<TrafficLightSystem>();
  t->RedLight = Make("R");
  t->YelllowLight = Make("Y");
  t->GreenLight = Make("G");
  const struct { int index; bool r, y, g; } cases[] = {{-1, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 1, 0}, {2, 1, 0, 0}, {5, 1, 0, 0}};
  for (auto c : cases) {
    t->SetTrafficColor(c.index);
    EXPECT_EQ(t->RedLight->activeSelf(), c.r) << c.index;
    EXPECT_EQ(t->YelllowLight->activeSelf(), c.y) << c.index;
    EXPECT_EQ(t->GreenLight->activeSelf(), c.g) << c.index;
  }
}

TEST_F(TrackLifeTest, PendulumWrapsItsEndsOnceAndStartsAtTheEndSide) {
  GameObject* p = Make("Pendulum", {0, 9, 0}, {0, 0, 170});
  auto* pend = p->AddComponent<Pendulum>();
  EXPECT_LT(math::Angle(pend->qStart(), math::Euler(0, 0, -100)), 0.01f);
  EXPECT_LT(math::Angle(pend->qEnd(), math::Euler(0, 0, 80)), 0.01f);
  Frames(1);
  EXPECT_LT(math::Angle(p->transform()->rotation(), pend->qEnd()), 1.0f);
  // Half a swing later (pi / speed seconds) it is at the other end.
  float half = static_cast<float>(M_PI) / pend->speed;
  pend->resetTimer();
  for (float t = 0; t < half - 1e-4f; t += kStep) Frames(1);
  EXPECT_LT(math::Angle(p->transform()->rotation(), pend->qStart()), 2.0f);
}

TEST_F(TrackLifeTest, HazardTellWarnsInTheLastMomentsBeforeTheHammerComesDown) {
  // An arm swinging between 180 degrees and 0 (down on the road), starting down.
  GameObject* arm = Make("Arm", {0, 7, 0}, {0, 0, 90});
  auto* pend = arm->AddComponent<Pendulum>();
  GameObject* lamp = Make("Lamp");
  auto* tell = lamp->AddComponent<HazardTell>();
  tell->hazard = arm;
  const sky::Quat down = math::Euler(0, 0, 0);
  // Over two and a half swings: find each strike after the first (the arm
  // nearest straight down) and what the tell said on the steps before it.
  struct Sample {
    float angleToDown, left;
    bool lit;
  };
  std::vector<Sample> s;
  float turn = 2 * math::kPi / pend->speed;
  for (float t = 0; t < 2.5f * turn; t += kStep) {
    Frames(1);
    s.push_back({math::Angle(arm->transform()->rotation(), down), tell->SecondsToStrike(), tell->Lit()});
  }
  int strikes = 0;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (!(s[i].angleToDown <= s[i - 1].angleToDown && s[i].angleToDown < s[i + 1].angleToDown && s[i].angleToDown < 1)) continue;
    ++strikes;
    // At the strike the count runs out (or has just begun again).
    EXPECT_TRUE(s[i].left < 2 * kStep || s[i].left > turn - 2 * kStep) << s[i].left;
    // It flashed in the warning before, and was dark well before that.
    bool flashed = false;
    for (size_t k = 1; k < i && static_cast<float>(k) * kStep <= tell->warnSeconds; ++k) flashed |= s[i - k].lit;
    EXPECT_TRUE(flashed);
    size_t early = static_cast<size_t>((tell->warnSeconds + 0.2f) / kStep);
    if (i > early) {
      EXPECT_FALSE(s[i - early].lit);
    }
  }
  EXPECT_EQ(strikes, 2);
}

TEST_F(TrackLifeTest, HazardTellGlowsWhileTheBeamIsOnAndFlashesBeforeItComes) {
  GameObject* beam = Make("Beam");
  auto* cycle = beam->AddComponent<BeamCycle>();
  GameObject* lamp = Make("Lamp");
  auto* tell = lamp->AddComponent<HazardTell>();
  tell->hazard = beam;
  struct Case {
    float phase, left;
    bool lit;
  } cases[] = {
      {0.5f, 0.0f, true},    // on: steady
      {2.5f, 1.5f, false},   // off, longer than the warning to go
      {3.2f, 0.8f, true},    // warning: a flash
      {3.1f, 0.9f, false},   // warning: between flashes
  };
  for (const Case& c : cases) {
    cycle->phase = c.phase;
    EXPECT_NEAR(tell->SecondsToStrike(), c.left, 1e-4f) << c.phase;
    EXPECT_EQ(tell->Lit(), c.lit) << c.phase;
  }
  // Watching nothing: no count and a dark lamp, not a crash.
  tell->hazard = nullptr;
  EXPECT_EQ(tell->SecondsToStrike(), -1);
  EXPECT_FALSE(tell->Lit());
}

TEST_F(TrackLifeTest, CoinCountsOncePerPassCrateBreaksOnceLevelFailRemoves) {
  GameActionManager* gam = GameActionManager::instance.get();
  ASSERT_NE(gam, nullptr);
  gam->gameCoins = 0;
  // A second part of the same car inside the coin at once.
  GameObject* cabin = GameObject::Create("Cabin", CarPart()->transform());
  auto* cabinCol = cabin->AddComponent<sky::BoxCollider>();

  GameObject* coin = Make("Coin");
  auto* c = coin->AddComponent<PropHit>();
  c->propType = PropType::Coin;
  c->OnTriggerEnter(CarPart());
  c->OnTriggerEnter(cabinCol);
  EXPECT_EQ(gam->gameCoins, 1);
  RunScaled(1.1);
  EXPECT_FALSE(coin->activeSelf());  // hidden a second after the hit

  GameObject* crate = Make("Crate");
  auto* box = crate->AddComponent<PropHit>();
  box->mainObject = Make("Intact");
  box->afterHitObject = Make("Broken");
  box->afterHitObject->SetActive(false);
  box->hideAfterHit = false;
  box->OnTriggerEnter(CarPart());
  box->OnTriggerExit(CarPart());
  box->OnTriggerEnter(CarPart());
  EXPECT_FALSE(box->mainObject->activeSelf());
  EXPECT_TRUE(box->afterHitObject->activeSelf());
  EXPECT_TRUE(box->playOneShot);

  // Anything not under the player's root is ignored; a fail volume removes the prop.
  GameObject* stranger = Make("Stranger");
  auto* sc = stranger->AddComponent<sky::BoxCollider>();
  GameObject* coin2 = Make("Coin2");
  auto* c2 = coin2->AddComponent<PropHit>();
  c2->propType = PropType::Coin;
  c2->hideAfterHit = false;
  c2->OnTriggerEnter(sc);
  EXPECT_EQ(gam->gameCoins, 1);
  GameObject* fail = Make("Fail");
  fail->tag = "LevelFail";
  auto* fc = fail->AddComponent<sky::BoxCollider>();
  c2->OnTriggerEnter(fc);
  Frames(1);
  EXPECT_EQ(GameObject::Find("Coin2"), nullptr);
}

TEST_F(TrackLifeTest, NitroPickups) {
  GameActionManager* gam = GameActionManager::instance.get();
  HUDListnerController* hud = HUDListnerController::instance.get();
  ASSERT_NE(gam, nullptr);
  ASSERT_NE(hud, nullptr);
  gam->nosCount = 0;

  // Top-up: no cap, and gone after the first part of the car.
  car->NoS = 95;
  GameObject* plus = Make("Plus");
  auto* np = plus->AddComponent<NosPlusTrigger>();
  np->OnTriggerEnter(CarPart());
  np->OnTriggerEnter(CarPart());
  EXPECT_FLOAT_EQ(car->NoS, 105);
  EXPECT_FALSE(plus->activeSelf());

  // Full refill: NoS 100, counted, button held, a 2.5 s burst.
  car->NoS = 3;
  GameObject* full = Make("Full");
  auto* nt = full->AddComponent<NosTrigger>();
  nt->OnTriggerEnter(CarPart());
  EXPECT_FLOAT_EQ(car->NoS, 100);
  EXPECT_EQ(gam->nosCount, 1);
  EXPECT_TRUE(hud->nosPressed);
  EXPECT_EQ(HUDListnerController::nosInput, 1.0f);
  EXPECT_TRUE(nt->controllerV3.get() == car);
  nt->SetPressingFalse();
  EXPECT_FALSE(hud->nosPressed);
  // Another pass (out and in again) refills and counts again.
  nt->OnTriggerExit(CarPart());
  nt->OnTriggerEnter(CarPart());
  EXPECT_EQ(gam->nosCount, 2);
  nt->SetPressingFalse();
}

TEST_F(TrackLifeTest, LaserBlowsUpTheCarOnlyWhileLitAndFailsTheLevelOnce) {
  GameActionManager* gam = GameActionManager::instance.get();
  ASSERT_NE(gam, nullptr);
  GameObject* gate = Make("Laser");
  auto* laser = gate->AddComponent<LaserBlast>();
  GameObject* beam = GameObject::Create("Beam", gate->transform());
  auto* line = beam->AddComponent<sky::LineRenderer>();
  laser->beamer = beam;
  laser->explosion = Make("Boom");
  laser->explosion->SetActive(false);
  // The car's own root collider carries the "Player" tag.
  auto* skid = car->gameObject()->AddComponent<sky::BoxCollider>();

  line->SetEnabled(false);
  laser->OnTriggerEnter(skid);
  laser->OnTriggerStay(skid);
  EXPECT_TRUE(car->enabled());
  laser->OnTriggerStay(CarPart());  // an untagged part does not count
  EXPECT_TRUE(car->enabled());

  line->SetEnabled(true);  // switches on with the car inside
  laser->OnTriggerStay(skid);
  laser->OnTriggerStay(skid);
  EXPECT_FALSE(car->enabled());  // blown up: held, out of control
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_TRUE(laser->explosion->activeSelf());
  EXPECT_EQ(gam->panelMode, 0);
  RunScaled(1.05);
  EXPECT_EQ(gam->panelMode, 2);  // through the level's own failure
  EXPECT_FALSE(laser->IsInvoking("failed"));
}

TEST_F(TrackLifeTest, AirborneAidTurnsTowardUprightWithSlightSlowMotion) {
  GameObject* g = Make("Tumbler", {0, 50, 0}, {0, 70, 180});
  auto* aid = g->AddComponent<SetCarBehaviour>();  // no wheels: airborne every frame
  float start = AngleTo(g, {0, 0, 0});
  RunScaled(0.45);
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_NEAR(AngleTo(g, {0, 0, 0}), start, 0.01f);
  RunScaled(0.2);
  EXPECT_EQ(sky::Time::timeScale(), 0.92f);
  EXPECT_LT(AngleTo(g, {0, 0, 0}), start);
  // Each step takes 5 % of what is left (physics step 0.02 s × 2.5).
  float before = AngleTo(g, {0, 0, 0});
  aid->CarRotSet();
  EXPECT_NEAR(AngleTo(g, {0, 0, 0}), before * 0.95f, 0.5f);
  // Landed (the aid off): normal time 2 s after the last step.
  aid->SetEnabled(false);
  RunScaled(1.3);
  EXPECT_EQ(sky::Time::timeScale(), 0.92f);
  RunScaled(1.4);
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
}

// A shipped car's stunt controller figures, read from its file.
nlohmann::json ShippedController(const std::string& file) {
  std::ifstream in(std::string(SKY_CONTENT_DIR) + "/vehicles/" + file);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
  for (auto& c : j["object"]["components"])
    if (c["type"] == "StuntVehicleController") return c;
  return nullptr;
}

Vec3 Vec(const nlohmann::json& ctl, const char* k) {
  return Vec3(ctl[k][0].get<float>(), ctl[k][1].get<float>(), ctl[k][2].get<float>());
}

const char* const kShippedCars[] = {"Car0.json", "Car1.json", "Car2.json", "Car3.json",
                                    "Car4.json", "Car5.json", "Car6.json", "Car7.json"};

// The shipped cars' stunt rates, read from their files: the spin and the
// roll, armed as the levels arm them, end with the car upright.
TEST_F(TrackLifeTest, ShippedSpinAndRollRatesLandUpright) {
  for (const char* file : kShippedCars) {
    nlohmann::json ctl = ShippedController(file);
    ASSERT_FALSE(ctl.is_null()) << file;
    // Each as the levels arm it, off level kickers.
    struct Case { const char* arm; const char* stop; bool* flag; float pitch; };
    car->m_EulerAngleRotationOnY = Vec(ctl, "m_EulerAngleRotationOnY");
    car->m_EulerAngleRotationOnZ = Vec(ctl, "m_EulerAngleRotationOnZ");
    car->m_EulerAngleVelocity = Vec(ctl, "m_EulerAngleVelocity");
    car->carRotationDegreeMin = ctl["carRotationDegreeMin"].get<int>();
    car->carRotationDegreeMax = ctl["carRotationDegreeMax"].get<int>();
    const Case cases[] = {{"CarFlip", "CarFlipOut", &car->CarFlipOver, 0},
                          {"CarHorizRotate", "CarHorizRotateStop", &car->CarHorizontalRotate, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(file) + " " + c.arm);
      Lift(300, Vec3(c.pitch, 0, 0));
      car->carRestOff = false;
      GameObject* arm = Enter(c.arm);
      GameObject* stop = Enter(c.stop);
      GameObject::Destroy(arm);
      GameObject::Destroy(stop);
      for (int i = 0; i < 150 && *c.flag; ++i) Frames(1);
      ASSERT_FALSE(*c.flag) << "never ended";
      EXPECT_GT(car->transform()->up().y, 0.95f);
      RunScaled(3.1);  // past the quick re-alignment
    }
  }
}

// The pitch flip at the shipped rates, armed as the levels arm it: off a
// 12-degree flip ramp, with the stop volume 3 m past the arming one, which a
// car reaches 3 to 10 physics steps later (50 down to 15 m/s). Its end window
// is read twice a turn, once upside down, and the flip ends on the first pass
// at least 0.2 s after the first one: at the shipped 450 to 470 degrees a
// second (under the window's 10 a step) no pass is stepped over, the first
// pass after the stop is the upside-down one, and the next, 0.35 s on, is
// upright. Every shipped car, the starting one included (at 1000 degrees a
// second, 20 a step, it stepped over passes and ended upside down whenever
// the stop came after the upright pass).
TEST_F(TrackLifeTest, ShippedPitchFlipRatesLandUpright) {
  for (const char* file : kShippedCars) {
    nlohmann::json ctl = ShippedController(file);
    ASSERT_FALSE(ctl.is_null()) << file;
    car->m_EulerAngleVelocity = Vec(ctl, "m_EulerAngleVelocity");
    for (int steps : {3, 6, 10}) {
      SCOPED_TRACE(std::string(file) + ", stop " + std::to_string(steps) + " steps after the arming volume");
      Lift(300, Vec3(-12, 0, 0));
      car->carRestOff = false;
      GameObject* arm = Enter("CarVerticleRotate");
      Frames(steps - 1);
      GameObject* stop = Enter("CarVerticleRotateStop");
      GameObject::Destroy(arm);
      GameObject::Destroy(stop);
      int ended = 0;
      while (ended < 100 && car->CarVerticleRotate) Frames(1), ++ended;
      ASSERT_FALSE(car->CarVerticleRotate) << "never ended";
      EXPECT_GT(car->transform()->up().y, 0.95f);
      EXPECT_LT(ended * kStep, 1.0f);  // within the air time of a flip ramp's jump
      RunScaled(3.1);
    }
  }
}

}  // namespace
