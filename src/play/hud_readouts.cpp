/*
 * Turns the stored level, the player vehicle's speed and the coin total into text. Start takes the
 * stored balance and writes the level; Update then adds the level's pickups to that balance on
 * each frame. The remembered values begin at -1, so the first pass writes even a zero.
 */
#include "play/hud_readouts.h"

#include <cmath>
#include <cstdio>

#include "platform/core/codecs.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"

SKY_REGISTER(HudReadouts) {
  t.Field("speedText", &HudReadouts::speedText);
  t.Field("coinsText", &HudReadouts::coinsText);
  t.Field("levelText", &HudReadouts::levelText);
}

void HudReadouts::Start() {
  // The balance is read once: during a level only the level's own pickups move it.
  storedCoins_ = sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0);
  if (sky::Text* t = levelText.get()) {
    int level = std::max(0, sky::PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0)) + 1;
    if (level != shownLevel_) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "LEVEL %02d", level);
      t->SetText(buf);
      shownLevel_ = level;
    }
  }
}

void HudReadouts::Update() {
  if (sky::Text* t = speedText.get()) {
    // With no scene manager or no active vehicle the read-out is 0. The sign is dropped, so
    // reversing at -12.6 shows 13.
    int speed = 0;
    sky::VehicleSceneManager* vsm = sky::VehicleSceneManager::instance.get();
    if (sky::VehicleController* v = vsm ? vsm->activePlayerVehicle.get() : nullptr)
      speed = std::isfinite(v->speed) ? static_cast<int>(std::lround(std::fabs(v->speed))) : 0;
    if (speed != shownSpeed_) {
      t->SetText(std::to_string(speed));
      shownSpeed_ = speed;
    }
  }
  if (sky::Text* t = coinsText.get()) {
    GameActionManager* gam = GameActionManager::instance.get();
    // Summed in 64 bits before the clamp: a stored 2147483647 plus 50 picked up stays at
    // 2147483647 instead of wrapping.
    long long coins = static_cast<long long>(storedCoins_) + (gam ? gam->gameCoins : 0);
    int shown = static_cast<int>(std::clamp<long long>(coins, 0, 2147483647));
    if (shown != shownCoins_) {
      t->SetText(std::to_string(shown));
      shownCoins_ = shown;
    }
  }
}
