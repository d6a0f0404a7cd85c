// The vehicle's reactions to the track's tagged trigger volumes, through real
// box triggers, the real frame loop and Bullet.
#include <functional>
#include <ostream>
#include <vector>

#include "flow/gpu_level_checker.h"
#include "platform/core/codecs.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "state/database_strings.h"
#include "track_fixture.h"

// Drives the car into box triggers that each carry one tag, then checks what the handler did to
// the clock, the camera, the car and the retry state. A table test takes a Snapshot before the
// entry, lets the row edit it into the expected result and compares the whole, so side effects
// show up too. The later tests follow what happens over time: switch-backs, braking steps and
// repeated entries. Enter, Volume, Frames and RunScaled come from the base fixture, and waits are
// mostly in scaled time, which runs slower than real time during slow motion.
SKY_REGISTER(TriggerProbe) {}

namespace {

using sky::GameObject;
using sky::Vec3;
using Mode = sky::VehicleCamera::CameraMode;
namespace math = sky::math;

// Everything a trigger may change, so that each row can say what it changes
// and the rest is checked to stay as it was.
struct Snapshot {
  // These defaults serve only as starting values; Take overwrites them all, so the baseline of a
  // row is the measured state and not this list.
  float timeScale = 1;
  bool cenamaticLeft = false, cenamticTop = false, missionComplete = false;
  bool CarFlipOver = false, CarFlipOutTrigger = false, CarHorizontalRotate = false, CarHorizRotateOut = false;
  bool CarVerticleRotate = false, CarVerticleRoateOut = false, CarRotationLongJump = false, CarFixRotation = false;
  bool groundGripOn = false;
  bool fast = true;  // still near the 10 m/s forward it was given
  float originalYaw = 0;  // of CarOrignalRotation, degrees
  float carRotationSpeed = 3.5f;
  Mode cameraMode = Mode::TPS;
  bool cameraFollows = true;
  bool canControl = true, engineRunning = true, vehicleCamMoving = false;
  bool CheckPointTrigger = false;
  // True when the stored retry point is the very transform of the entered volume, not merely a
  // point at the same place.
  bool retryPointIsVolume = false;
  bool volumeActive = true, volumeBoxEnabled = true;
  bool hudFlash = false;
  int panelMode = 0;
  // The defaulted comparison covers every field, so a new field is checked in all rows at once.
  // The floats are compared exactly, which is why Take rounds the yaw and reduces the speed to a
  // bool.
  bool operator==(const Snapshot&) const = default;
};

// Lets a failed comparison print both snapshots. The fields are listed by hand, so one added to
// Snapshot but not here would make a row fail without showing the difference.
std::ostream& operator<<(std::ostream& o, const Snapshot& s) {
  return o << "{timeScale " << s.timeScale << ", left " << s.cenamaticLeft << ", top " << s.cenamticTop
           << ", mission " << s.missionComplete << ", flip " << s.CarFlipOver << "/" << s.CarFlipOutTrigger
           << ", horiz " << s.CarHorizontalRotate << "/" << s.CarHorizRotateOut << ", vert " << s.CarVerticleRotate
           << "/" << s.CarVerticleRoateOut << ", longJump " << s.CarRotationLongJump << ", fix " << s.CarFixRotation
           << ", grip " << s.groundGripOn << ", fast " << s.fast << ", originalYaw " << s.originalYaw
           << ", rotSpeed " << s.carRotationSpeed << ", mode " << static_cast<int>(s.cameraMode) << ", follows "
           << s.cameraFollows << ", control " << s.canControl << ", engine " << s.engineRunning << ", glide "
           << s.vehicleCamMoving << ", cpTrigger " << s.CheckPointTrigger << ", retry=volume "
           << s.retryPointIsVolume << ", volume " << s.volumeActive << "/" << s.volumeBoxEnabled << ", hud "
           << s.hudFlash << ", panelMode " << s.panelMode << "}";
}

class TriggerHandlerTest : public TrackTest {
 protected:
  // Reads the state as it is now. With a null volume the retry, active and box fields all come out
  // false, so a baseline taken before the volume exists needs the last two set by the caller.
  Snapshot Take(GameObject* volume) const {
    Snapshot s;
    s.timeScale = sky::Time::timeScale();
    s.cenamaticLeft = handler->cenamaticLeft;
    s.cenamticTop = handler->cenamticTop;
    s.missionComplete = handler->missionComplete;
    s.CarFlipOver = car->CarFlipOver;
    s.CarFlipOutTrigger = car->CarFlipOutTrigger;
    s.CarHorizontalRotate = car->CarHorizontalRotate;
    s.CarHorizRotateOut = car->CarHorizRotateOut;
    s.CarVerticleRotate = car->CarVerticleRotate;
    s.CarVerticleRoateOut = car->CarVerticleRoateOut;
    s.CarRotationLongJump = car->CarRotationLongJump;
    s.CarFixRotation = car->CarFixRotation;
    s.groundGripOn = car->groundGripOn;
    // The limit of 8 lies between the 10 m/s the car is given and the 5 m/s left after a grip
    // volume halves it, so small losses do not count as a change.
    s.fast = rb->velocity().z > 8.0f;
    // Rounding to whole degrees removes the noise of the quaternion conversion: 89.9999 becomes 90
    // and passes the exact comparison.
    s.originalYaw = std::round(math::ToEuler(car->CarOrignalRotation).y);
    s.carRotationSpeed = car->carRotationSpeed;
    s.cameraMode = cam->cameraMode;
    s.cameraFollows = static_cast<bool>(cam->playerCar);
    s.canControl = car->canControl;
    s.engineRunning = car->engineRunning;
    s.vehicleCamMoving = handler->vehicleCamMoving;
    s.CheckPointTrigger = GlobalScript::CheckPointTrigger;
    s.retryPointIsVolume = volume && GlobalScript::LastCheckPointPos.get() == volume->transform();
    s.volumeActive = volume && volume->activeSelf();
    auto* box = volume ? volume->GetComponent<sky::BoxCollider>() : nullptr;
    // Read apart from the active flag because the reactions differ: CarStop only deactivates the
    // object, while Checkpoint and CarStartPos also disable its box.
    s.volumeBoxEnabled = box && box->enabled();
    s.hudFlash = GameObject::Find("CheckPointImage") != nullptr;
    s.panelMode = GameActionManager::instance->panelMode;
    return s;
  }
};

// One row per tag of the track, plus tags that must do nothing. The car is
// airborne (so that no ground aid undoes a flag before it is read) and moving
// at 10 m/s forward; each row enters one volume turned 90 degrees about y.
TEST_F(TriggerHandlerTest, EachTagHasItsOwnReactionAndNoOther) {
  struct Row {
    std::string tag;
    // Receives the state before the entry and edits only what the tag should change; whatever it
    // leaves alone is thereby expected to stay the same.
    std::function<void(Snapshot&)> expect;
  };
  const std::vector<Row> rows = {
      {"LevelComplete",
       [](Snapshot& s) {
         // Only the immediate part of the finish. The braking and the stop come later in scaled
         // time and have tests of their own.
         s.timeScale = 0.3f;
         s.canControl = s.engineRunning = false;
         s.cameraFollows = false;
         s.vehicleCamMoving = true;
       }},
      {"LevelFail", [](Snapshot& s) { s.panelMode = 2; }},
      {"MissonCompleteCenaCam",
       [](Snapshot& s) {
         // The mission shot is a side view as well, so it also sets cenamaticLeft, but it slows
         // the clock to 0.25 where the plain side view uses 0.3.
         s.missionComplete = s.cenamaticLeft = true;
         s.cameraMode = Mode::CINEMATIC;
         s.carRotationSpeed = 10;
         s.timeScale = 0.25f;
       }},
      {"CinematicCameraSwitch",
       [](Snapshot& s) {
         s.cenamaticLeft = true;
         s.cameraMode = Mode::CINEMATIC;
         s.carRotationSpeed = 10;
         s.timeScale = 0.3f;
       }},
      {"CinematicCameraSwitchTop",
       [](Snapshot& s) {
         // The top view has its own flag and leaves carRotationSpeed at 3.5.
         s.cenamticTop = true;
         s.cameraMode = Mode::TOP;
         s.timeScale = 0.3f;
       }},
      {"CarStop", [](Snapshot& s) { s.volumeActive = false; }},
      {"Checkpoint",
       [](Snapshot& s) {
         s.volumeActive = s.volumeBoxEnabled = false;
         s.retryPointIsVolume = true;
         s.CheckPointTrigger = true;
         s.hudFlash = true;
       }},
      {"CarStartPos",
       [](Snapshot& s) {
         // Same handling of the volume as a checkpoint, but with neither the checkpoint flag nor
         // the HUD flash.
         s.volumeActive = s.volumeBoxEnabled = false;
         s.retryPointIsVolume = true;
       }},
      {"CarFlip", [](Snapshot& s) { s.CarFlipOver = true; }},
      {"CarFlipOut", [](Snapshot& s) { s.CarFlipOutTrigger = true; }},
      {"CarHorizRotate", [](Snapshot& s) { s.CarHorizontalRotate = true; }},
      {"CarHorizRotateStop", [](Snapshot& s) { s.CarHorizRotateOut = true; }},
      {"CarVerticleRotate", [](Snapshot& s) { s.CarVerticleRotate = true; }},
      {"CarVerticleRotateStop", [](Snapshot& s) { s.CarVerticleRoateOut = true; }},
      {"CarHoriSetBehaviour", [](Snapshot& s) { s.CarRotationLongJump = true; }},
      {"FixRotation", [](Snapshot& s) { s.CarFixRotation = true; }},
      {"CarCurrentPos", [](Snapshot& s) { s.originalYaw = 90; }},
      {"GroundGripOn",
       [](Snapshot& s) {
         // The entry also halves the forward speed, 10 to about 5 m/s, which falls below the limit
         // of 8 in Take.
         s.groundGripOn = true;
         s.fast = false;
       }},
      {"GroundGripOFF", [](Snapshot&) {}},  // clears a flag that is already clear
      {"AnimalSlowMoEffect", [](Snapshot& s) { s.timeScale = 0.35f; }},
      {"AnimalSlowMoEffectOut", [](Snapshot&) {}},  // 1, which it already is
      // Tags are matched exactly as written.
      {"Untagged", [](Snapshot&) {}},
      {"Player", [](Snapshot&) {}},
      {"levelcomplete", [](Snapshot&) {}},
      {"Checkpoint ", [](Snapshot&) {}},
      {"CarFlipOut2", [](Snapshot&) {}},
      {"GroundGripOff", [](Snapshot&) {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    // The framework has already run SetUp once and will run TearDown once more at the end, so
    // tearing down first keeps the calls paired while each row gets a fresh world.
    TearDown();
    SetUp();
    Lift(60);
    // Must come before the baseline is taken, or fast would be false there and the grip row could
    // show no change.
    rb->SetVelocity(Vec3(0, 0, 10));
    Snapshot expected = Take(nullptr);
    // The volume does not exist yet; a new one is expected to start active with its box enabled.
    expected.volumeActive = expected.volumeBoxEnabled = true;
    row.expect(expected);
    // The turn of 90 degrees lets the CarCurrentPos row tell the volume's rotation from the car's
    // own: originalYaw must become 90.
    GameObject* v = Enter(row.tag, math::Euler(0, 90, 0));
    EXPECT_EQ(Take(v), expected);
  }
}

TEST_F(TriggerHandlerTest, GripOffClearsTheGripAndAnimalOutEndsTheSlowMotion) {
  // Set by hand so that there is something to clear; in the table the flag is already false and
  // the same tag shows no effect.
  car->groundGripOn = true;
  Enter("GroundGripOFF");
  EXPECT_FALSE(car->groundGripOn);
  // Moving the car between entries keeps the volumes apart, so that the next Enter is not mixed up
  // with the one before.
  rb->SetPosition(Vec3(0, 0, 30));
  Frames(5);
  Enter("AnimalSlowMoEffect");
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.35f);
  Frames(100);  // no exit volume: the slow motion lasts
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.35f);
  rb->SetPosition(Vec3(30, 0, 0));
  Frames(5);
  Enter("AnimalSlowMoEffectOut");
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1.0f);
}

// Staying in a volume and leaving it are not entries.
TEST_F(TriggerHandlerTest, OnlyEnteringAVolumeCounts) {
  Enter("AnimalSlowMoEffect");
  // Put back by hand so that a reaction repeated while inside, or one on leaving, would show as
  // 0.35 again.
  sky::Time::SetTimeScale(1);
  Frames(30);  // staying inside
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1.0f);
  rb->SetPosition(Vec3(0, 0, -40));  // out of it
  Frames(30);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1.0f);
}

// A grip volume stays active after it fires, unlike a checkpoint, so the same one can act again on
// a later pass.
TEST_F(TriggerHandlerTest, EveryEntryIntoAGripVolumeHalvesTheSpeedAgain) {
  Lift(80);
  GameObject* grip = Volume("GroundGripOn", Vec3(0, 80, 0));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    rb->SetPosition(Vec3(0, 80, -20));
    // Each pass starts again from 16 m/s, so both entries should leave about 8 and not 8 and then
    // 4.
    rb->SetVelocity(Vec3(0, 0, 16));
    Frames(1);
    // Read after one frame at the new position, so the loop waits for the entry made by driving
    // in.
    int before = probe->enters;
    float vz = 0;
    for (int i = 0; i < 100 && probe->enters == before; ++i) {
      // Read just before each frame, so when the loop ends vz holds the speed right before the
      // entry.
      vz = rb->velocity().z;
      Frames(1);
    }
    // Stops here if 100 frames pass without an entry, as vz would then have nothing to be compared
    // with.
    ASSERT_EQ(probe->enters, before + 1);
    EXPECT_NEAR(rb->velocity().z, vz / 2, 0.05f);
    // The car has to be outside before the next pass, because staying in a volume does not count
    // as an entry.
    Frames(60);  // through and out of it
  }
  EXPECT_TRUE(grip->activeSelf());
}

// ---- checkpoints and start positions --------------------------------------

TEST_F(TriggerHandlerTest, RetryPointFollowsStartAndCheckpointVolumes) {
  GameObject* start = Enter("CarStartPos");
  EXPECT_EQ(GlobalScript::LastCheckPointPos.get(), start->transform());
  // A start position gives a place to retry from but does not count as a reached checkpoint.
  EXPECT_FALSE(GlobalScript::CheckPointTrigger);
  EXPECT_FALSE(start->activeSelf());

  rb->SetPosition(Vec3(0, 0, 30));
  Frames(10);
  GameObject* cp = Enter("Checkpoint");
  EXPECT_EQ(GlobalScript::LastCheckPointPos.get(), cp->transform());
  EXPECT_TRUE(GlobalScript::CheckPointTrigger);
  EXPECT_FALSE(cp->GetComponent<sky::BoxCollider>()->enabled());
  EXPECT_FALSE(cp->activeSelf());
  EXPECT_NE(GameObject::Find("CheckPointImage"), nullptr);

  // The HUD flash goes after 3 s, and the passed checkpoint never fires again.
  RunScaled(3.2);
  EXPECT_EQ(GameObject::Find("CheckPointImage"), nullptr);
  int enters = probe->enters;
  // Back to within half a metre of where the checkpoint was entered. An unchanged probe count
  // shows that no entry happened at all, which says more than a handler that ignored one.
  rb->SetPosition(Vec3(0, 0, 30.5f));
  Frames(20);
  EXPECT_EQ(probe->enters, enters);
  EXPECT_EQ(GameObject::Find("CheckPointImage"), nullptr);

  // A later start volume becomes the retry point but does not clear the flag.
  rb->SetPosition(Vec3(0, 0, -60));
  Frames(10);
  GameObject* start2 = Enter("CarStartPos");
  EXPECT_EQ(GlobalScript::LastCheckPointPos.get(), start2->transform());
  EXPECT_TRUE(GlobalScript::CheckPointTrigger);
}

// ---- the cinematic burst ----------------------------------------------------

TEST_F(TriggerHandlerTest, CinematicViewSwitchesBackAfterOnePointFourScaledSeconds) {
  Enter("CinematicCameraSwitch");
  EXPECT_EQ(cam->cameraMode, Mode::CINEMATIC);
  // The view before the switch is remembered here.
  EXPECT_EQ(cam->lastCameraMode, Mode::TPS);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.3f);
  EXPECT_FLOAT_EQ(car->carRotationSpeed, 10.0f);
  // The two waits bracket the limit: 1.3 s is before 1.4 s and 1.3 + 0.15 = 1.45 s is after it. At
  // a time scale of 0.3 those 1.4 s last about 4.7 s of real time.
  RunScaled(1.3);
  EXPECT_EQ(cam->cameraMode, Mode::CINEMATIC);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.3f);
  RunScaled(0.15);
  EXPECT_EQ(cam->cameraMode, Mode::TPS);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_FALSE(handler->cenamaticLeft);
  EXPECT_FALSE(handler->cenamticTop);
  EXPECT_FLOAT_EQ(car->carRotationSpeed, 3.5f);
}

TEST_F(TriggerHandlerTest, AfterTheMissionShotEveryCinematicIsDeeper) {
  Enter("MissonCompleteCenaCam");
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.25f);
  // Longer than the 1.4 s burst, so the clock is back at 1 and the 0.25 seen later can only come
  // from the second volume.
  RunScaled(1.5);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_TRUE(handler->missionComplete);
  rb->SetPosition(Vec3(0, 0, 30));
  Frames(10);
  Enter("CinematicCameraSwitchTop");
  EXPECT_EQ(cam->cameraMode, Mode::TOP);
  // The same volume gives 0.3 in the table, where no mission shot came before it.
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.25f);
  EXPECT_FLOAT_EQ(car->carRotationSpeed, 3.5f);  // only the side view speeds up the re-alignment
}

TEST_F(TriggerHandlerTest, TopVolumeDuringASideViewKeepsTheSideView) {
  Enter("CinematicCameraSwitch");
  RunScaled(0.5);
  rb->SetPosition(Vec3(0, 0, 30));
  // Five frames of 1/60 s use at most 0.083 s, so the first burst is still running when the second
  // volume is entered.
  Frames(5, 1.0f / 60.0f);
  Enter("CinematicCameraSwitchTop", math::Identity(), 1.0f / 60.0f);
  EXPECT_EQ(cam->cameraMode, Mode::CINEMATIC);
  // The second entry records the view showing at that moment, so the chase view is no longer held
  // here and must still come back below.
  EXPECT_EQ(cam->lastCameraMode, Mode::CINEMATIC);
  // The first switch-back restores the chase view; the second one later
  // finds it restored already.
  RunScaled(1.0);
  // About 1.5 s have passed since the first entry but only about 1 s since the second, so only the
  // first switch-back is due.
  EXPECT_EQ(cam->cameraMode, Mode::TPS);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_FALSE(handler->cenamticTop);
}

// ---- the finish -------------------------------------------------------------

TEST_F(TriggerHandlerTest, FinishGlidesTheCameraAndBrakesTheCarToRestInSteps) {
  GameObject* finish = Volume("LevelComplete", Vec3(0, 1, 25), math::Identity(), Vec3(12, 4, 2));
  GameObject* celebration = GameObject::Create("Celebration", finish->transform());
  GameObject* fireworks = GameObject::Create("Fireworks", finish->transform());
  // Starts switched off so that the check after the entry proves the finish turned it on.
  fireworks->SetActive(false);
  (void)celebration;
  sky::GameObject* chase = cam->gameObject();

  int before = probe->enters;
  for (int i = 0; i < 200 && probe->enters == before; ++i) {
    // Holds 20 m/s forward up to the trigger but keeps the vertical speed, so that gravity and the
    // ground still act on the car.
    rb->SetVelocity(Vec3(0, rb->velocity().y, 20));
    Frames(1);
  }
  ASSERT_EQ(probe->enters, before + 1);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.3f);
  EXPECT_FALSE(car->canControl);
  EXPECT_FALSE(car->engineRunning);
  EXPECT_FALSE(cam->playerCar);
  EXPECT_TRUE(handler->vehicleCamMoving);
  EXPECT_TRUE(fireworks->activeSelf());
  EXPECT_EQ(sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), 1500);  // the win was handled at once

  // One frame at a time from here: the braking steps at 0.5, 0.7, ... 1.3 s
  // and the stop at 1.5 s of scaled time, and the glide's last frame.
  sky::Transform* pose = car->transform()->Find("CamPosition");
  // The pose is a child of the car, so the glide's target moves along while the car brakes.
  ASSERT_NE(pose, nullptr);
  const double t0 = sky::Time::time();
  std::vector<std::pair<double, float>> halvings;  // scaled time, speed ratio
  int count = handler->count;
  // Starting at -1 makes the checks below fail if the glide never ends, since a distance or angle
  // of 0 is expected.
  float glideMiss = -1, glideTurn = -1;
  // Runs past the stop at 1.5 s. At a time scale of 0.3 a frame of 1/60 s adds 0.005 s, so the
  // loop takes about 320 frames.
  while (sky::Time::time() - t0 < 1.6) {
    float speedBefore = glm::length(rb->velocity());
    bool gliding = handler->vehicleCamMoving;
    Step(1, 1.0f / 60.0f);
    // A change of count marks a braking step. Dividing by the speed from just before the frame
    // gives the effect of that step alone.
    if (handler->count != count) {
      count = handler->count;
      halvings.push_back({sky::Time::time() - t0, glm::length(rb->velocity()) / speedBefore});
    }
    // Measured on the frame in which the glide ends, because the target keeps moving with the car
    // afterwards.
    if (gliding && !handler->vehicleCamMoving) {
      glideMiss = math::Distance(chase->transform()->position(), pose->position());
      glideTurn = math::Angle(chase->transform()->rotation(), pose->rotation());
    }
  }
  ASSERT_EQ(halvings.size(), 5u);
  for (size_t i = 0; i < halvings.size(); ++i) {
    SCOPED_TRACE(i);
    // For i = 4 this gives 0.5 + 0.8 = 1.3 s. The tolerance of 0.03 s is about six frames at this
    // time scale.
    EXPECT_NEAR(halvings[i].first, 0.5 + 0.2 * static_cast<double>(i), 0.03);
    EXPECT_NEAR(halvings[i].second, 0.5f, 0.05f);
  }
  // The return to 0 is one of the five changes recorded above; a reset on a later frame of the
  // loop would have been a sixth.
  EXPECT_EQ(handler->count, 0);
  EXPECT_NEAR(glideMiss, 0.0f, 1e-3f);
  EXPECT_NEAR(glideTurn, 0.0f, 0.1f);

  EXPECT_TRUE(rb->isKinematic);
  EXPECT_LT(glm::length(rb->velocity()), 1e-3f);
  // The car is drawn between its last two steps; one more step and it shows
  // where it stopped.
  RunScaled(0.05);
  Vec3 stoppedAt = car->transform()->position();
  EXPECT_FALSE(cam->camera<sky::Camera>()->enabled());
  GameObject* effect = GameActionManager::instance->lastCamEffect->gameObject();
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_NEAR(math::Distance(effect->transform()->position(), stoppedAt), 0.0f, 1e-3f);
  // Child 1 is the extra layer, which is shown here and stays off at the lower graphics level in
  // the next test.
  EXPECT_TRUE(effect->transform()->GetChild(1)->gameObject()->activeSelf());
  EXPECT_FALSE(chase->activeSelf());  // the scene's main camera is switched off
  RunScaled(0.5);
  EXPECT_NEAR(math::Distance(car->transform()->position(), stoppedAt), 0.0f, 1e-3f);  // it stays put
}

TEST_F(TriggerHandlerTest, BelowTheTopGraphicsLevelTheFinishEffectLeavesItsExtraLayerOff) {
  // Set before the entry, so the lower level holds for the whole finish.
  GPULevelChecker::graphicLevelGPUBased = GPULevelChecker::GraphicLevelGPUBased::Standered;
  Enter("LevelComplete");
  RunScaled(1.6);
  GameObject* effect = GameActionManager::instance->lastCamEffect->gameObject();
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_FALSE(effect->transform()->GetChild(1)->gameObject()->activeSelf());
  GPULevelChecker::graphicLevelGPUBased = GPULevelChecker::GraphicLevelGPUBased::High;
}

TEST_F(TriggerHandlerTest, FinishWithoutCamPositionOrCelebrationStillStopsTheCar) {
  // Removed before the entry, so the handler finds no pose to glide to; braking, stop and coins
  // must not depend on it.
  GameObject::DestroyImmediate(car->transform()->Find("CamPosition")->gameObject());
  Enter("LevelComplete");
  EXPECT_FALSE(handler->vehicleCamMoving);
  RunScaled(1.6);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), 1500);
}

// A cinematic view still running at the finish must not put the time back to
// 1 in the middle of the finish's slow motion.
TEST_F(TriggerHandlerTest, FinishCancelsAPendingCinematicSwitchBack) {
  Enter("CinematicCameraSwitch");
  // The switch-back is due 1.4 s after the cinematic entry, so about 1.1 s of it is left and it
  // would fall inside the 1.6 s run below.
  RunScaled(0.3);
  rb->SetPosition(Vec3(0, 0, 30));
  Frames(5, 1.0f / 60.0f);
  Enter("LevelComplete", math::Identity(), 1.0f / 60.0f);
  // Both the cinematic view and the finish use 0.3, so this alone does not tell them apart; the
  // same check after the run does.
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.3f);
  RunScaled(1.6);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.3f);
  // The flag is cleared although the switch-back that normally clears it was cancelled.
  EXPECT_FALSE(handler->cenamaticLeft);
  EXPECT_TRUE(rb->isKinematic);
}

}  // namespace
