#include "track/laser_blast.h"

#include "platform/physics/collider.h"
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
  other->gameObject()->SetActive(false);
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
