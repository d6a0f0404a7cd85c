/*
 * Reacts to the trigger volumes a car enters by matching the volume's tag, and runs the finish of
 * a level. OnTriggerEnter and OnTriggerExit share a count per volume, so the tag chain runs once
 * per visit; it mostly raises flags that the stunt controller and the camera act on later.
 * FinishSequence starts two things that then run side by side: Update glides the camera to a pose
 * on the car, and StopCar brakes by rescheduling itself until the car is frozen and the closing
 * effect is shown.
 */
#include "track/vehicle_trigger_handler.h"

#include <map>
#include <string_view>
#include <utility>

#include "audio/my_sounds_manager.h"
#include "flow/gpu_level_checker.h"
#include "platform/core/codecs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "state/global_script.h"
#include "track/stunt_vehicle_camera.h"
#include "track/stunt_vehicle_controller.h"

using sky::GameObject;
using sky::Transform;
using sky::Vec3;
namespace math = sky::math;

namespace {
constexpr float kFinishTimeScale = 0.3f;
constexpr float kCinematicSeconds = 1.4f;  // scaled seconds of a cinematic view
constexpr float kFirstStopDelay = 0.5f;    // scaled seconds from the finish to the first braking step
constexpr float kNextStopDelay = 0.2f;     // scaled seconds between braking steps
constexpr float kAnimalSlowMo = 0.35f;

// The finish camera effect's extra layer is only worth its cost on the top
// graphics level.
bool TopGraphicsLevel() { return GPULevelChecker::IsTopLevel(); }


// Slot and generation: a new object in a reused slot is another volume.
uint64_t VolumeKey(const sky::Object* o) {
  return o->id().Packed();
}

// Takes a member pointer so that the clip is looked up only once a sounds manager is known to
// exist; without one the call does nothing.
void PlayClip(std::shared_ptr<sky::AudioClip> MySoundsManager::*clip) {
  if (MySoundsManager* s = MySoundsManager::instance.get()) s->PlaySound(s->*clip);
}
}  // namespace

void VehicleTriggerHandler::OnTriggerExit(sky::Collider* other) {
  if (!other) return;
  sky::GameObject* trigger = other->gameObject();
  auto it = insideCount_.find(VolumeKey(trigger));
  // With three parts inside, the count goes 3, 2, 1 and the entry is erased at 0, so the next
  // entry starts a new visit. An exit from a volume with no entry is ignored.
  if (it != insideCount_.end() && --it->second <= 0) insideCount_.erase(it);
}

SKY_REGISTER(VehicleTriggerHandler) {
  t.Field("cenamaticLeft", &VehicleTriggerHandler::cenamaticLeft);
  t.Field("cenamticTop", &VehicleTriggerHandler::cenamticTop);
  t.Field("missionComplete", &VehicleTriggerHandler::missionComplete);
  t.Field("count", &VehicleTriggerHandler::count);
  t.Method("StopCar", &VehicleTriggerHandler::StopCar);
}

VehicleTriggerHandler::VehicleTriggerHandler() { instance = this; }

void VehicleTriggerHandler::Awake() {
  instance = this;
  rb = GetComponent<sky::Rigidbody>();
  vehicleCamMoving = false;
}

void VehicleTriggerHandler::OnTriggerEnter(sky::Collider* other) {
  if (!other || !other->gameObject()) return;
  GameObject* trigger = other->gameObject();
  const std::string& tag = trigger->tag;
  // The car is several colliders on one body, and each reports its own
  // entry: a volume reacts once, when the first part of the car gets in.
  if (insideCount_[VolumeKey(trigger)]++ > 0) return;
  // The rows of the track's trigger table, first match only. Flags other than
  // the finish's and "FixRotation" go to the player's car, which in a level is
  // the most recently created stunt controller.
  StuntVehicleController* player = StuntVehicleController::instance.get();
  // Only raises a flag; the controller lowers it when the rotation ends. Without a player car the
  // volume has no effect.
  auto setPlayer = [player](bool StuntVehicleController::*flag) {
    if (player) player->*flag = true;
  };

  if (tag == "LevelComplete") {
    FinishSequence(trigger);
  } else if (tag == "LevelFail") {
    if (auto* gam = GameActionManager::instance.get()) gam->k_StuntLevelFail();
  } else if (tag == "MissonCompleteCenaCam") {
    // The flags go up before CinematicBurst because CinematicMode_Status reads them at once:
    // cenamaticLeft picks the view and missionComplete the slower time scale, 0.25 in place of
    // 0.3.
    missionComplete = true;
    cenamaticLeft = true;
    CinematicBurst();
  } else if (tag == "CinematicCameraSwitch") {
    cenamaticLeft = true;
    CinematicBurst();
  } else if (tag == "CinematicCameraSwitchTop") {
    // If cenamaticLeft is still up from a burst that has not switched back, the camera tests it
    // first and takes the side view instead.
    cenamticTop = true;
    CinematicBurst();
  } else if (tag == "CarStop") {
    trigger->SetActive(false);
  } else if (tag == "Checkpoint") {
    PlayClip(&MySoundsManager::CheckPoint);
    PassRetryPoint(trigger);
    GlobalScript::CheckPointTrigger = true;
    if (auto* hud = HUDListnerController::instance.get()) hud->CheckPointEffect();
  } else if (tag == "CarStartPos") {
    PassRetryPoint(trigger);
  } else if (tag == "CarFlip") {
    setPlayer(&StuntVehicleController::CarFlipOver);
  } else if (tag == "CarFlipOut") {
    // This does not stop the spin by itself: VehicleRotation keeps turning until the yaw is inside
    // its end window, for instance 350 to 360 degrees.
    setPlayer(&StuntVehicleController::CarFlipOutTrigger);
  } else if (tag == "CarHorizRotate") {
    setPlayer(&StuntVehicleController::CarHorizontalRotate);
  } else if (tag == "CarHorizRotateStop") {
    setPlayer(&StuntVehicleController::CarHorizRotateOut);
  } else if (tag == "CarVerticleRotate") {
    setPlayer(&StuntVehicleController::CarVerticleRotate);
  } else if (tag == "CarVerticleRotateStop") {
    setPlayer(&StuntVehicleController::CarVerticleRoateOut);
  } else if (tag == "CarHoriSetBehaviour") {
    setPlayer(&StuntVehicleController::CarRotationLongJump);
  } else if (tag == "FixRotation") {
    // The flag lasts only while the car is airborne: CarReAllign clears it on a physics step with
    // a wheel on the ground.
    if (auto* own = GetComponent<StuntVehicleController>()) own->CarFixRotation = true;
  } else if (tag == "CarCurrentPos") {
    // The volume's own orientation becomes the reference, so turning the volume in the scene
    // changes how later jumps level out.
    if (player) player->CarOrignalRotation = trigger->transform()->rotation();
  } else if (tag == "GroundGripOn") {
    if (player) {
      player->groundGripOn = true;
      // Halves the velocity once per visit, for example from 40 to 20, before the stronger down
      // force takes over.
      if (sky::Rigidbody* body = player->rigidbody()) body->SetVelocity(body->velocity() / 2.0f);
    }
  } else if (tag == "GroundGripOFF") {
    if (player) player->groundGripOn = false;
  } else if (tag == "AnimalSlowMoEffect") {
    // No timer ends this slow motion; the matching out volume sets the scale back to 1.
    sky::Time::SetTimeScale(kAnimalSlowMo);
  } else if (tag == "AnimalSlowMoEffectOut") {
    sky::Time::SetTimeScale(1);
  }
}

// Steps 2, 3 and 5 of a checkpoint: the volume counts once and becomes the
// retry point.
void VehicleTriggerHandler::PassRetryPoint(GameObject* trigger) {
  if (auto* box = trigger->GetComponent<sky::BoxCollider>()) box->SetEnabled(false);
  // Keeps the volume's transform as the retry point, so the object is deactivated below rather
  // than destroyed.
  GlobalScript::LastCheckPointPos = trigger->transform();
  trigger->SetActive(false);
}

void VehicleTriggerHandler::CinematicBurst() {
  // A plain VehicleCamera fails the cast and gets no cinematic view, but the sound below still
  // plays.
  if (auto* cam = dynamic_cast<StuntVehicleCamera*>(sky::VehicleCamera::instance.get()))
    cam->CinematicMode_Status(true, kCinematicSeconds);
  // An empty list is ruled out first, since there would be no index to draw.
  if (MySoundsManager* s = MySoundsManager::instance.get(); s && !s->AppSounds.empty())
    s->PlaySound(s->AppSounds[sky::Random::Range(0, static_cast<int>(s->AppSounds.size()))]);
}

void VehicleTriggerHandler::FinishSequence(GameObject* trigger) {
  // Restarts the glide that Update measures with lerpTime.
  lerpTime = 0;
  PlayClip(&MySoundsManager::levelComplete);
  sky::Time::SetTimeScale(kFinishTimeScale);
  sky::VehicleController* own = GetComponent<sky::VehicleController>();
  if (own) own->canControl = false;
  if (sky::VehicleCamera* cam = sky::VehicleCamera::instance.get()) {
    if (auto* stunt = dynamic_cast<StuntVehicleCamera*>(cam)) stunt->CinematicMode_Status(false, 0);
    cam->RemoveTarget();
  }
  // Cleared first, so that a car with no "CamPosition" child leaves it empty and Update drops the
  // glide. With several such children the last one wins.
  camTransform.reset();
  for (const auto& child : gameObject()->children())
    if (child->name == "CamPosition") camTransform = child->transform();
  // Index 1 is the second child, so at least two are needed.
  if (trigger->transform()->childCount() > 1) trigger->transform()->GetChild(1)->gameObject()->SetActive(true);
  vehicleCamMoving = true;
  // The delay is in scaled time: at a scale of 0.3, the 0.5 s last about 1.7 real seconds.
  Invoke(&VehicleTriggerHandler::StopCar, kFirstStopDelay);
  if (own) own->engineRunning = false;
  if (auto* gam = GameActionManager::instance.get()) gam->LevelCompleted();
}

void VehicleTriggerHandler::Update() {
  if (!vehicleCamMoving) return;
  // The flag falls on the frame after lerpTime has reached 1, and that frame still moves the
  // camera below, with the full weight.
  if (lerpTime < 1)
    lerpTime += sky::Time::deltaTime();
  else
    vehicleCamMoving = false;
  sky::VehicleCamera* cam = sky::VehicleCamera::instance.get();
  Transform* target = camTransform.get();
  if (!cam || !target) {
    // No pose to glide to: the rest of the finish goes on without it.
    vehicleCamMoving = false;
    return;
  }
  Transform* ct = cam->transform();
  // The blend starts from the camera's current pose, not from where the glide began, so it closes
  // in faster than lerpTime grows: weights of 0.1 and then 0.2 cover 0.1 + 0.9 × 0.2 = 0.28 of the
  // way.
  ct->SetPositionAndRotation(math::Lerp(ct->position(), target->position(), lerpTime),
                             math::Slerp(ct->rotation(), target->rotation(), lerpTime));
}

// Each call halves the velocity and uses up one of count, and the call that finds count at 0
// freezes the car. With count 3 and a velocity of 24, the calls at 0.5, 0.7 and 0.9 s give 12, 6
// and 3, and the one at 1.1 s stops it. A count of 0 from the start skips the braking.
void VehicleTriggerHandler::StopCar() {
  sky::Rigidbody* body = rb.get();
  if (count > 0) {
    if (body) body->SetVelocity(body->velocity() / 2.0f);
    --count;
    Invoke(&VehicleTriggerHandler::StopCar, kNextStopDelay);
    return;
  }
  if (body) {
    body->SetVelocity(Vec3(0.0f));
    // A kinematic body no longer answers to forces or gravity, so the car stays where it stopped,
    // even in mid-air.
    body->isKinematic = true;
  }
  if (sky::VehicleCamera* cam = sky::VehicleCamera::instance.get())
    if (auto* c = cam->camera<sky::Camera>()) c->SetEnabled(false);
  GameActionManager* gam = GameActionManager::instance.get();
  // Null when there is no manager or no effect is set; the cameras are still switched off in that
  // case.
  Transform* effect = gam ? gam->lastCamEffect.get() : nullptr;
  if (effect) {
    // Moved to the car before it is activated, so that it does not first appear at its old place.
    effect->SetPosition(transform()->position());
    effect->gameObject()->SetActive(true);
  }
  if (auto* vsm = sky::VehicleSceneManager::instance.get())
    if (GameObject* main = vsm->activeMainCamera.get()) main->SetActive(false);
  // Set either way, so the extra layer is also switched off on lower graphics levels, whatever
  // state it was saved in.
  if (effect && effect->childCount() > 1) effect->GetChild(1)->gameObject()->SetActive(TopGraphicsLevel());
}
