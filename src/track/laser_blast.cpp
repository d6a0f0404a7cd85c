#include "track/laser_blast.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/render/line_renderer.h"
#include "play/game_action_manager.h"
#include "track/track_touch.h"

SKY_REGISTER(LaserBlast) {
  t.Field("beamer", &LaserBlast::beamer);
  t.Field("explosion", &LaserBlast::explosion);
  t.Field("failpannal", &LaserBlast::failpannal);
  t.Method("failed", &LaserBlast::failed);
}

namespace {
constexpr float kFailDelay = 1.0f;  // scaled seconds from the blast to the failure
}

bool LaserBlast::BeamOn() const {
  if (!beamer) return false;
  auto* line = beamer->GetComponent<sky::LineRenderer>();
  return line && line->enabled() && beamer->activeInHierarchy();
}

void LaserBlast::OnTriggerEnter(sky::Collider* other) { Touch(other); }
void LaserBlast::OnTriggerStay(sky::Collider* other) { Touch(other); }

void LaserBlast::Touch(sky::Collider* other) {
  if (failPending_ || !track::IsPlayerByTag(other) || !BeamOn()) return;
  if (explosion) {
    explosion->transform()->SetPosition(other->transform()->position());
    explosion->SetActive(true);
  }
  Blast(other->gameObject());
  failPending_ = true;
  Invoke(&LaserBlast::failed, kFailDelay);
}

void LaserBlast::failed() {
  failPending_ = false;
  if (GameActionManager* gam = GameActionManager::instance.get()) {
    gam->k_StuntLevelFail();
    return;
  }
  if (failpannal) failpannal->SetActive(true);
}

void LaserBlast::Blast(sky::GameObject* victim) {
  auto* car = victim->GetComponent<sky::VehicleController>();
  if (!car) {
    victim->SetActive(false);
    return;
  }
  // A car is not switched off whole: its ray-cast wheels do not come back
  // sound from that, and the revive must bring it back. It vanishes (every
  // renderer off) and is held where it blew up; the revive undoes both.
  for (sky::MeshRenderer* r : victim->GetComponentsInChildren<sky::MeshRenderer>()) r->SetEnabled(false);
  car->SetEnabled(false);
  if (auto* rb = victim->GetComponent<sky::Rigidbody>()) {
    rb->SetVelocity(sky::Vec3(0.0f));
    rb->isKinematic = true;
  }
}
