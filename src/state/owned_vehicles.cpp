/*
 * Counts, sells and gives vehicles by asking IsVehicleOwned afresh each time, so no list is kept
 * that could drift from the store.
 */
#include "state/owned_vehicles.h"

#include <algorithm>

#include "platform/store/prefs_store.h"
#include "state/coins.h"
#include "state/database_strings.h"

bool IsVehicleOwned(int index) {
  return index == 0 || (index > 0 && sky::PrefsStore::GetInt(DatabaseStrings::CarKey(index), 0) == 1);
}

int OwnedVehicleCount(int total) {
  int n = 0;
  for (int i = 0; i < total; ++i) n += IsVehicleOwned(i) ? 1 : 0;
  return n;
}

int FirstUnownedVehicle(int total) {
  // Starts at 1 because vehicle 0 is owned by everyone.
  for (int i = 1; i < total; ++i)
    if (!IsVehicleOwned(i)) return i;
  return -1;
}

VehiclePurchase BuyVehicle(int index, int price, bool* saved) {
  // The early returns change nothing, so nothing is left unsaved; a sale overwrites this through
  // PayCoinsFor.
  if (saved) *saved = true;
  if (IsVehicleOwned(index)) return VehiclePurchase::AlreadyOwned;
  price = std::max(price, 0);
  if (sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0) < price) return VehiclePurchase::ShortOfCoins;
  PayCoinsFor(-static_cast<long long>(price), {{DatabaseStrings::CarKey(index), 1}}, saved);
  return VehiclePurchase::Bought;
}

int GiveNextVehicle(int total) {
  int gift = FirstUnownedVehicle(total);
  if (gift > 0) sky::PrefsStore::SetInt(DatabaseStrings::CarKey(gift), 1);
  return gift;
}
