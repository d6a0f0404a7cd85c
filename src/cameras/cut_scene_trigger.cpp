/*
 * Activates the cut-scene object once, when the collider's controller passes the player test.
 */
#include "cameras/cut_scene_trigger.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "track/track_touch.h"

SKY_REGISTER(CutSceneTrigger) {
  t.Field("cutScene", &CutSceneTrigger::cutScene);
  t.Field("played", &CutSceneTrigger::played);
}

void CutSceneTrigger::OnTriggerEnter(sky::Collider* other) {
  if (played || !cutScene) return;
  if (!track::IsPlayerController(track::ControllerAbove(other, false))) return;
  // Set after the player check, so other colliders do not spend it.
  played = true;
  cutScene->SetActive(true);
}
