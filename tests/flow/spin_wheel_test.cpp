// The prize wheel: the spin's easing, the prize under the pointer, one free
// spin a day and a prize paid once.
#include <gtest/gtest.h>

#include "flow/spin_wheel.h"
#include "platform/ui/text.h"
#include "platform/core/random.h"
#include "platform/store/prefs_store.h"
#include "state/database_strings.h"
#include "support/engine_fixture.h"

using sky::PrefsStore;

namespace {

// Samples the 5 s spin at 100 points 0.05 s apart, so the last sample falls on the end of the
// spin, and compares each step with the one before it.
TEST(SpinWheelEasing, SlowsSteadilyToAStopAtTheTotal) {
  float last = 0, lastStep = 1e9f;
  for (int i = 1; i <= 100; ++i) {
    float a = SpinWheel::EasedAngle(1800, 0.05f * static_cast<float>(i), 5);
    float step = a - last;
    EXPECT_GE(step, 0);
    // The slack of 0.001 absorbs float rounding, which shows when two angles near 1800 are
    // subtracted.
    EXPECT_LE(step, lastStep + 1e-3f);  // never speeds up
    last = a;
    lastStep = step;
  }
  EXPECT_FLOAT_EQ(last, 1800);
  // Past its duration the angle must hold. An unclamped parabola would turn back: at 9 s of 5 it
  // gives 1 - 0.8 * 0.8 = 0.36 of the way, 648 instead of 1800.
  EXPECT_FLOAT_EQ(SpinWheel::EasedAngle(1800, 9, 5), 1800);
  EXPECT_FLOAT_EQ(SpinWheel::EasedAngle(1800, 0, 5), 0);
  // Constant deceleration: half the time covers three quarters of the way.
  EXPECT_FLOAT_EQ(SpinWheel::EasedAngle(1800, 2.5f, 5), 1350);
}

// Part minutes round up, so the player never comes back too soon: 61 s reads as 2 min, and 3599 s
// becomes 60 min, written as 1 h 00 min.
TEST(SpinWheelWait, TheNextFreeSpinIsNamedInHoursAndMinutesNeverEarly) {
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{0, "Next free spin in less than a minute"},   {59, "Next free spin in less than a minute"},
               {60, "Next free spin in 1 min"},               {61, "Next free spin in 2 min"},
               {3599, "Next free spin in 1 h 00 min"},        {3600, "Next free spin in 1 h 00 min"},
               {5 * 3600 + 7 * 60, "Next free spin in 5 h 07 min"}, {86400, "Next free spin in 24 h 00 min"},
               {-5, "Next free spin in less than a minute"}};
  for (auto c : cases) EXPECT_EQ(SpinWheel::NextFreeSpinText(c.seconds), c.text) << c.seconds;
  int left = SpinWheel::SecondsToNextFreeSpin();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, 25 * 3600);  // a night with a clock change is 25 h at most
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
  // By the time this returns, an owed prize has been paid; the last test reads the balance right
  // after it.
  SpinWheel* Make() {
    auto* w = sky::GameObject::Create("SpinWheel")->AddComponent<SpinWheel>();
    Step();
    return w;
  }
};

TEST_F(SpinWheelTest, EachSpinLandsOnTheSectorItPaysAndOnlyOnceADay) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    sky::Random::InitState(seed);
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::TotalCoins, 5);
    engine->NewScene("Wheel");
    SpinWheel* w = Make();
    ASSERT_TRUE(SpinWheel::FreeSpinAvailable());
    w->Spin();
    ASSERT_TRUE(w->spinning());
    // The prize is fixed and stored when the spin starts, while the coins stay at 5 until the
    // wheel stops. That record is what lets an interrupted spin be paid later.
    int owed = PrefsStore::GetInt(SpinWheel::OwedKey);
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::DayKey), SpinWheel::Today());
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 5);
    w->Spin();  // a second press while it turns does nothing
    RunFor(5.1f);
    ASSERT_FALSE(w->spinning());
    EXPECT_EQ(w->prizes[static_cast<size_t>(w->SectorAt(w->angle()))], owed);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 5 + owed);
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::OwedKey), 0);
    // The same day: refused, and the wheel says when the next one comes.
    w->Spin();
    EXPECT_FALSE(w->spinning());
    // The label is attached after the refused press, so its text has to come from the wheel's own
    // update during the next 1.1 s.
    w->statusText = sky::GameObject::Create("Status")->AddComponent<sky::Text>();
    RunFor(1.1f);
    EXPECT_NE(w->statusText->text.find("Next free spin in"), std::string::npos) << w->statusText->text;
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 5 + owed);
  }
}

TEST_F(SpinWheelTest, AnOwedPrizeIsPaidOnOpeningOnceAndABalanceAtTheLimitSaturates) {
  // The state a player leaves by quitting in mid spin: today's spin is used and 250 coins are
  // still owed.
  PrefsStore::SetInts({{SpinWheel::DayKey, SpinWheel::Today()}, {SpinWheel::OwedKey, 250}});
  // Only 47 below the largest int, so adding 250 would overflow by 203; the balance stops at the
  // limit.
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 2147483600);
  Make();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 2147483647);
  EXPECT_EQ(PrefsStore::GetInt(SpinWheel::OwedKey), 0);
  engine->NewScene("Again");
  // With the balance back at 0, a second payment of the same prize would show.
  PrefsStore::SetInt(DatabaseStrings::TotalCoins, 0);
  SpinWheel* w = Make();
  EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 0);
  EXPECT_FALSE(SpinWheel::FreeSpinAvailable());
  w->Spin();
  EXPECT_FALSE(w->spinning());
}

}  // namespace
