#include "play/watchvideo.h"

#include "play/replay_session.h"

#include "play/game_action_manager.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"

SKY_REGISTER(watchvideo) {
  t.Field("posToRestart", &watchvideo::posToRestart);
  t.Field("failPanal", &watchvideo::failPanal);
  t.Method("watchedViedo", &watchvideo::watchedViedo);
  t.Method("ResumeInGame", &watchvideo::ResumeInGame);
  t.Method("resumeBike", &watchvideo::resumeBike);
  t.Method("reumeBikeInGame", &watchvideo::reumeBikeInGame);
}

void watchvideo::OnTriggerEnter(sky::Collider* other) {
  if (!other || other->tag() != "watchVideo") return;
  sky::log::Debug("triggerd");
  if (!posToRestart) return;
  sky::Transform* marker = posToRestart->transform();
  marker->SetPosition(transform()->position());
  marker->SetEulerAngles(transform()->eulerAngles());
}

void watchvideo::MoveToRevivePoint() {
  // A car blown up by a laser is hidden and held: the revive shows it again
  // and gives it back its controls.
  for (sky::MeshRenderer* r : gameObject()->GetComponentsInChildren<sky::MeshRenderer>(true)) r->SetEnabled(true);
  if (auto* vc = GetComponent<sky::VehicleController>()) vc->SetEnabled(true);
  if (auto* rb = GetComponent<sky::Rigidbody>()) rb->isKinematic = true;
  if (!posToRestart) return;  // no marker: the car stays where it failed
  sky::Transform* marker = posToRestart->transform();
  transform()->SetPosition(marker->position());
  transform()->SetEulerAngles(marker->eulerAngles());
}

void watchvideo::watchedViedo() {
  if (!ReplaySession::Event(replay::EventKind::Revive)) return;
  if (posToRestart) {
    sky::Vec3 p = posToRestart->transform()->position();
    sky::log::Debug("watching ", p.x, ", ", p.y, ", ", p.z);
  }
  // A moment of slow motion so the car settles on the revive point.
  sky::Time::SetTimeScale(0.1f);
  MoveToRevivePoint();
  Invoke(&watchvideo::resumeBike, 0.01f);
}

void watchvideo::ResumeInGame() {
  MoveToRevivePoint();
  Invoke(&watchvideo::resumeBike, 0.3f);
}

void watchvideo::resumeBike() {
  sky::Time::SetTimeScale(1);
  sky::AudioListener::SetVolume(0.6f);
  if (auto* rb = GetComponent<sky::Rigidbody>()) rb->isKinematic = false;
  // A car comes from its own file and cannot name the scene's fail panel;
  // with none set it closes the one the level flow opened.
  sky::GameObject* panel = failPanal.get();
  if (!panel)
    if (GameActionManager* gam = GameActionManager::instance.get()) panel = gam->failPanal.get();
  if (panel) panel->SetActive(false);
}

void watchvideo::reumeBikeInGame() {
  if (auto* rb = GetComponent<sky::Rigidbody>()) rb->isKinematic = false;
}
