/*
 * Adds up frame time while the HUD is active and, once the sum reaches the delay, makes one call
 * on the game manager to open the named panel.
 */
#include "dev/panel_showcase.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "play/game_action_manager.h"

SKY_REGISTER(PanelShowcase) { t.Field("delay", &PanelShowcase::delay); }

void PanelShowcase::Update() {
  if (done_ || openPanel.empty()) return;
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* hud = gam ? gam->Ui_Canves.get() : nullptr;
  if (!hud || !hud->activeInHierarchy()) return;
  held_ += sky::Time::deltaTime();
  if (held_ < delay) return;
  // Set whichever name matches, so nothing is tried twice.
  done_ = true;
  if (openPanel == "pause") gam->Pause();
  else if (openPanel == "fail") gam->k_StuntLevelFail();
  else if (openPanel == "win") gam->LevelCompleted();
}
