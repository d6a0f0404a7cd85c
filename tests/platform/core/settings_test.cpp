/*
 * Checks quality, screen, application, system and random settings through their static functions.
 * That state outlives a test, so several tests finish by setting a value again for whatever runs
 * next. Refused input is judged by the value that remains and, where a warning is due, by the
 * lines a log::Capture collects while it is alive.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"

namespace sky {
namespace {

TEST(SettingsTest, QualityLevelsAndTheirFigures) {
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"LOW", "MEDIUM", "HIGH"}));
  // A level out of range lands on the nearest end: 9 becomes 2 and -3 becomes 0. Shadows come on
  // only at level 2, HIGH.
  struct Case {
    int set, level;
    bool shadows;
  } cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {9, 2, true}, {-3, 0, false}};
  for (const Case& c : cases) {
    QualitySettings::SetQualityLevel(c.set);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level) << c.set;
    EXPECT_EQ(QualitySettings::CurrentLevel().shadows, c.shadows) << c.set;
  }
  EXPECT_LT(QualitySettings::CurrentLevel().viewDistance, 2000.0f);
  QualitySettings::SetAntiAliasing(3);
  EXPECT_EQ(QualitySettings::antiAliasing(), 2);  // snapped to a real sample count
  QualitySettings::SetVSyncCount(0);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  QualitySettings::SetQualityLevel(2);
}

TEST(SettingsTest, ScreenResolutionRefusesAbsurdSizes) {
  Screen::SetResolution(1024, 576, false);
  EXPECT_EQ(Screen::width(), 1024);
  log::Capture cap;
  Screen::SetResolution(0, 500, true);  // ignored with a warning
  EXPECT_EQ(Screen::width(), 1024);
  EXPECT_TRUE(cap.Contains("SetResolution"));
  Screen::SetResolution(100000, 100000, false);  // a bad stored value cannot ask for a huge buffer
  EXPECT_LE(Screen::width(), 8192);
  Screen::SetResolution(1280, 720, false);
  Screen::SetSleepTimeout(Screen::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), -1);
}

TEST(SettingsTest, OpenUrlTakesOnlyWebAddressesAndNeverAShell) {
  Application::SetHeadless(true);
  // Counted as a difference, because the list is static and may hold earlier entries.
  size_t before = Application::openedURLs().size();
  Application::OpenURL("https://example.org/privacy");
  log::Capture cap;
  Application::OpenURL("file:///etc/passwd");
  Application::OpenURL("; rm -rf ~");
  EXPECT_EQ(Application::openedURLs().size(), before + 1);
  EXPECT_EQ(Application::openedURLs().back(), "https://example.org/privacy");
  EXPECT_TRUE(cap.Contains("not a web address"));
}

TEST(SettingsTest, FrameRateQuitAndLowMemoryNotice) {
  Application::SetTargetFrameRate(600);
  EXPECT_EQ(Application::targetFrameRate(), 600);
  int notices = 0;
  Application::AddLowMemoryListener([&] { ++notices; });
  Application::RaiseLowMemory();
  EXPECT_EQ(notices, 1);
  // The listener holds a reference to the local counter, so it has to go before the test returns.
  Application::ClearListeners();
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  // The quit request is static too and would otherwise still stand in later tests.
  Application::ResetQuit();
  SystemInfo::Override(2048, 512, 4, 1800);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 2048);
  EXPECT_EQ(SystemInfo::processorCount(), 4);
  SystemInfo::Override(0, 0, 0, 0);
  EXPECT_GT(SystemInfo::systemMemorySize(), 0);  // read from the machine again
}

TEST(RandomTest, SeededRunsRepeatAndRangesHoldTheirBounds) {
  Random::InitState(42);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 3));
  Random::InitState(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), a[static_cast<size_t>(i)]);
  bool seen[3] = {};
  for (int v : a) {
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // the upper bound never comes out
    seen[v] = true;
  }
  // Fifty draws miss one of three values about 5 times in a billion, and the fixed seed makes the
  // outcome repeat.
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  // An empty range gives its lower bound, although the upper bound is otherwise excluded.
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    // The float overload may return its upper bound, unlike the integer one.
    float f = Random::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
}

}  // namespace
}  // namespace sky
