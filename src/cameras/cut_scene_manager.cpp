/*
 * Waits for a timeline to stop, then swaps the cut-scene for the HUD, and until then re-aims the
 * active shot cameras. Update sets on_complete_timeline before the swap and LateUpdate reads the
 * same flag, so both go idle afterwards. Aiming sits in LateUpdate so that it follows the frame's
 * Update calls.
 */
#include "cameras/cut_scene_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/tween/playable_director.h"
#include "play/hud_listner_controller.h"
#include "state/toolbox.h"

SKY_REGISTER(CutSceneManager) {
  t.Field("playabledirector", &CutSceneManager::playabledirector);
  t.Field("on_complete_timeline", &CutSceneManager::on_complete_timeline);
}

void CutSceneManager::Update() {
  // Without a director this falls through, so the HUD is shown on the first update.
  if (on_complete_timeline || (playabledirector && playabledirector->isPlaying())) return;
  on_complete_timeline = true;
  // The registry's HUD entry when something filled it, else the scene's HUD.
  sky::Component* hud = Toolbox::HUDListner();
  if (!hud) hud = HUDListnerController::instance.get();
  if (hud) hud->gameObject()->SetActive(true);
  if (playabledirector) {
    sky::GameObject* parent = playabledirector->gameObject()->parent();
    if (parent) parent->SetActive(false);
  }
}

namespace {
constexpr float kFramedHeight = 14.0f;  // metres of the view's height at the car
constexpr float kNarrowestFov = 12.0f; // degrees
}  // namespace

void CutSceneManager::LateUpdate() {
  if (on_complete_timeline || !playabledirector || !playabledirector->isPlaying()) return;
  sky::VehicleCamera* rig = sky::VehicleCamera::instance.get();
  sky::VehicleController* car = rig ? rig->playerCar.get() : nullptr;
  if (!car) return;
  const auto& shots = playabledirector->shots;
  contentFov_.resize(shots.size(), -1);
  sky::Vec3 at = car->transform()->position();
  for (size_t i = 0; i < shots.size(); ++i) {
    sky::GameObject* shot = shots[i].get();
    sky::Camera* cam = shot && shot->activeInHierarchy() ? shot->GetComponent<sky::Camera>() : nullptr;
    if (!cam) continue;
    // Read once, before the write below: a later read would return the narrowed view.
    if (contentFov_[i] < 0) contentFov_[i] = cam->fieldOfView;
    sky::Vec3 d = at - shot->transform()->position();
    float distance = glm::length(d);
    if (distance < 1.0f) continue;
    shot->transform()->SetRotation(sky::math::LookRotation(d / distance));
    float fit = 2.0f * std::atan(kFramedHeight * 0.5f / distance) * sky::math::kRad2Deg;
    // With a content view of 60, 14 m gives about 53 degrees and 70 m gives 11.4, raised to 12;
    // the inner min keeps the bounds ordered when the content's view is under 12.
    cam->fieldOfView = std::clamp(fit, std::min(kNarrowestFov, contentFov_[i]), contentFov_[i]);
  }
}
