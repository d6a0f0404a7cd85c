// The coin balance. Every payment goes through here so that an absurd stored
// balance (edited by hand, or from a broken install) saturates at the int
// limits instead of wrapping round to a negative fortune.
#pragma once

#include <climits>

#include "platform/store/prefs_store.h"
#include "state/database_strings.h"

inline int AddCoinsSaturating(int balance, long long amount) {
  long long sum = static_cast<long long>(balance) + amount;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// One more level unlocked (or the next level selected): a stored count at the
// int limit stays there instead of wrapping round to a negative level.
inline int NextCountSaturating(int count) { return count < INT_MAX ? count + 1 : INT_MAX; }

// Adds `amount` to the stored "TotalCoins" and returns the new balance.
inline int PayCoins(long long amount) {
  int total = AddCoinsSaturating(sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), amount);
  sky::PrefsStore::SetInt(DatabaseStrings::TotalCoins, total);
  return total;
}
