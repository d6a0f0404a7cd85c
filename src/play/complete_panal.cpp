#include "play/complete_panal.h"

#include "menu/game_main_menu_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/text.h"
#include "state/coins.h"
#include "state/database_strings.h"

using sky::PrefsStore;

SKY_REGISTER(CompletePanal) {
  t.Field("levelScores", &CompletePanal::levelScores);
  t.Field("levelRewards", &CompletePanal::levelRewards);
  t.Field("score", &CompletePanal::score);
  t.Field("reward", &CompletePanal::reward);
  t.Field("total", &CompletePanal::total);
  t.Field("levelnum", &CompletePanal::levelnum);
}

void CompletePanal::OnEnable() {
  int n = GameMainMenuManager::levelNum;
  // The menu keeps a 0-based index while this panel reads a level number; a
  // number with no entry in either array (0, or past the end) pays and shows
  // nothing rather than reading outside them. The panel still freezes the game.
  size_t at = static_cast<size_t>(n - 1);
  if (n >= 1 && at < levelScores.size() && at < levelRewards.size()) {
    int s = levelScores[at];
    int r = levelRewards[at];
    if (score) score->text = std::to_string(s);
    if (reward) reward->text = std::to_string(r);
    if (total) total->text = std::to_string(s + r);
    if (levelnum) levelnum->text = std::to_string(n);
    PrefsStore::BeginBatch();  // coins and unlock together, or neither
    PayCoins(static_cast<long long>(s) + r);
    if (n <= 9 && PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 0) < n)
      PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, n);
    PrefsStore::EndBatch();
  } else {
    sky::log::Warn("CompletePanal: level number ", n, " has no score and reward (", levelScores.size(), " scores, ",
                   levelRewards.size(), " rewards); nothing is paid");
  }
  sky::AudioListener::SetVolume(0);
  sky::Time::SetTimeScale(0);
}
