// The vehicles the player owns. Their one home is the store, one int per
// vehicle ("Car3" = 1: owned); the first vehicle is everyone's from the
// start and is never stored. The showroom, the every-fifth-level gift, the
// campaign and the closing figures all read and write ownership here, so one
// rule says what "owned" means: a hand-edited "Car3" = 2 is not owned, and the
// gift gives it like any vehicle not owned, instead of one path counting it
// and another not.
#pragma once

enum class VehiclePurchase {
  Bought,        // paid for and owned, in one store transaction
  AlreadyOwned,  // nothing paid: a vehicle is bought once
  ShortOfCoins,  // nothing paid: the balance is below the price
};

bool IsVehicleOwned(int index);

// How many of vehicles 0 .. `total` - 1 are owned.
int OwnedVehicleCount(int total);

// The first vehicle among 1 .. `total` - 1 not yet owned, or -1 when every
// one is.
int FirstUnownedVehicle(int total);

// Buys vehicle `index` at `price` coins (a negative price is free, never a
// payout): the coins and the vehicle are stored as one transaction through
// PayCoinsFor, so a kill or a full disk never leaves one without the other.
// `saved` says whether the purchase is on disk yet (see PayCoinsFor).
VehiclePurchase BuyVehicle(int index, int price, bool* saved = nullptr);

// Gives the first vehicle not yet owned (the reward for every fifth level
// played) and returns its index, or -1 when every vehicle is owned already.
int GiveNextVehicle(int total);
