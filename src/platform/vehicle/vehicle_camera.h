// The player's camera rig: a smooth chase behind the car (TPS) and the other
// views the game switches to. The rig's object moves; the camera component
// itself sits on `cameraObject` (the rig's object by default), so this
// package does not depend on the renderer: use camera<Camera>() to reach it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/math/vec.h"

namespace sky {

class VehicleController;

class VehicleCamera : public Component {
  SKY_COMPONENT(VehicleCamera, Component)
 public:
  enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };

  // The single rig of the scene, set when it is created.
  static Ref<VehicleCamera> instance;

  CameraMode cameraMode = CameraMode::TPS;
  CameraMode lastCameraMode = CameraMode::TPS;
  Ref<VehicleController> playerCar;  // the target
  Ref<GameObject> cameraObject;      // holds the Camera component (default: this object)
  // Direction of the next ChangeCamera: forward through the modes while >= 0,
  // backward while negative (the game sets it to 1 or -1 after a switch).
  int cameraSwitchCount = 0;

  float followDistance = 6.5f;     // metres behind the car in TPS (the HUD widens it during nitro)
  float restFollowDistance = 6.5f; // metres: the distance TPS settles back to
  float followHeight = 2.2f;       // metres above the car in TPS
  float followSmoothTime = 0.12f;  // seconds the chase lags behind the car
  float lookHeight = 1.0f;         // metres above the car's origin the views look at
  Vec3 fpsOffset{0, 1.15f, 0.1f};  // metres, the driver's eye in the car's frame
  Vec3 wheelOffset{1.15f, 0.55f, -0.6f};  // metres, beside the front wheel, in the car's frame
  float cinematicDistance = 7.5f;  // metres to the car's left in CINEMATIC
  float topHeight = 18.0f;         // metres above the car in TOP

  VehicleCamera();
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  void SetTarget(VehicleController* car);
  // Stops following: the rig stays where it is.
  void RemoveTarget();
  // Moves to the next (or previous, see cameraSwitchCount) of TPS, FPS,
  // WHEEL, FIXED and TOP; CINEMATIC is only entered by the game.
  void ChangeCamera();
  void SetCameraMode(CameraMode mode);
  // Snaps to the current mode's pose at once (after a cut or a respawn).
  void SnapToTarget();

  // The object holding the Camera component: cameraObject, or this object.
  GameObject* cameraHolder() const;
  template <class C> C* camera() const {
    // Named through C, so that game_object.h is needed only where this is used.
    typename detail::Late<C, GameObject>::type* g = cameraHolder();
    return g ? g->template GetComponent<C>() : nullptr;
  }

  // A light shake that dies away over `seconds` (hard landings): up to
  // `metres` of jitter on top of wherever the camera would be.
  void Shake(float metres, float seconds = 0.4f);

 private:
  void Follow(float dt, bool snap);
  float shakeAmount_ = 0, shakeTime_ = 0, shakeLength_ = 0;
  Vec3 shakeOffset_{0.0f};
  // How far from `from` towards `to` the camera can go before it meets the
  // track: rays to a small box round `to`, so it turns in before an edge.
  float ClearLength(Vec3 from, Vec3 to) const;
  Vec3 KeptClear(Vec3 look, Vec3 p, float dt, bool snap);
  float clearLength_ = -1, clearVelocity_ = 0;  // the pull-in, eased out
  float wallFrame_ = 0, wallFrameVelocity_ = 0;  // 1: chasing in the car's own frame (a loop)
  Vec3 velocity_{0.0f};
  Vec3 chase_{0.0f};
  Vec3 placed_{0.0f};  // where the TPS follow put the camera last
  float yaw_ = 0, yawVelocity_ = 0;
  Vec3 fixedPoint_{0.0f};
  bool fixedSet_ = false;
};

}  // namespace sky
