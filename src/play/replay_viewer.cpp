/*
 * Turns viewer input into playback state and a camera position. Update changes the pause, speed,
 * view and orbit values; the static FrameTime reaches them through the instance set in Awake and
 * turns real frame time into the time the game gets. In the orbit view, LateUpdate places the
 * camera from the angles Update left.
 */
#include "play/replay_viewer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/vehicle/vehicle_camera.h"
#include "play/game_action_manager.h"

SKY_REGISTER(ReplayViewer) {
  t.Field("speed", &ReplayViewer::speed);
  t.Field("paused", &ReplayViewer::paused);
  t.Field("view", &ReplayViewer::view);
}

void ReplayViewer::Awake() { instance = this; }

void ReplayViewer::Update() {
  using sky::Input;
  using sky::KeyCode;
  if (Input::GetKeyDown(KeyCode::Space)) paused = !paused;
  if (Input::GetKeyDown(KeyCode::Period) && paused) stepOnce_ = true;
  const KeyCode keys[5] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5};
  for (int i = 0; i < 5; ++i)
    if (Input::GetKeyDown(keys[i])) speed = kSpeeds[i];
  sky::VehicleCamera* cam = sky::VehicleCamera::instance.get();
  if (Input::GetKeyDown(KeyCode::C)) {
    view = (view + 1) % 4;
    if (cam) {
      using Mode = sky::VehicleCamera::CameraMode;
      static const Mode modes[3] = {Mode::TPS, Mode::CINEMATIC, Mode::TOP};
      cam->SetEnabled(view != 3);  // the orbit moves the camera itself
      // The orbit, view 3, has no entry in the table, so its index must not reach it.
      if (view < 3) cam->SetCameraMode(modes[view]);
    }
  }
  if (view == 3) {
    float dt = sky::Time::unscaledDeltaTime();
    if (Input::GetKey(KeyCode::LeftArrow)) orbitYaw -= 90 * dt;
    if (Input::GetKey(KeyCode::RightArrow)) orbitYaw += 90 * dt;
    if (Input::GetKey(KeyCode::UpArrow)) orbitPitch += 60 * dt;
    if (Input::GetKey(KeyCode::DownArrow)) orbitPitch -= 60 * dt;
    static sky::Vec2 last;
    sky::Vec2 m = Input::mousePosition();
    // The press frame only stores the mouse position, so a drag starts from where the button went
    // down.
    if (Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0)) {
      orbitYaw += (m.x - last.x) * 0.3f;
      orbitPitch += (m.y - last.y) * 0.3f;
    }
    last = m;
    // Short of 90 degrees the cosine of the pitch stays above zero, so yaw still moves the camera.
    orbitPitch = std::clamp(orbitPitch, -10.0f, 85.0f);
    orbitDistance = std::clamp(orbitDistance - Input::mouseScrollDelta(), 3.0f, 40.0f);
  }
}

void ReplayViewer::LateUpdate() {
  if (view != 3) return;
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* car = gam ? gam->selectedVehicle.get() : nullptr;
  sky::VehicleCamera* cam = sky::VehicleCamera::instance.get();
  if (!car || !cam) return;
  float yaw = orbitYaw * 0.0174533f, pitch = orbitPitch * 0.0174533f;
  sky::Vec3 target = car->transform()->position() + sky::Vec3(0, 1, 0);
  // A unit vector in world axes, so the car's turning does not swing the camera. Yaw 0, pitch 20
  // and distance 9 put it about 3.1 above the target and 8.5 towards -z.
  sky::Vec3 offset(std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
  sky::Transform* t = cam->transform();
  t->SetPosition(target + offset * orbitDistance);
  t->LookAt(target);
}

float ReplayViewer::FrameTime(float realSeconds) {
  ReplayViewer* v = instance.get();
  if (!v || !v->gameObject() || !v->gameObject()->activeInHierarchy()) return realSeconds;
  if (v->paused) {
    if (!v->stepOnce_) return 0;
    v->stepOnce_ = false;
    // Exactly one physics step of game time.
    float scale = sky::Time::timeScale();
    // Dividing cancels the time scale applied later: a 0.02 s step at scale 0.1 returns 0.2, which
    // scales back to 0.02. A zero scale gives 0 instead of a division by zero.
    return scale > 0 ? sky::Time::fixedDeltaTime() / scale : 0;
  }
  return realSeconds * v->speed;
}
