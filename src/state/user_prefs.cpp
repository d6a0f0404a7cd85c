/*
 * Reads and writes the current level in the prefs store. The first read with nothing stored writes
 * 0, so the getter can change the store and later reads find the key.
 */
#include "state/user_prefs.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/store/prefs_store.h"

using sky::PrefsStore;

SKY_REGISTER(UserPrefs) {
  t.Method("Get_CurrentLevel", &UserPrefs::Get_CurrentLevel);
  t.Method("Set_CurrentLevel", &UserPrefs::Set_CurrentLevel);
}

int UserPrefs::Get_CurrentLevel() {
  if (PrefsStore::HasKey(currentLevelPropertyName)) return PrefsStore::GetInt(currentLevelPropertyName);
  sky::log::Info("There is no currentLevel in Prefs. Initializing one.");
  PrefsStore::SetInt(currentLevelPropertyName, 0);
  return 0;
}

void UserPrefs::Set_CurrentLevel(int val) { PrefsStore::SetInt(currentLevelPropertyName, val); }
