/*
 * Checks the player's saved state and the small components around it: key names, defaults, coin
 * payments, vehicle purchases and gifts, and what survives a scene load. The tests for coins and
 * vehicles put raw values into PrefsStore, call the function under test, then read the store back,
 * so both the returned result and the saved one are covered. PrefsStore and GlobalScript are
 * static and shared by all tests. The fixture empties the store before each test, but a test that
 * changes GlobalScript has to reset it itself.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/store/prefs_store.h"
#include "state/coins.h"
#include "state/database_strings.h"
#include "state/global_script.h"
#include "state/notify_on_destroy.h"
#include "state/owned_vehicles.h"
#include "state/records.h"
#include "state/toolbox.h"
#include "state/user_prefs.h"
#include "support/engine_fixture.h"

namespace {

using sky::PrefsStore;

class StateTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::Close();  // an in-memory store, fresh for each test
    PrefsStore::DeleteAll();
  }
};

// The odd spellings are deliberate expectations: these strings are the keys of saved data, so
// correcting one would make values stored under the old key unreachable.
TEST_F(StateTest, FreshInstallDefaultsAndTheKeysAsTheyAreSpelt) {
  EXPECT_EQ(DatabaseStrings::QualityIndex, "qualityIndx");
  EXPECT_EQ(DatabaseStrings::EnviornmnetSelection, "EnviornmnetSelection");
  EXPECT_EQ(DatabaseStrings::GameIsRunnig, "GameIsRunnig");
  EXPECT_EQ(DatabaseStrings::ModeCarrerUnlockState, "unlockstatus");
  EXPECT_EQ(DatabaseStrings::CarKey(12), "Car12");
  EXPECT_EQ(DatabaseStrings::UnlockKeyForMode(1), "unlockstatus_stunt");
  EXPECT_EQ(DatabaseStrings::UnlockKeyForMode(5), "unlockstatus_megaramp");
  // Readers pass these defaults for absent keys.
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 0);
  // The second argument comes back only because the key is absent; without it the answer would be
  // 0, as for the coins above.
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeStuntUnlockState, 1), 1);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::QualityIndex, 2), 2);
  EXPECT_FLOAT_EQ(PrefsStore::GetFloat(DatabaseStrings::SoundVolume, 0.5f), 0.5f);
  EXPECT_FALSE(PrefsStore::HasKey(DatabaseStrings::PlayerName));
}

TEST_F(StateTest, UserPrefsCreatesTheCurrentLevelSlotOnFirstRead) {
  sky::GameObject* g = sky::GameObject::Create("prefs");
  auto* u = g->AddComponent<UserPrefs>();
  // Must exist before the first read, which is the one that logs.
  sky::log::Capture cap;
  EXPECT_EQ(u->Get_CurrentLevel(), 0);
  EXPECT_TRUE(cap.Contains("There is no currentLevel in Prefs. Initializing one."));
  // The key is spelt out here, so a changed name inside UserPrefs would show.
  EXPECT_TRUE(PrefsStore::HasKey("currentLevel"));
  u->Set_CurrentLevel(4);
  // Without this the message from the first read would still be found below.
  cap.Clear();
  EXPECT_EQ(u->Get_CurrentLevel(), 4);
  EXPECT_FALSE(cap.Contains("Initializing"));
}

TEST_F(StateTest, ToolboxSurvivesSceneLoadsAndGlobalsToo) {
  sky::GameObject* g = sky::GameObject::Create("Toolbox");
  // The test does not mark this object to be kept, so the component has to arrange that itself.
  g->AddComponent<Toolbox>();
  sky::GameObject* checkpoint = sky::GameObject::Create("cp");
  // Kept across the load so that the global reference still has a live object behind it.
  sky::DontDestroyOnLoad(checkpoint);
  GlobalScript::CheckPointTrigger = true;
  GlobalScript::LastCheckPointPos = checkpoint->transform();
  engine->NewScene("Next");
  Step();
  EXPECT_NE(sky::GameObject::Find("Toolbox"), nullptr);
  EXPECT_TRUE(GlobalScript::CheckPointTrigger);
  EXPECT_TRUE(GlobalScript::LastCheckPointPos);
  // Globals outlive the test, and the checkpoint belongs to an engine that TearDown destroys.
  GlobalScript::CheckPointTrigger = false;
  GlobalScript::LastCheckPointPos.reset();
}

TEST_F(StateTest, NotifyOnDestroyRaisesOnceAndOnlyWithSubscribers) {
  sky::GameObject* quiet = sky::GameObject::Create("quiet");
  quiet->AddComponent<NotifyOnDestroy>();
  sky::GameObject::Destroy(quiet);
  Step();  // nothing to call, nothing breaks

  sky::GameObject* g = sky::GameObject::Create("car");
  auto* n = g->AddComponent<NotifyOnDestroy>();
  n->AssetReference = sky::AssetReference("vehicles/Car1.json");
  // The dropped subscriber adds 100 and the kept one adds 1, so the total tells failures apart:
  // 101 means Unsubscribe had no effect, 2 means the event was raised twice.
  int calls = 0;
  std::string seen;
  int dropped = n->Subscribe([&](const sky::AssetReference&, NotifyOnDestroy*) { calls += 100; });
  n->Subscribe([&](const sky::AssetReference& r, NotifyOnDestroy* who) {
    ++calls;
    seen = r.path();
    EXPECT_EQ(who, n);
  });
  n->Unsubscribe(dropped);
  sky::GameObject::Destroy(g);
  // Runs a frame so that a pending destroy is carried out before the results are read.
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "vehicles/Car1.json");
}

// Nothing is assigned between creating the records and reading them, so the numbers are the types'
// own starting values.
TEST_F(StateTest, RecordsStartWithTheirDesignDefaults) {
  sky::GameObject* g = sky::GameObject::Create("level");
  auto* info = g->AddComponent<LevelInfo>();
  EXPECT_EQ(info->Laps, 1);
  EXPECT_EQ(info->raceType, RaceType::Circuit);
  EXPECT_EQ(info->levelReward, 1500);
  EXPECT_FLOAT_EQ(info->levelEstimateTime, 50);
  EXPECT_EQ(info->perBoostReward, 100);
  EXPECT_EQ(info->opponents, 3);
  VehicleSelection_Vehicle v;
  EXPECT_EQ(v.name, "");
  EXPECT_EQ(v.cost, 100);
  EXPECT_FLOAT_EQ(v.speed * v.accel * v.brake, 1.0f);
  CarSpeccificationValues values;
  EXPECT_EQ(values.speed + values.handling + values.brake + values.grip, 0.0f);
}

}  // namespace

namespace {
TEST_F(StateTest, CoinPaymentsSaturateInsteadOfWrapping) {
  // The third row would reach 2147485137, which is 1490 above INT_MAX and would wrap to a negative
  // balance; it stops at INT_MAX instead. The fourth would fall 95 below INT_MIN and stops there.
  struct Case {
    int stored;
    long long pay;
    int expected;
  } cases[] = {
      {0, 1500, 1500},
      {100, 300, 400},
      {INT_MAX - 10, 1500, INT_MAX},  // a hand-edited fortune stays a fortune
      {INT_MIN + 5, -100, INT_MIN},
  };
  for (const Case& c : cases) {
    PrefsStore::SetInt(DatabaseStrings::TotalCoins, c.stored);
    // PayCoins returns the new balance, which must equal what it stored.
    EXPECT_EQ(PayCoins(c.pay), c.expected) << c.stored << " + " << c.pay;
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), c.expected);
  }
}

// Buying: the coins and the car move together or not at all; a car is paid
// for once, and a price below zero is no payout.
TEST_F(StateTest, AVehicleIsBoughtOnceWithItsPriceAndNeverOnCredit) {
  struct Case {
    int coins, index, price;
    VehiclePurchase result;
    int coinsAfter;
    bool ownedAfter;
  } cases[] = {
      {500, 2, 500, VehiclePurchase::Bought, 0, true},
      {499, 2, 500, VehiclePurchase::ShortOfCoins, 499, false},
      {900, 0, 300, VehiclePurchase::AlreadyOwned, 900, true},  // the first car is everyone's
      {100, 4, -50, VehiclePurchase::Bought, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "car " << c.index << " at " << c.price << " with " << c.coins);
    // Needed for each case: the first one buys car 2, and the second would otherwise find it
    // already owned instead of too dear.
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::TotalCoins, c.coins);
    // Starts false, so BuyVehicle has to set it, and it must report true for refused purchases
    // too.
    bool saved = false;
    EXPECT_EQ(BuyVehicle(c.index, c.price, &saved), c.result);
    EXPECT_TRUE(saved);
    // With the price of -50 the balance stays at 100 and does not grow to 150.
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), c.coinsAfter);
    EXPECT_EQ(IsVehicleOwned(c.index), c.ownedAfter);
  }
  // A second tap on Buy takes nothing more.
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 1000);
  EXPECT_EQ(BuyVehicle(3, 400), VehiclePurchase::Bought);
  // 600 coins are left and would cover the price again, so ownership, not the balance, is what
  // refuses it. A second charge would leave 200.
  EXPECT_EQ(BuyVehicle(3, 400), VehiclePurchase::AlreadyOwned);
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 600);
}

// The gift, the count and the showroom agree on what is owned, a
// hand-edited value included: "Car2" = 7 is not owned, so it is given.
TEST_F(StateTest, TheGiftGoesToTheFirstVehicleNotOwnedUntilAllAre) {
  PrefsStore::SetInt(DatabaseStrings::CarKey(1), 1);
  PrefsStore::SetInt(DatabaseStrings::CarKey(2), 7);
  // Of cars 0 to 3, car 0 counts without a key and car 1 is stored as 1; car 2 holds 7 and car 3
  // has no key, so neither counts.
  EXPECT_EQ(OwnedVehicleCount(4), 2);
  EXPECT_FALSE(IsVehicleOwned(-1));
  // Each gift is stored before the next call looks: the first fills car 2, overruling the 7, the
  // second car 3, and then -1 says that nothing is left to give.
  EXPECT_EQ(GiveNextVehicle(4), 2);
  EXPECT_EQ(GiveNextVehicle(4), 3);
  EXPECT_EQ(OwnedVehicleCount(4), 4);
  EXPECT_EQ(GiveNextVehicle(4), -1);
  EXPECT_EQ(FirstUnownedVehicle(4), -1);
  EXPECT_FALSE(PrefsStore::HasKey(DatabaseStrings::CarKey(0)));  // never stored, always owned
}
}  // namespace
