// The prize wheel: the spin's easing, the prize under the pointer, one free
// spin a day and a prize paid once.
#include <gtest/gtest.h>

#include "flow/spin_wheel.h"
#include "platform/core/random.h"
#include "platform/store/prefs_store.h"
#include "state/database_strings.h"
#include "support/engine_fixture.h"

using sky::PrefsStore;

namespace {

// Checks the easing as a plain function of total angle, elapsed time and duration, then drives a
// real wheel in the engine and reads its effects from PrefsStore. Spin stores the day and the owed
// prize at once; the coins arrive when the wheel stops, or when the next wheel starts up if a debt
// is still stored.
TEST(SpinWheelEasing, SlowsSteadilyToAStopAtTheTotal) {
  float last = 0, lastStep = 1e9f;
  for (int i = 1; i <= 100; ++i) {
    // For a total of 1800 over 5 s, the first step is about 35.8 and the last about 0.18.
    float a = SpinWheel::EasedAngle(1800, 0.05f * static_cast<float>(i), 5);
    float step = a - last;
    EXPECT_GE(step, 0);
    EXPECT_LE(step, lastStep + 1e-3f);  // never speeds up
    last = a;
    lastStep = step;
  }
  EXPECT_FLOAT_EQ(last, 1800);
  EXPECT_FLOAT_EQ(SpinWheel::EasedAngle(1800, 9, 5), 1800);
  EXPECT_FLOAT_EQ(SpinWheel::EasedAngle(1800, 0, 5), 0);
  // Constant deceleration: half the time covers three quarters of the way.
  EXPECT_FLOAT_EQ(SpinWheel::EasedAngle(1800, 2.5f, 5), 1350);
}

class SpinWheelTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::DeleteAll();
  }
  void TearDown() override {
    PrefsStore::DeleteAll();
    EngineTest::TearDown();
  }
  SpinWheel* Make() {
    auto* w = sky::GameObject::Create("SpinWheel")->AddComponent<SpinWheel>();
    // One frame lets the component start, so an owed prize has been paid by the time Make returns.
    Step();
    return w;
  }
};

TEST_F(SpinWheelTest, EachSpinLandsOnTheSectorItPaysAndOnlyOnceADay) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    sky::Random::InitState(seed);
    // Clears the stored day too, or the second seed would find its free spin already used.
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::TotalCoins, 5);
    engine->NewScene("Wheel");
    SpinWheel* w = Make();
    ASSERT_TRUE(SpinWheel::FreeSpinAvailable());
    w->Spin();
    ASSERT_TRUE(w->spinning());
    // Read while the wheel turns, since paying resets the key to 0.
    int owed = PrefsStore::GetInt(SpinWheel::OwedKey);
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::DayKey), SpinWheel::Today());
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 5);
    w->Spin();  // a second press while it turns does nothing
    RunFor(5.1f);
    ASSERT_FALSE(w->spinning());
    EXPECT_EQ(w->prizes[static_cast<size_t>(w->SectorAt(w->angle()))], owed);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 5 + owed);
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::OwedKey), 0);
    // The same day: refused.
    w->Spin();
    EXPECT_FALSE(w->spinning());
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 5 + owed);
  }
}

TEST_F(SpinWheelTest, AnOwedPrizeIsPaidOnOpeningOnceAndABalanceAtTheLimitSaturates) {
  PrefsStore::SetInts({{SpinWheel::DayKey, SpinWheel::Today()}, {SpinWheel::OwedKey, 250}});
  // Only 47 below the int maximum, so adding 250 would pass it by 203 without the clamp.
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 2147483600);
  Make();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 2147483647);
  EXPECT_EQ(PrefsStore::GetInt(SpinWheel::OwedKey), 0);
  engine->NewScene("Again");
  // A balance still at the limit would hide a second payment; from 0 it would show.
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 0);
  SpinWheel* w = Make();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 0);
  EXPECT_FALSE(SpinWheel::FreeSpinAvailable());
  w->Spin();
  EXPECT_FALSE(w->spinning());
}

}  // namespace
