/*
 * Holds no cached value, so views sharing a key see each other's writes.
 */
#include "state/current_level.h"

#include "platform/store/prefs_store.h"

StoredInt::operator int() const { return sky::PrefsStore::GetInt(key_, fallback_); }

StoredInt& StoredInt::operator=(int value) {
  sky::PrefsStore::SetInt(key_, value);
  return *this;
}
