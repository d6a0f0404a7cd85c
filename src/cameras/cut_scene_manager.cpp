/*
 * Polls the timeline each frame and hands over as soon as it is not playing, with
 * on_complete_timeline as the latch. A missing director counts as finished.
 */
#include "cameras/cut_scene_manager.h"

#include "platform/core/codecs.h"
#include "platform/tween/playable_director.h"
#include "play/hud_listner_controller.h"
#include "state/toolbox.h"

SKY_REGISTER(CutSceneManager) {
  t.Field("playabledirector", &CutSceneManager::playabledirector);
  t.Field("on_complete_timeline", &CutSceneManager::on_complete_timeline);
}

void CutSceneManager::Update() {
  if (on_complete_timeline || (playabledirector && playabledirector->isPlaying())) return;
  // Set before the lookups, so the handover is not retried when no HUD is found.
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
