// The device score, the graphics level, the machine's figures as the kernel
// gives them, the low-memory watch and the frame-rate resolution steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/settings.h"
#include "flow/gpu_level_checker.h"
#include "flow/quality_settings_adjuster.h"
#include "platform/app/low_memory_watch.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "state/database_strings.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;
using Level = GPULevelChecker::GraphicLevelGPUBased;
using sky::PrefsStore;

namespace {

struct ScoreCase {
  int memory, graphics, processors, frequency;
  float score;
  Level level;
};

TEST(GPULevelChecker, ScoreAndLevelFromTheFourFigures) {
  const ScoreCase cases[] = {
      {4096, 1024, 8, 2000, 39.6f, Level::Standered},
      {8192, 2048, 8, 2800, 72.48f, Level::High},
      {2048, 512, 4, 1500, 22.58f, Level::Low},
      {9900, 0, 0, 0, 55.0f, Level::High},  // sums on the thresholds
      {9899, 0, 0, 0, 54.99f, Level::Standered},
      {6300, 0, 0, 0, 35.0f, Level::Standered},
      {6299, 0, 0, 0, 34.99f, Level::Low},
      {0, -5, 0, 0, -0.03f, Level::Low},  // a device that reports nothing useful
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.memory);
    float s = GPULevelChecker::Score(c.memory, c.graphics, c.processors, c.frequency, 4500);
    EXPECT_NEAR(s, c.score, 0.01f);
    EXPECT_EQ(GPULevelChecker::LevelFor(s, 55, 35), c.level);
  }
  // A divisor of 0 would score every device infinite (or NaN): the shipped one is used.
  EXPECT_NEAR(GPULevelChecker::Score(4096, 1024, 8, 2000, 0), 39.6f, 0.01f);
  EXPECT_NEAR(GPULevelChecker::Score(4096, 1024, 8, 2000, -1), 39.6f, 0.01f);
}

class CheckerTest : public sky::test::EngineTest {
 protected:
  void TearDown() override {
    sky::SystemInfo::Override(0, 0, 0, 0);
    sky::SystemInfo::SetGraphicsDeviceName("");
    sky::QualitySettings::SetDeviceQualityLevel(2);
    sky::Application::ClearListeners();
    sky::Application::ResetQuit();
    GPULevelChecker::graphicLevelGPUBased = Level::High;
    sky::QualitySettings::SetQualityLevel(2);
    EngineTest::TearDown();
  }
  GPULevelChecker* Make() {
    auto* c = sky::GameObject::Create("Checker")->AddComponent<GPULevelChecker>();
    Step();
    return c;
  }
};

TEST_F(CheckerTest, FirstStartPicksTheLevelAndQualityOnceAndKeepsItAcrossScenes) {
  sky::SystemInfo::Override(2048, 512, 4, 1500);
  GPULevelChecker* c = Make();
  EXPECT_EQ(GPULevelChecker::graphicLevelGPUBased, Level::Low);
  EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 0);
  EXPECT_FALSE(GPULevelChecker::IsTopLevel());
  // A second checker (the splash loaded again) goes; the first stays.
  engine->NewScene("Again");
  Make();
  Step();
  EXPECT_EQ(GPULevelChecker::Instance.get(), c);
  EXPECT_EQ(c->gameObject()->scene(), sky::SceneManager::DontDestroyOnLoadScene());
}

TEST(GPULevelChecker, SoftwareRasterisersAreKnownByTheirRendererName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"Gallium 0.4 on softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"SVGA3D; build: RELEASE; LLVMPIPE", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},  // LLVM alone is not llvmpipe
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GPULevelChecker::IsSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

// Many fast cores and plenty of memory score HIGH, but a renderer that draws
// on those cores is the low end; a new player's quality follows the check
// until they pick one.
TEST_F(CheckerTest, ASoftwareRasteriserGetsLowWhateverTheFiguresAndANewPlayerStartsThere) {
  PrefsStore::DeleteAll();
  for (auto [renderer, level] : {std::pair{"Mesa Intel(R) Iris(R) Xe Graphics", Level::High},
                                 std::pair{"llvmpipe (LLVM 15.0.6, 256 bits)", Level::Low}}) {
    SCOPED_TRACE(renderer);
    GPULevelChecker::Instance = nullptr;
    sky::SystemInfo::Override(16384, 2048, 16, 4500);  // scores 126 %
    sky::SystemInfo::SetGraphicsDeviceName(renderer);
    Make();
    EXPECT_EQ(GPULevelChecker::graphicLevelGPUBased, level);
    EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 2 - static_cast<int>(level));
    // The menu's settings, with no stored choice, keep the device's quality.
    sky::QualitySettings::SetQualityLevel(1);
    auto* settings = sky::GameObject::Create("Settings")->AddComponent<Settings>();
    settings->initOnEnable = false;
    settings->Init();
    EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 2 - static_cast<int>(level));
    EXPECT_EQ(settings->QualityIndex, 2 - static_cast<int>(level));
  }
  // A stored choice still wins.
  PrefsStore::SetInt(DatabaseStrings::QualityIndex, 2);
  auto* settings = sky::GameObject::Create("Settings")->AddComponent<Settings>();
  settings->initOnEnable = false;
  settings->Init();
  EXPECT_EQ(sky::QualitySettings::GetQualityLevel(), 2);
  PrefsStore::DeleteAll();
}

TEST_F(CheckerTest, ThisMachineScoresFromItsRealFigures) {
  Make();
  int m = sky::SystemInfo::systemMemorySize(), g = sky::SystemInfo::graphicsMemorySize();
  int p = sky::SystemInfo::processorCount(), f = sky::SystemInfo::processorFrequency();
  EXPECT_GT(m, 0);
  EXPECT_GT(p, 0);
  EXPECT_GT(f, 0);
  EXPECT_EQ(GPULevelChecker::graphicLevelGPUBased,
            GPULevelChecker::LevelFor(GPULevelChecker::Score(m, g, p, f, 4500), 55, 35));
}

TEST_F(CheckerTest, LowMemoryQuits) {
  Make();
  EXPECT_FALSE(sky::Application::quitRequested());
  sky::Application::RaiseLowMemory();
  EXPECT_TRUE(sky::Application::quitRequested());
  // The player is told why, and that what they won is kept.
  EXPECT_NE(sky::Application::quitReason().find("running out of memory"), std::string::npos);
  EXPECT_NE(sky::Application::quitReason().find("progress is saved"), std::string::npos);
  sky::Application::ResetQuit();
}

// A folder standing in for / with the kernel files the figures come from.
struct FakeRoot {
  fs::path dir = fs::temp_directory_path() / ("skyramp-proc-" + std::to_string(::getpid()));
  FakeRoot() { fs::remove_all(dir); }
  ~FakeRoot() { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  std::string root() const { return dir.string(); }
};

TEST(SystemFigures, ReadFromTheKernelFilesWithFallbacks) {
  FakeRoot r;
  EXPECT_EQ(sky::SystemInfo::ReadMemoryTotalMb(r.root()), 0);
  EXPECT_EQ(sky::SystemInfo::ReadMemoryAvailableMb(r.root()), -1);
  EXPECT_EQ(sky::SystemInfo::ReadMaxFrequencyMhz(r.root()), 0);
  EXPECT_EQ(sky::SystemInfo::ReadMemoryPressure(r.root()), -1);
  r.Write("proc/meminfo", "MemTotal:        8388608 kB\nMemFree:  1000 kB\nMemAvailable:    2097152 kB\n");
  // Without cpufreq, the fastest core of /proc/cpuinfo (an idle one reports less).
  r.Write("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1200.000\n\nprocessor\t: 1\ncpu MHz\t\t: 3400.500\n");
  r.Write("proc/pressure/memory", "some avg10=12.50 avg60=3.00 avg300=1.00 total=5\nfull avg10=1.00 avg60=0 avg300=0 total=1\n");
  EXPECT_EQ(sky::SystemInfo::ReadMemoryTotalMb(r.root()), 8192);
  EXPECT_EQ(sky::SystemInfo::ReadMemoryAvailableMb(r.root()), 2048);
  EXPECT_EQ(sky::SystemInfo::ReadMaxFrequencyMhz(r.root()), 3400);
  EXPECT_FLOAT_EQ(sky::SystemInfo::ReadMemoryPressure(r.root()), 12.5f);
  // cpufreq's rated maximum wins over the current clock.
  r.Write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "2800000\n");
  r.Write("sys/devices/system/cpu/cpu1/cpufreq/cpuinfo_max_freq", "4200000\n");
  r.Write("sys/devices/system/cpu/cpufreq/policy0", "not a core\n");
  EXPECT_EQ(sky::SystemInfo::ReadMaxFrequencyMhz(r.root()), 4200);
}

TEST(LowMemoryWatch, RaisesTheNoticeOncePerShortageAboutOnceASecond) {
  FakeRoot r;
  int notices = 0;
  sky::Application::AddLowMemoryListener([&] { ++notices; });
  r.Write("proc/meminfo", "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n");
  sky::app::LowMemoryWatch w(r.root());
  w.Tick(0.5);
  r.Write("proc/meminfo", "MemTotal: 8388608 kB\nMemAvailable: 51200 kB\n");  // 50 MB of 8 GB
  w.Tick(0.4);
  EXPECT_EQ(notices, 0);  // not polled yet
  w.Tick(0.2);
  EXPECT_EQ(notices, 1);
  w.Tick(1.0);
  w.Tick(1.0);
  EXPECT_EQ(notices, 1);  // still short: no flood
  r.Write("proc/meminfo", "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n");
  w.Tick(1.0);
  r.Write("proc/pressure/memory", "some avg10=55.00 avg60=20 avg300=5 total=9\n");  // stalled
  w.Tick(1.0);
  EXPECT_EQ(notices, 2);
  sky::Application::ClearListeners();

  const struct {
    int available, total;
    float stall;
    bool isShort;
  } cases[] = {
      {-1, 0, -1, false},      // nothing known: no guess
      {10, 512, -1, true},     // below the floor of a small machine
      {40, 2048, -1, false},   // 1 % of 2 GB is under the floor: the floor holds
      {30, 2048, -1, true},
      {144, 24576, -1, false}, // a busy desktop: the game still has room for a scene
      {60, 24576, -1, true},   // below what a scene load may ask for
      {300, 65536, -1, false},
      {4000, 8192, 45, true},  // stalled on memory, whatever the figure says
  };
  for (auto c : cases)
    EXPECT_EQ(sky::app::LowMemoryWatch::IsShort(c.available, c.total, c.stall), c.isShort)
        << c.available << " of " << c.total << " MB, stall " << c.stall;
}

// ---------------------------------------------------------------------------

class AdjusterTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::DeleteAll();
    sky::Screen::SetWindowResolution(2340, 1080);
    sky::Screen::SetResolution(2340, 1080, false);
    sky::Time::SetTimeScale(1);
  }
  void TearDown() override {
    PrefsStore::DeleteAll();
    sky::Screen::SetWindowResolution(1280, 720);
    sky::Screen::SetResolution(1280, 720, false);
    GPULevelChecker::graphicLevelGPUBased = Level::High;
    QualitySettingsAdjuster::showFpsEverywhere = false;
    EngineTest::TearDown();
  }
  QualitySettingsAdjuster* Make(QualitySettingsAdjuster::SceneType type, float lowTimer = 0) {
    engine->NewScene("Scene");
    sky::GameObject* g = sky::GameObject::Create("Quality");
    g->SetActive(false);
    auto* q = g->AddComponent<QualitySettingsAdjuster>();
    q->thisSceneType = type;
    q->timerForFPS_Low = lowTimer;
    g->SetActive(true);
    return q;
  }
  static sky::Resolution Render() { return {sky::Screen::width(), sky::Screen::height()}; }
};

TEST_F(AdjusterTest, SlowFramesStepTheRenderSizeDownWithTheStoredCounters) {
  auto* q = Make(QualitySettingsAdjuster::SceneType::Gameplay, 2);
  EXPECT_EQ(PrefsStore::GetInt("OriginalResolutionWidth"), 2340);
  EXPECT_EQ(PrefsStore::GetInt("GotOriginals"), 1);
  struct Expect {
    int w, h, stored;
    Level level;
  };
  const Expect steps[] = {{2106, 972, 1, Level::Low}, {1872, 864, 1, Level::Low}, {1638, 756, 2, Level::Low},
                          {1404, 648, 3, Level::Low}};
  Step(1, 1.0f / 20);  // the first interval holds the load: not counted
  EXPECT_FALSE(q->hasMeasurement());
  EXPECT_EQ(Render(), (sky::Resolution{2340, 1080}));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // 20 fps: each step takes the interval to measure plus the 2 s timer.
    for (int f = 0; f < 200 && q->counter == i; ++f) Step(1, 1.0f / 20);
    EXPECT_EQ(q->counter, i + 1);
    EXPECT_EQ(Render(), (sky::Resolution{steps[i].w, steps[i].h}));
    EXPECT_EQ(PrefsStore::GetInt("ScreenResolutionWidth"), steps[i].w);
    EXPECT_EQ(PrefsStore::GetInt("ScreenResolutionHeight"), steps[i].h);
    EXPECT_EQ(PrefsStore::GetInt("ScreenResolutionCounter"), steps[i].stored);
    EXPECT_EQ(GPULevelChecker::graphicLevelGPUBased, steps[i].level);
  }
  EXPECT_NEAR(q->currentFrameRate, 20, 0.01f);
  // A fifth slow period lowers the level only.
  for (int f = 0; f < 100; ++f) Step(1, 1.0f / 20);
  EXPECT_EQ(q->counter, 4);
  EXPECT_EQ(Render(), (sky::Resolution{1404, 648}));
  EXPECT_FALSE(sky::Screen::fullScreen());  // the player's windowed choice stays

  // The next gameplay scene starts at the stored size and resumes from the
  // stored counter; the menu goes back to the native size.
  auto* next = Make(QualitySettingsAdjuster::SceneType::Gameplay, 2);
  EXPECT_EQ(Render(), (sky::Resolution{1404, 648}));
  EXPECT_EQ(next->counter, 3);
  Make(QualitySettingsAdjuster::SceneType::Mainmenu);
  EXPECT_EQ(Render(), (sky::Resolution{2340, 1080}));
  // QualityChange undoes every step for the next gameplay scene.
  auto* again = Make(QualitySettingsAdjuster::SceneType::Gameplay);
  again->QualityChange();
  EXPECT_EQ(Render(), (sky::Resolution{2340, 1080}));
  EXPECT_EQ(again->counter, 0);
  EXPECT_EQ(Make(QualitySettingsAdjuster::SceneType::Gameplay)->counter, 0);
  EXPECT_EQ(Render(), (sky::Resolution{2340, 1080}));
}

// A lowered size comes back one step at a time once the frame rate has room,
// and stays where the next size up would bring the rate near the low mark.
TEST_F(AdjusterTest, RoomInTheFrameRateRaisesTheSizeStepByStepBackToNative) {
  auto* q = Make(QualitySettingsAdjuster::SceneType::Gameplay, 2);
  for (int i = 0; i < 4; ++i) q->AdjustResolution();
  ASSERT_EQ(Render(), (sky::Resolution{1404, 648}));
  struct Expect {
    int counter, w, h;
  };
  // 120 fps at 60 %: each larger size still predicts 45 or more.
  const Expect up[] = {{3, 1638, 756}, {2, 1872, 864}, {1, 2106, 972}, {0, 2340, 1080}};
  for (const Expect& e : up) {
    SCOPED_TRACE(e.counter);
    for (int f = 0; f < 120 * 10 && q->counter != e.counter; ++f) Step(1, 1.0f / 120);
    EXPECT_EQ(q->counter, e.counter);
    EXPECT_EQ(Render(), (sky::Resolution{e.w, e.h}));
  }
  EXPECT_FALSE(PrefsStore::HasKey("ScreenResolutionWidth"));
  EXPECT_FALSE(PrefsStore::HasKey("ScreenResolutionCounter"));
  EXPECT_EQ(Make(QualitySettingsAdjuster::SceneType::Gameplay)->counter, 0);  // the next level starts sharp

  // 50 fps at 80 %: the 90 % size would give about 40, short of the margin.
  q = Make(QualitySettingsAdjuster::SceneType::Gameplay, 2);
  q->AdjustResolution();
  q->AdjustResolution();
  for (int f = 0; f < 50 * 20; ++f) Step(1, 1.0f / 50);
  EXPECT_EQ(q->counter, 2);
  EXPECT_EQ(Render(), (sky::Resolution{1872, 864}));
  EXPECT_EQ(PrefsStore::GetInt("ScreenResolutionWidth"), 1872);
}

TEST_F(AdjusterTest, PauseSlowMotionAndFastFramesTakeNoStep) {
  auto* q = Make(QualitySettingsAdjuster::SceneType::Gameplay);
  Step(1, 1.0f / 60);
  // Paused: frames at 20 fps of real time measure nothing (no 0/0) and take no step.
  sky::Time::SetTimeScale(0);
  for (int f = 0; f < 200; ++f) Step(1, 1.0f / 20);
  EXPECT_EQ(q->counter, 0);
  EXPECT_FALSE(std::isnan(q->currentFrameRate));
  // Slow motion on a fast machine is not a slow frame rate.
  sky::Time::SetTimeScale(0.3f);
  for (int f = 0; f < 300; ++f) Step(1, 1.0f / 60);
  EXPECT_EQ(q->counter, 0);
  EXPECT_NEAR(q->currentFrameRate, 60, 0.5f);
  EXPECT_FALSE(PrefsStore::HasKey("ScreenResolutionCounter"));
  EXPECT_EQ(GPULevelChecker::graphicLevelGPUBased, Level::High);
}

// A display that runs at 30 Hz (or a 29.97 Hz one) is not below 30: its
// frame times in floating point add up to a hair under 30 frames a second.
TEST_F(AdjusterTest, ThirtyFramesASecondIsNotASlowFrameRate) {
  for (float hz : {30.0f, 29.97f}) {
    SCOPED_TRACE(hz);
    auto* q = Make(QualitySettingsAdjuster::SceneType::Gameplay);
    for (int f = 0; f < 300; ++f) Step(1, 1.0f / hz);
    EXPECT_TRUE(q->hasMeasurement());
    EXPECT_EQ(q->counter, 0);
    EXPECT_EQ(Render(), (sky::Resolution{2340, 1080}));
    EXPECT_EQ(GPULevelChecker::graphicLevelGPUBased, Level::High);
  }
  // 29 is.
  auto* q = Make(QualitySettingsAdjuster::SceneType::Gameplay);
  for (int f = 0; f < 100; ++f) Step(1, 1.0f / 29);
  EXPECT_GT(q->counter, 0);
}

TEST_F(AdjusterTest, ANewWindowSizeIsRecordedAgainAndTheStoredStepKeepsItsShare) {
  Make(QualitySettingsAdjuster::SceneType::Gameplay)->AdjustResolution();  // 90 %: 2106 x 972
  sky::Screen::SetWindowResolution(1000, 500);
  auto* q = Make(QualitySettingsAdjuster::SceneType::Gameplay);
  EXPECT_EQ(q->screenWidth, 1000);
  EXPECT_EQ(PrefsStore::GetInt("OriginalResolutionWidth"), 1000);
  EXPECT_EQ(Render(), (sky::Resolution{900, 450}));
  EXPECT_EQ(q->counter, 1);
}

TEST_F(AdjusterTest, OverlayReadsTheFiguresAndPhysicsStepIsTheScenes) {
  auto* q = Make(QualitySettingsAdjuster::SceneType::Mainmenu);
  q->physicsStepLength = 0.025f;
  Step(1);
  EXPECT_FLOAT_EQ(sky::Time::fixedDeltaTime(), 0.025f);
  EXPECT_EQ(sky::Application::targetFrameRate(), 600);
  q->currentFrameRate = 59.6f;
  EXPECT_EQ(q->FpsText(), "60 :  Level 0 : (2340x1080) : 2340x1080");
  sky::Time::SetFixedDeltaTime(0.02f);
}

}  // namespace
