#include "platform/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/bullet_internal.h"
#include "platform/vehicle/vehicle_scene_manager.h"

namespace sky {

Ref<VehicleController> VehicleController::instance;

namespace {
// The driver input by handle when it is an engine object (the HUD), so a
// destroyed source reads as none instead of dangling.
struct InputSourceHandle {
  VehicleInputSource* source = nullptr;
  ObjectId object;  // empty for a source that is not an engine object
  VehicleInputSource* get() {
    if (source && object && !Object::Resolve(object)) source = nullptr;
    return source;
  }
} g_input;

// The wheels' rays: they skip triggers, the car itself and layers its layer
// does not collide with, and remember what each wheel stands on.
struct WheelRaycaster : btVehicleRaycaster {
  btRaycastVehicle* vehicle = nullptr;
  const btCollisionObject* chassis = nullptr;
  int layer = 0;
  // What each wheel stands on. The Bullet object is only good for the step
  // that cast the ray (the collider may be destroyed or switched off before
  // the next one, and its object freed with it); what outlives the step is a
  // handle, which reads empty once the collider has gone.
  struct Ground {
    const btCollisionObject* object = nullptr;  // this step only
    Ref<Collider> collider;
  };
  std::vector<Ground> ground;

  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    const btCollisionObject* self = nullptr;
    int mask = ~0;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (o == self || physics_internal::IsTrigger(o)) return false;
      if (!((mask >> (physics_internal::LayerOf(o, -1) & 31)) & 1)) return false;
      if (!ClosestRayResultCallback::needsCollision(p)) return false;
      if (!IsSolid(o)) return true;
      // A deck answers exactly here (see RayToSolid), not by Bullet's cast.
      btScalar fraction = m_closestHitFraction;
      btVector3 normal;
      if (RayToSolid(o, m_rayFromWorld, m_rayToWorld, fraction, normal)) {
        btCollisionWorld::LocalRayResult r(o, nullptr, normal, fraction);
        const_cast<Callback*>(this)->addSingleResult(r, true);
      }
      return false;
    }
  };

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    btDiscreteDynamicsWorld* world = physics_internal::BulletWorld();
    if (!world) return nullptr;
    Callback cb(from, to);
    cb.self = chassis;
    cb.mask = Physics::CollisionMaskOf(layer);
    world->rayTest(from, to, cb);
    // Bullet casts from the wheel's own hard point: found by its address,
    // else by its value.
    int wheel = -1;
    if (vehicle) {
      const btAlignedObjectArray<btWheelInfo>& infos = vehicle->m_wheelInfo;
      for (int i = 0; i < infos.size() && wheel < 0; ++i)
        if (&infos[i].m_raycastInfo.m_hardPointWS == &from) wheel = i;
      for (int i = 0; i < infos.size() && wheel < 0; ++i)
        if (infos[i].m_raycastInfo.m_hardPointWS == from) wheel = i;
    }
    if (wheel >= 0 && wheel < static_cast<int>(ground.size()))
      ground[wheel] = cb.hasHit() ? Ground{cb.m_collisionObject, physics_internal::ColliderOf(cb.m_collisionObject, -1)}
                                  : Ground{};
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};
}  // namespace

// Bullet's raycast vehicle puts every wheel on a fixed, motionless ground.
// A wheel that stands on a moving kinematic body that holds the car (a
// turning ramp the car is parented to while it is on) grips that body instead: its spring works on the speed along the contact
// normal relative to the ground, and its tyre friction on the velocity
// relative to the ground's surface, so the deck carries the car round. On
// ground that does not move nothing differs from Bullet's own step.
namespace {
class GroundedVehicle : public btRaycastVehicle {
 public:
  GroundedVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, WheelRaycaster* raycaster)
      : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

  void updateVehicle(btScalar step) override {
    btRaycastVehicle::updateVehicle(step);
    // Past this step the Bullet objects may go; only the handles stay.
    for (auto& g : raycaster_->ground) g.object = nullptr;
  }

  // Runs after Bullet has cast the rays and pushed the springs, before the
  // tyres: the place to hand the moving ground to the wheels.
  void updateFriction(btScalar timeStep) override {
    btRigidBody* chassis = getRigidBody();
    for (int i = 0; i < getNumWheels(); ++i) {
      btWheelInfo& wheel = getWheelInfo(i);
      if (!wheel.m_raycastInfo.m_isInContact) continue;
      btRigidBody* ground = MovingGround(i);
      if (!ground) continue;
      btWheelInfo::RaycastInfo& ray = wheel.m_raycastInfo;
      ray.m_groundObject = ground;
      // The spring's damper, again with the ground's own normal speed taken
      // off (the chassis already had the push of the first try: undo it).
      btScalar denominator = ray.m_contactNormalWS.dot(ray.m_wheelDirectionWS);
      if (denominator >= btScalar(-0.1)) continue;  // Bullet ignores the damper there too
      btVector3 groundVel = ground->getVelocityInLocalPoint(ray.m_contactPointWS - ground->getCenterOfMassPosition());
      btScalar relVel = wheel.m_suspensionRelativeVelocity - ray.m_contactNormalWS.dot(groundVel) * wheel.m_clippedInvContactDotSuspension;
      btScalar mass = btScalar(1) / chassis->getInvMass();
      btScalar force = wheel.m_suspensionStiffness * (wheel.getSuspensionRestLength() - ray.m_suspensionLength) *
                       wheel.m_clippedInvContactDotSuspension;
      force -= (relVel < 0 ? wheel.m_wheelsDampingCompression : wheel.m_wheelsDampingRelaxation) * relVel;
      btScalar corrected = std::max(btScalar(0), force * mass);
      btScalar applied = std::min(wheel.m_wheelsSuspensionForce, wheel.m_maxSuspensionForce);
      btScalar wanted = std::min(corrected, wheel.m_maxSuspensionForce);
      chassis->applyImpulse(ray.m_contactNormalWS * ((wanted - applied) * timeStep),
                            ray.m_contactPointWS - chassis->getCenterOfMassPosition());
      wheel.m_suspensionRelativeVelocity = relVel;
      wheel.m_wheelsSuspensionForce = corrected;
    }
    btRaycastVehicle::updateFriction(timeStep);
  }

 private:
  // The kinematic body under wheel i when it is moving this step, else null.
  btRigidBody* MovingGround(int i) const {
    if (i >= static_cast<int>(raycaster_->ground.size())) return nullptr;
    const WheelRaycaster::Ground& g = raycaster_->ground[i];
    if (!g.object || !g.collider) return nullptr;
    btRigidBody* body = btRigidBody::upcast(const_cast<btCollisionObject*>(g.object));
    if (!body || !body->isKinematicObject()) return nullptr;
    if (body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero()) return nullptr;
    // Only ground that has taken the car in (a turning ramp parents the car
    // while it is on): the other moving decks of the tracks slide under the
    // wheels, as the levels are laid out for.
    if (body->getUserIndex() != static_cast<int>(RecKind::Body)) return nullptr;
    auto* ground = static_cast<const BodyRec*>(body->getUserPointer());
    auto* self = static_cast<const BodyRec*>(getRigidBody()->getUserPointer());
    if (!ground || !self || !ground->rb || !self->rb) return nullptr;
    const Transform* deck = ground->rb->transform();
    for (const Transform* t = self->rb->transform()->parent(); t; t = t->parent())
      if (t == deck) return body;
    return nullptr;
  }

  WheelRaycaster* raycaster_;
};
}  // namespace

struct VehicleController::Bullet {
  btRaycastVehicle::btVehicleTuning tuning;
  WheelRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  uint32_t builtFor = 0;  // the body build the vehicle was made on
  std::vector<float> baseSlip;
  // Each wheel's rest orientation in the chassis frame (it follows from the
  // wheel's fixed axle and suspension direction): worked out once, not for
  // every wheel of every drawn frame.
  std::vector<btQuaternion> restPose;
  std::vector<WheelCollider*> live;  // the wheels, looked up at the start of EngineStep and LateUpdate
};

SKY_REGISTER(VehicleController) {
  t.Field("canControl", &VehicleController::canControl);
  t.Field("engineRunning", &VehicleController::engineRunning);
  t.Field("engineAudio", &VehicleController::engineAudio);
  t.Field("usePlayerInput", &VehicleController::usePlayerInput);
  t.Field("NoS", &VehicleController::NoS);
  t.Field("nitroForce", &VehicleController::nitroForce);
  t.Field("nitroBurnRate", &VehicleController::nitroBurnRate);
  t.Field("nitroRefillRate", &VehicleController::nitroRefillRate);
  t.Field("maxEngineTorque", &VehicleController::maxEngineTorque);
  t.Field("peakTorqueRPM", &VehicleController::peakTorqueRPM);
  t.Field("minEngineRPM", &VehicleController::minEngineRPM);
  t.Field("maxEngineRPM", &VehicleController::maxEngineRPM);
  t.Field("gearRatios", &VehicleController::gearRatios);
  t.Field("reverseGearRatio", &VehicleController::reverseGearRatio);
  t.Field("finalDriveRatio", &VehicleController::finalDriveRatio);
  t.Field("drivetrainEfficiency", &VehicleController::drivetrainEfficiency);
  t.Field("shiftUpRPM", &VehicleController::shiftUpRPM);
  t.Field("shiftDownRPM", &VehicleController::shiftDownRPM);
  t.Field("shiftTime", &VehicleController::shiftTime);
  t.Field("maxSpeed", &VehicleController::maxSpeed);
  t.Field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
  t.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
  t.Field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
  t.Field("highSpeedSteerAngleAtSpeed", &VehicleController::highSpeedSteerAngleAtSpeed);
  t.Field("steerSpeed", &VehicleController::steerSpeed);
  t.Field("brakeForce", &VehicleController::brakeForce);
  t.Field("handbrakeForce", &VehicleController::handbrakeForce);
  t.Field("handbrakeGrip", &VehicleController::handbrakeGrip);
  t.Field("engineBrakeForce", &VehicleController::engineBrakeForce);
  t.Field("downForce", &VehicleController::downForce);
  t.Field("antiRoll", &VehicleController::antiRoll);
  t.Field("throttleInput", &VehicleController::throttleInput);
  t.Field("brakeInput", &VehicleController::brakeInput);
  t.Field("handbrakeInput", &VehicleController::handbrakeInput);
  t.Field("steerInput", &VehicleController::steerInput);
  t.Field("boostInput", &VehicleController::boostInput);
}

VehicleController::VehicleController() { instance = this; }
VehicleController::~VehicleController() { ReleaseVehicle(); }

void VehicleController::SetInputSource(VehicleInputSource* source) {
  auto* object = dynamic_cast<Object*>(source);
  g_input = {source, object ? object->id() : ObjectId{}};
}
VehicleInputSource* VehicleController::inputSource() { return g_input.get(); }

std::vector<WheelCollider*> VehicleController::wheels() const {
  std::vector<WheelCollider*> out;
  out.reserve(wheels_.size());
  for (const Ref<WheelCollider>& w : wheels_)
    if (WheelCollider* p = w.get()) out.push_back(p);
  return out;
}

bool VehicleController::WheelsIntact() const {
  for (const Ref<WheelCollider>& w : wheels_)
    if (!w) return false;
  return true;
}

Rigidbody* VehicleController::rigidbody() const { return rb_ ? rb_.get() : GetComponent<Rigidbody>(); }

void VehicleController::Awake() {
  instance = this;
  rb_ = GetComponent<Rigidbody>();
  if (!rb_) log::Error(gameObject()->name, ": VehicleController needs a Rigidbody on the same object; it will not drive");
  if (gearRatios.empty()) {
    log::Error(gameObject()->name, ": VehicleController.gearRatios is empty; using one gear of 1.0");
    gearRatios = {1.0f};
  }
  if (auto* m = VehicleSceneManager::instance.get()) m->RegisterVehicle(this);
}

void VehicleController::OnEnable() {
  // The gauge (and the HUD's empty-nitro release) sees the real amount from
  // the start, not the 0 the shared value holds before the first frame.
  if (VehicleInputSource* src = usePlayerInput ? g_input.get() : nullptr) src->WriteNitro(NoS);
  if (bt_ && bt_->vehicle) {
    for (int i = 0; i < bt_->vehicle->getNumWheels(); ++i) bt_->vehicle->setBrake(0, i);
  }
}

// A disabled controller keeps its wheels under the car (so it stands on them)
// with the brakes on, and drives nothing.
void VehicleController::OnDisable() { Park(); }

void VehicleController::OnDestroy() { ReleaseVehicle(); }

void VehicleController::Park() {
  if (!bt_ || !bt_->vehicle || !rb_ || physics_internal::BodyBuilds(rb_.get()) != bt_->builtFor) return;
  for (int i = 0; i < bt_->vehicle->getNumWheels(); ++i) {
    bt_->vehicle->applyEngineForce(0, i);
    bt_->vehicle->setBrake(brakeForce * Time::fixedDeltaTime(), i);
  }
}

void VehicleController::ReleaseVehicle() {
  if (!bt_) return;
  if (bt_->vehicle && rb_) physics_internal::DetachAction(rb_.get(), bt_->vehicle.get());
  bt_.reset();
  for (const Ref<WheelCollider>& r : wheels_) {
    if (WheelCollider* w = r.get()) {
      w->controller_.reset();
      w->index_ = -1;
    }
  }
  wheels_.clear();
}

bool VehicleController::EnsureVehicle() {
  Rigidbody* rb = rb_.get();
  if (!rb) return false;
  btRigidBody* body = physics_internal::BulletBody(rb);
  if (!body) return false;
  uint32_t builds = physics_internal::BodyBuilds(rb);
  if (bt_ && bt_->vehicle && bt_->builtFor == builds && WheelsIntact()) return true;
  // First time, the body was remade (colliders changed, re-enabled), or a
  // wheel is gone.
  ReleaseVehicle();
  bt_ = std::make_unique<Bullet>();
  bt_->builtFor = builds;
  bt_->raycaster.chassis = body;
  bt_->raycaster.layer = gameObject()->layer;
  bt_->vehicle = std::make_unique<GroundedVehicle>(bt_->tuning, body, &bt_->raycaster);
  bt_->raycaster.vehicle = bt_->vehicle.get();
  // x right, y up, z forward, as everywhere in the engine.
  bt_->vehicle->setCoordinateSystem(0, 1, 2);
  for (WheelCollider* w : gameObject()->GetComponentsInChildren<WheelCollider>()) {
    if (w->controller_ && w->controller_.get() != this) continue;  // a nested vehicle's wheel
    Vec3 local = transform()->InverseTransformPoint(w->transform()->position()) - rb->centerOfMass;
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = w->suspensionStiffness;
    t.m_suspensionCompression = w->dampingCompression;
    t.m_suspensionDamping = w->dampingRelaxation;
    t.m_frictionSlip = w->frictionSlip;
    t.m_maxSuspensionTravelCm = w->suspensionDistance * 100;
    t.m_maxSuspensionForce = w->maxSuspensionForce;
    btWheelInfo& info = bt_->vehicle->addWheel(ToBt(local), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               w->suspensionDistance, w->radius, t, w->steer);
    info.m_rollInfluence = w->rollInfluence;
    w->controller_ = this;
    w->index_ = static_cast<int>(wheels_.size());
    wheels_.push_back(w);
    bt_->baseSlip.push_back(w->frictionSlip);
  }
  if (wheels_.empty())
    log::Error(gameObject()->name, ": VehicleController found no WheelCollider below it; it will not drive");
  bt_->raycaster.ground.assign(wheels_.size(), {});
  physics_internal::AttachAction(rb, bt_->vehicle.get());
  return true;
}

void VehicleController::CopyPlayerInputs() {
  VehicleInputSource* src = usePlayerInput ? g_input.get() : nullptr;
  if (!src) return;
  DriverInputs in = src->ReadDriverInputs();
  if (in.gas > 0) waitingForGas_ = false;
  throttleInput = in.gas;
  brakeInput = in.brake;
  handbrakeInput = waitingForGas_ ? 1.0f : in.handbrake;
  steerInput = in.steer;
  boostInput = in.nos;
}

void VehicleController::Update() {
  // A frame with no step (paused, or faster than the physics) still shows
  // the inputs of the moment; the step copies them again before it drives.
  CopyPlayerInputs();
  if (VehicleInputSource* src = usePlayerInput ? g_input.get() : nullptr) src->WriteNitro(NoS);
}

void VehicleController::FixedUpdate() {
  // The inputs are read at every step, not once per frame after the steps:
  // a press reaches the wheels in the first step of its frame, and a driver
  // that presses between steps is heard at the very next one.
  CopyPlayerInputs();
  if (!EnsureVehicle() || wheels_.empty()) return;
  float dt = Time::fixedDeltaTime();
  speed = glm::length(rb_->velocity()) * math::kMsToKmh;
  EngineStep(dt);
  AirborneStep(dt);
  NitroStep(dt);
  DrivingAidsStep(dt);
  DownForceStep(dt);
  RotationStep(dt);
  if (VehicleInputSource* src = usePlayerInput ? g_input.get() : nullptr) src->WriteNitro(NoS);
}

float VehicleController::forwardSpeed() const {
  Rigidbody* rb = rigidbody();
  return rb ? glm::dot(rb->velocity(), transform()->forward()) : 0.0f;
}

float VehicleController::TorqueAt(float rpm) const {
  // A broad hump peaking at peakTorqueRPM: strong pull in the middle, some
  // left at idle and at the limiter.
  float x = (rpm - peakTorqueRPM) / std::max(peakTorqueRPM, 1.0f);
  return maxEngineTorque * std::max(0.25f, 1.0f - 0.55f * x * x);
}

void VehicleController::EngineStep(float dt) {
  btRaycastVehicle* v = bt_->vehicle.get();
  bool control = canControl;
  float thr = control ? std::clamp(throttleInput, 0.0f, 1.0f) : 0.0f;
  float brk = control ? std::clamp(brakeInput, 0.0f, 1.0f) : 0.0f;
  float hb = control ? std::clamp(handbrakeInput, 0.0f, 1.0f) : 0.0f;
  float steer = control ? std::clamp(steerInput, -1.0f, 1.0f) : 0.0f;
  float fwd = forwardSpeed();

  // Brake held at (near) standstill means reverse; gas takes it out again.
  if (brk > 0.1f && thr < 0.1f && fwd < 0.5f) currentGear = -1;
  else if (thr > 0.1f && currentGear < 0 && fwd > -0.5f) currentGear = 1;
  bool reversing = currentGear < 0;
  float drive = reversing ? brk : thr;
  float braking = reversing ? thr : brk;

  // Engine speed from the driven wheels (all wheels when none is driven).
  // (EnsureVehicle has just checked that every wheel still exists: each
  // handle is looked up once here, not once per use.)
  std::vector<WheelCollider*>& live = bt_->live;
  live.clear();
  for (const Ref<WheelCollider>& w : wheels_) live.push_back(w.get());
  float wheelRadius = 0, count = 0;
  for (WheelCollider* w : live)
    if (w->motor) wheelRadius += w->radius, count += 1;
  int motors = static_cast<int>(count);
  if (count == 0) {
    for (WheelCollider* w : live) wheelRadius += w->radius;
    count = static_cast<float>(wheels_.size());
  }
  wheelRadius /= count;
  int gears = static_cast<int>(gearRatios.size());
  currentGear = std::clamp(currentGear, -1, gears);
  if (currentGear == 0) currentGear = 1;
  float ratio = reversing ? reverseGearRatio : gearRatios[currentGear - 1];
  float wheelRPM = std::abs(fwd) / wheelRadius * 60.0f / (2 * math::kPi);
  float rpm = wheelRPM * ratio * finalDriveRatio;
  engineRPM = std::clamp(rpm, minEngineRPM, maxEngineRPM);
  if (!engineRunning) engineRPM = 0;

  // Automatic gearbox with a short clutch-open time per shift.
  if (shiftTimer_ > 0) shiftTimer_ -= dt;
  else if (!reversing && engineRunning) {
    if (rpm > shiftUpRPM && currentGear < gears) {
      ++currentGear;
      shiftTimer_ = shiftTime;
    } else if (rpm < shiftDownRPM && currentGear > 1) {
      --currentGear;
      shiftTimer_ = shiftTime;
    }
  }

  float force = 0;  // N at the road, all driven wheels together
  bool limited = reversing ? std::abs(fwd) * math::kMsToKmh > maxReverseSpeed : speed > maxSpeed;
  if (engineRunning && drive > 0 && shiftTimer_ <= 0 && !limited && rpm < maxEngineRPM)
    force = TorqueAt(engineRPM) * ratio * finalDriveRatio * drivetrainEfficiency / wheelRadius * drive;
  if (reversing) force = -force;

  // Steering: less lock the faster the car goes, turned at a limited rate.
  float lock = math::Lerp(maxSteerAngle, highSpeedSteerAngle, speed / std::max(highSpeedSteerAngleAtSpeed, 1.0f));
  steerAngle_ = math::MoveTowards(steerAngle_, steer * lock, steerSpeed * dt);

  for (int i = 0; i < static_cast<int>(live.size()); ++i) {
    WheelCollider* w = live[i];
    bool driven = motors == 0 || w->motor;
    v->applyEngineForce(driven ? force / count : 0.0f, i);
    v->setSteeringValue(w->steer ? steerAngle_ * math::kDeg2Rad : 0.0f, i);
    // Bullet's brake is the rolling-friction impulse of one step.
    float b = brakeForce * braking;
    if (driven && drive <= 0 && braking <= 0) b = engineBrakeForce;
    btWheelInfo& info = v->getWheelInfo(i);
    info.m_frictionSlip = bt_->baseSlip[i];
    if (w->handbrake && hb > 0) {
      b = std::max(b, handbrakeForce * hb);
      info.m_frictionSlip = bt_->baseSlip[i] * math::Lerp(1.0f, handbrakeGrip, hb);
      v->applyEngineForce(0, i);
    }
    // A braked wheel must not also be driven: Bullet lets the engine win.
    if (b > 0 && (braking > 0 || (w->handbrake && hb > 0))) v->applyEngineForce(0, i);
    v->setBrake(b * dt, i);
  }
}

void VehicleController::NitroStep(float dt) {
  nitroBurning = boostInput >= 0.8f && throttleInput >= 0.8f && NoS > 5;
  if (nitroBurning) {
    NoS = std::max(0.0f, NoS - nitroBurnRate * dt);
    if (!HasArmedRotation()) rb_->AddForce(transform()->forward() * nitroForce);
    OnNitroBurn();
  } else if (NoS < 100) {
    NoS = std::min(100.0f, NoS + nitroRefillRate * dt);
  }
}

void VehicleController::DrivingAidsStep(float) {
  // Anti-roll bars: pairs of wheels on the same axle (same z, opposite x)
  // push against the difference in their springs.
  btRaycastVehicle* v = bt_->vehicle.get();
  int n = static_cast<int>(wheels_.size());
  // A wheel's compression as WheelCollider::compression() gives it, from
  // the wheel info at hand.
  auto compression = [](const btWheelInfo& info, const WheelCollider* w) {
    if (!info.m_raycastInfo.m_isInContact || w->suspensionDistance <= 0) return 0.0f;
    return std::clamp(1.0f - static_cast<float>(info.m_raycastInfo.m_suspensionLength) / w->suspensionDistance, 0.0f,
                      1.0f);
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const btWheelInfo& a = v->getWheelInfo(i);
      const btWheelInfo& b = v->getWheelInfo(j);
      if (std::abs(a.m_chassisConnectionPointCS.z() - b.m_chassisConnectionPointCS.z()) > 0.1f) continue;
      if (a.m_chassisConnectionPointCS.x() * b.m_chassisConnectionPointCS.x() >= 0) continue;
      const WheelCollider* wa = wheels_[i].get();
      float ca = compression(a, wa);
      float cb = compression(b, wheels_[j].get());
      float f = (ca - cb) * wa->suspensionDistance * antiRoll;
      if (f == 0) continue;
      btRigidBody* body = v->getRigidBody();
      btVector3 up = body->getWorldTransform().getBasis().getColumn(1) * f;
      btVector3 com = body->getCenterOfMassPosition();
      if (a.m_raycastInfo.m_isInContact) body->applyForce(-up, a.m_raycastInfo.m_hardPointWS - com);
      if (b.m_raycastInfo.m_isInContact) body->applyForce(up, b.m_raycastInfo.m_hardPointWS - com);
    }
}

void VehicleController::DownForceStep(float) {
  if (AnyWheelGrounded()) rb_->AddForce(-transform()->up() * (speed * downForce));
}

bool VehicleController::AnyWheelGrounded() const {
  for (const Ref<WheelCollider>& r : wheels_)
    if (WheelCollider* w = r.get(); w && w->isGrounded()) return true;
  return false;
}
bool VehicleController::AllWheelsGrounded() const {
  if (wheels_.empty()) return false;
  for (const Ref<WheelCollider>& r : wheels_)
    if (WheelCollider* w = r.get(); !w || !w->isGrounded()) return false;
  return true;
}

// The rest orientation of wheel `info` in the chassis frame (columns: -right,
// up, forward for the x, y, z of the engine's coordinate system).
static btQuaternion WheelRestPose(const btWheelInfo& info) {
  const btVector3 up = -info.m_wheelDirectionCS;
  const btVector3& right = info.m_wheelAxleCS;
  btVector3 fwd = up.cross(right).normalize();
  btMatrix3x3 basis(-right.x(), up.x(), fwd.x(), -right.y(), up.y(), fwd.y(), -right.z(), up.z(), fwd.z());
  btQuaternion rest;
  basis.getRotation(rest);
  return rest;
}

// Where wheel `info` sits on a chassis at `chassis` (turned by `chassisQ`):
// Bullet's own updateWheelTransform, worked out in the chassis frame with
// quaternions: the rest pose, then the steering about up and the spin about
// the axle. It leaves the wheel's ground contact alone (Bullet's clears it,
// which the next step and anyone asking isGrounded still need) and costs a
// fraction of it.
static void WheelPose(const btWheelInfo& info, const btQuaternion& rest, const btTransform& chassis,
                      const btQuaternion& chassisQ, btVector3& p, btQuaternion& q) {
  const btVector3 up = -info.m_wheelDirectionCS;
  btQuaternion local = btQuaternion(up, info.m_steering) * btQuaternion(info.m_wheelAxleCS, -info.m_rotation) * rest;
  q = chassisQ * local;
  p = chassis * (info.m_chassisConnectionPointCS + info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength);
}

void VehicleController::LateUpdate() {
  Rigidbody* rb = rb_.get();
  if (!bt_ || !bt_->vehicle || !rb || physics_internal::BodyBuilds(rb) != bt_->builtFor) return;
  // Each wheel's handle is looked up once a frame.
  std::vector<WheelCollider*>& live = bt_->live;
  live.clear();
  for (const Ref<WheelCollider>& r : wheels_) {
    WheelCollider* w = r.get();
    if (!w) return;  // the next step rebuilds the vehicle without the lost wheel
    live.push_back(w);
  }
  // Each wheel goes where it sits on the car as the last step left it; the
  // car may be drawn between two steps, so that pose is carried onto the car
  // as drawn. Both poses are the same for every wheel.
  Vec3 sp, carP;
  Quat sq, inv, carQ;
  const bool between = physics_internal::SteppedPose(rb, sp, sq);
  if (between) {
    inv = glm::inverse(sq);
    carP = transform()->position();
    carQ = transform()->rotation();
  }
  btRaycastVehicle* v = bt_->vehicle.get();
  const btTransform& chassis = v->getRigidBody()->getCenterOfMassTransform();
  const btQuaternion chassisQ = chassis.getRotation();
  std::vector<btQuaternion>& rest = bt_->restPose;
  if (rest.size() != wheels_.size()) {
    rest.clear();
    for (int i = 0; i < static_cast<int>(wheels_.size()); ++i) rest.push_back(WheelRestPose(v->getWheelInfo(i)));
  }
  // The wheels' models usually share one parent (the car's body): its
  // inverse is taken once, not once per wheel. Posing a wheel moves only
  // that wheel and what hangs below it, never its parent.
  Transform* parent = nullptr;
  bool haveParent = false;
  Mat4 toParent(1);
  Quat parentInv(1, 0, 0, 0);
  for (int i = 0; i < static_cast<int>(live.size()); ++i) {
    Transform* model = live[i]->model.get();
    if (!model) continue;
    btVector3 wp;
    btQuaternion wq;
    WheelPose(v->m_wheelInfo[i], rest[i], chassis, chassisQ, wp, wq);
    Vec3 p = FromBt(wp);
    Quat q = glm::normalize(FromBt(wq));
    if (between) {
      p = carP + carQ * (inv * (p - sp));
      q = glm::normalize(carQ * (inv * q));
    }
    Transform* par = model->parent();
    if (!haveParent || par != parent) {
      parent = par;
      haveParent = true;
      if (par) {
        toParent = par->worldToLocalMatrix();
        parentInv = glm::inverse(par->rotation());
      }
    }
    Vec3 lp = par ? Vec3(toParent * Vec4(p, 1)) : p;
    Quat lq = glm::normalize(par ? parentInv * q : q);
    // A pose that is not finite goes the long way, which names it and keeps the last good one.
    if (math::IsFinite(lp) && math::IsFinite(lq)) model->RestoreLocalPose(lp, lq);
    else model->SetPositionAndRotation(p, q);
  }
}

// ------------------------------------------------------------------ wheels

SKY_REGISTER(WheelCollider) {
  t.Field("radius", &WheelCollider::radius);
  t.Field("suspensionDistance", &WheelCollider::suspensionDistance);
  t.Field("suspensionStiffness", &WheelCollider::suspensionStiffness);
  t.Field("dampingCompression", &WheelCollider::dampingCompression);
  t.Field("dampingRelaxation", &WheelCollider::dampingRelaxation);
  t.Field("frictionSlip", &WheelCollider::frictionSlip);
  t.Field("rollInfluence", &WheelCollider::rollInfluence);
  t.Field("maxSuspensionForce", &WheelCollider::maxSuspensionForce);
  t.Field("steer", &WheelCollider::steer);
  t.Field("motor", &WheelCollider::motor);
  t.Field("handbrake", &WheelCollider::handbrake);
  t.Field("model", &WheelCollider::model);
}

namespace {
const btWheelInfo* Info(const Ref<VehicleController>& c, int index) {
  VehicleController* vc = c.get();
  if (!vc || index < 0 || !vc->bullet() || !vc->bullet()->vehicle) return nullptr;
  if (index >= vc->bullet()->vehicle->getNumWheels()) return nullptr;
  return &vc->bullet()->vehicle->getWheelInfo(index);
}
}  // namespace

VehicleController* WheelCollider::controller() const { return controller_.get(); }

void WheelCollider::OnDestroy() {
  // Drop the car's vehicle now: its wheel list and Bullet's wheels are by
  // index, and the next step builds them again from the wheels left.
  if (VehicleController* c = controller_.get()) c->ReleaseVehicle();
}

bool WheelCollider::isGrounded() const {
  const btWheelInfo* i = Info(controller_, index_);
  return i && i->m_raycastInfo.m_isInContact;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  const btWheelInfo* i = Info(controller_, index_);
  if (!i || !i->m_raycastInfo.m_isInContact) return false;
  hit.point = FromBt(i->m_raycastInfo.m_contactPointWS);
  hit.normal = FromBt(i->m_raycastInfo.m_contactNormalWS);
  hit.force = i->m_wheelsSuspensionForce;
  hit.sidewaysSlip = 1.0f - std::clamp(static_cast<float>(i->m_skidInfo), 0.0f, 1.0f);
  hit.collider = nullptr;
  const auto& ground = controller_->bullet()->raycaster.ground;
  // A collider destroyed or switched off since the last step is no ground.
  if (index_ < static_cast<int>(ground.size()))
    if (Collider* c = ground[index_].collider.get(); c && c->isActiveAndEnabled()) hit.collider = c;
  return true;
}

float WheelCollider::rpm() const {
  const btWheelInfo* i = Info(controller_, index_);
  if (!i) return 0;
  float dt = Time::fixedDeltaTime();
  return -static_cast<float>(i->m_deltaRotation) / dt * 60.0f / (2 * math::kPi);
}

float WheelCollider::steerAngle() const {
  const btWheelInfo* i = Info(controller_, index_);
  return i ? static_cast<float>(i->m_steering) * math::kRad2Deg : 0.0f;
}

float WheelCollider::compression() const {
  const btWheelInfo* i = Info(controller_, index_);
  if (!i || !i->m_raycastInfo.m_isInContact || suspensionDistance <= 0) return 0;
  return std::clamp(1.0f - static_cast<float>(i->m_raycastInfo.m_suspensionLength) / suspensionDistance, 0.0f, 1.0f);
}

}  // namespace sky
