// The coin balance. Every payment goes through here so that an absurd stored
// balance (edited by hand, or from a broken install) saturates at the int
// limits instead of wrapping round to a negative fortune.
#pragma once

#include <climits>
#include <string>
#include <utility>
#include <vector>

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

// A payment (negative: a price) and what it pays for ("Car3" = 1, a prize
// marked paid), stored as one transaction: a kill or a full disk never leaves
// the coins moved without the goods, or the goods without the coins. Returns
// the new balance; `saved` says whether it is on disk yet (if not, it stays in
// memory and is retried as one, like every unsaved set).
inline int PayCoinsFor(long long amount, std::vector<std::pair<std::string, int>> goods, bool* saved = nullptr) {
  int total = AddCoinsSaturating(sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), amount);
  goods.emplace(goods.begin(), DatabaseStrings::TotalCoins, total);
  bool ok = sky::PrefsStore::SetInts(goods);
  if (saved) *saved = ok;
  return total;
}
