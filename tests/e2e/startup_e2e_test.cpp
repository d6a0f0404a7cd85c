// The start of the game as a player sees it, headless: the real binary for
// whole runs (exit status, stored choices, a kill during the prize spin, a
// machine running out of memory), and the real engine and services
// in-process for the start-up timeline at 60 and 30 frames per second.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stb_image.h>

#include "e2e/run_game.h"
#include "e2e/in_process_game.h"
#include "ads/google_ad_mob_controller.h"
#include "ads/load_interstitial.h"
#include "flow/gpu_level_checker.h"
#include "flow/quality_settings_adjuster.h"
#include "flow/spin_wheel.h"
#include "menu/game_main_menu_manager.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/gui.h"
#include "platform/ui/image.h"
#include "state/database_strings.h"
#include "state/toolbox.h"

namespace fs = std::filesystem;
using sky::PrefsStore;

namespace {

struct GameRun {
  int status = -1;
  std::string output;
  bool Has(const std::string& s) const { return output.find(s) != std::string::npos; }
};

class StartupRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    data_ = fs::temp_directory_path() / ("skyramp-startup-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(data_);
    fs::create_directories(data_);
  }
  void TearDown() override { fs::remove_all(data_); }

  GameRun Game(const std::string& args, const std::string& env = "") {
    e2e::RunResult run =
        e2e::RunCommand(env + " " SKY_BINARY_DIR "/skyramp --data " + data_.string() + " " + args + " 2>&1");
    return GameRun{run.status, run.output};
  }
  // Runs the game until a line holding `line` appears, then kills it (SIGKILL:
  // no clean-up of any kind runs). False when the line never came.
  bool KillAt(const std::string& args, const std::string& line) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      std::string cmd = SKY_BINARY_DIR "/skyramp --data " + data_.string() + " " + args;
      ::execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string seen;
    char buf[512];
    bool found = false;
    ssize_t got;
    while (!found && (got = ::read(fds[0], buf, sizeof buf)) > 0) {
      seen.append(buf, static_cast<size_t>(got));
      found = seen.find(line) != std::string::npos;
    }
    ::kill(pid, SIGKILL);
    ::close(fds[0]);
    int st;
    ::waitpid(pid, &st, 0);
    return found && WIFSIGNALED(st);
  }
  // The store between runs, as the next start will find it.
  template <class F> void WithStore(F f) {
    PrefsStore::Open(data_.string());
    f();
    PrefsStore::Close();
  }
  fs::path data_;
};

TEST_F(StartupRuns, OutsideALevelTheTimeLimitIsANormalEndWithNoResult) {
  for (const char* args : {"--headless --seconds 5", "--headless --scene Sandbox --seconds 5"}) {
    GameRun r = Game(args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
    EXPECT_FALSE(r.Has("result:")) << args;
  }
  // In a level it is still a timeout.
  GameRun r = Game("--headless --mode 1 --seconds 3");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(r.Has("result: timeout seconds=3.0")) << r.output;
  EXPECT_TRUE(r.Has("graphics level: "));  // the once-per-run objects came along
}

TEST_F(StartupRuns, ChoicesOutsideTheListsAreRefusedNamingTheRange) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"--level 999", "--level takes 0 to 19 for the career levels"},
      {"--mode 1 --level 23", "--level takes 0 to 19 for the stunt levels"},
      {"--vehicle 99", "--vehicle takes 0 to 7 for the vehicles"},
      {"--env 9", "--env takes 0 to 4 for the environments"},
      {"--mode 7", "--mode takes 0 (career), 1 (stunt) or 2 (mega ramp), not 7"},
      {"--quality ultra", "--quality takes low, medium or high, not 'ultra'"},
      // one range, said one way, whatever the wrong value
      {"--autopilot --campaign 0", "--campaign takes a whole number from 1 to 999, not '0'"},
      {"--autopilot --campaign -2", "--campaign takes a whole number from 1 to 999, not '-2'"},
      {"--autopilot --campaign 1000", "--campaign takes a whole number from 1 to 999, not '1000'"},
  };
  for (const Case& c : cases) {
    GameRun r = Game(std::string("--headless ") + c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
    EXPECT_TRUE(r.Has(c.says)) << c.args << "\n" << r.output;
    EXPECT_FALSE(r.Has("result:"));
  }
  // Nothing was stored by the refused runs.
  WithStore([] { EXPECT_FALSE(PrefsStore::HasKey(DatabaseStrings::SelectedLevel)); });
  // A stored stunt mode is the one a bare --level is checked against.
  WithStore([] { PrefsStore::SetInt(DatabaseStrings::SelectedMode, 1); });
  EXPECT_EQ(Game("--headless --level 20").status, 2);
}

TEST_F(StartupRuns, QualityIsStoredAndRemembered) {
  GameRun r = Game("--headless --quality low --seconds 1");
  EXPECT_EQ(r.status, 0) << r.output;
  WithStore([] { EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::QualityIndex, 2), 0); });
  Game("--headless --seconds 1");
  WithStore([] { EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::QualityIndex, 2), 0); });
}

TEST_F(StartupRuns, ASlowMachineStepsTheLevelSceneDownAndTheNextLevelStartsThere) {
  // 20 frames a second, well below 30: four steps, 5 s of slow frames each.
  GameRun slow = Game("--headless --fps 20 --mode 0 --seconds 30");
  EXPECT_EQ(slow.status, 1) << slow.output;  // nobody drove: a timeout
  for (const char* step : {"rendering at 1152x648 (90 %)", "rendering at 1024x576 (80 %)", "rendering at 896x504 (70 %)",
                           "rendering at 768x432 (60 %)"})
    EXPECT_TRUE(slow.Has(step)) << step << "\n" << slow.output;
  WithStore([] {
    EXPECT_EQ(PrefsStore::GetInt("ScreenResolutionCounter"), 3);
    EXPECT_EQ(PrefsStore::GetInt("ScreenResolutionWidth"), 768);
    EXPECT_EQ(PrefsStore::GetInt("OriginalResolutionWidth"), 1280);
  });
  GameRun next = Game("--headless --mode 0 --seconds 3");
  EXPECT_TRUE(next.Has("quality: rendering at the stored 768x432")) << next.output;
  EXPECT_FALSE(next.Has("(60 %)"));  // 60 frames a second: no further step
  GameRun start = Game("--headless --seconds 3");  // the splash is not a level scene
  EXPECT_FALSE(start.Has("rendering at the stored")) << start.output;
}

// A screenshot run simulates its frame times: 10 a second says nothing of
// the machine, and the picture keeps the size asked for.
TEST_F(StartupRuns, AScreenshotRunAtFewFramesASecondKeepsItsSize) {
  fs::path shot = data_ / "level.png";
  GameRun r = Game("--fps 10 --mode 0 --seconds 16 --screenshot " + shot.string(), "SDL_VIDEODRIVER=offscreen");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(r.Has("rendering at")) << r.output;
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info(shot.c_str(), &w, &h, &n)) << r.output;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

TEST_F(StartupRuns, LowMemoryQuitsWithTheStoreIntact) {
  WithStore([] {
    PrefsStore::SetInt(DatabaseStrings::TotalCoins, 4321);
    PrefsStore::SetInt(DatabaseStrings::CarKey(1), 1);
  });
  fs::path proc = data_ / "machine";
  fs::create_directories(proc / "proc");
  std::ofstream(proc / "proc/meminfo") << "MemTotal: 8388608 kB\nMemAvailable: 51200 kB\n";  // 50 MB left
  GameRun r = Game("--headless --scene SpinWheel --seconds 100000", "SKYRAMP_PROC_ROOT=" + proc.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("low-memory notice")) << r.output;
  EXPECT_TRUE(r.Has("Memory Low\n"));
  EXPECT_TRUE(r.Has("Quiting Application\n"));
  // The player is told why the game closed, and that the progress is kept.
  EXPECT_TRUE(r.Has("running out of memory. Your progress is saved.")) << r.output;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((data_ / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);
  sqlite3_close(db);
  WithStore([] {
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 4321);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::CarKey(1)), 1);
    EXPECT_EQ(PrefsStore::GetInt("GotOriginals"), 1);  // what the run stored is there too
  });
}

TEST_F(StartupRuns, SpinWheelPaysOnceADayAcrossRestartsAndAKillDuringTheSpin) {
  WithStore([] { PrefsStore::SetInt(DatabaseStrings::TotalCoins, 1000); });
  GameRun first = Game("--headless --scene SpinWheel --autopilot --seconds 10");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_TRUE(first.Has("paid ")) << first.output;
  int paid = 0;
  WithStore([&] {
    paid = PrefsStore::GetInt(DatabaseStrings::TotalCoins) - 1000;
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::DayKey), SpinWheel::Today());
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::OwedKey), 0);
  });
  EXPECT_GT(paid, 0);
  EXPECT_TRUE(first.Has("paid " + std::to_string(paid) + " coins (today's spin)")) << first.output;

  // The same day: no second free spin.
  GameRun again = Game("--headless --scene SpinWheel --autopilot --seconds 10");
  EXPECT_FALSE(again.Has("spinning for")) << again.output;
  WithStore([&] { EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 1000 + paid); });

  // The next day (the stored day moved back): a spin, killed while the
  // wheel turns. Drawn offscreen so that the spin takes real time.
  WithStore([] { PrefsStore::SetInt(SpinWheel::DayKey, 20000101); });
  ASSERT_TRUE(KillAt("--scene SpinWheel --autopilot --screenshot " + (data_ / "x.png").string() + " --seconds 60",
                     "spinning for"));
  int owed = 0;
  WithStore([&] {
    owed = PrefsStore::GetInt(SpinWheel::OwedKey);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 1000 + paid);  // not paid yet
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::DayKey), SpinWheel::Today());    // the day's spin is used
  });
  ASSERT_GT(owed, 0);
  // The next start pays what the interrupted spin owed, once, and offers no new spin.
  GameRun after = Game("--headless --scene SpinWheel --autopilot --seconds 10");
  EXPECT_TRUE(after.Has("paid " + std::to_string(owed) + " coins (a spin that was interrupted)")) << after.output;
  EXPECT_FALSE(after.Has("spinning for"));
  GameRun later = Game("--headless --scene SpinWheel --autopilot --seconds 10");
  EXPECT_FALSE(later.Has("paid ")) << later.output;
  WithStore([&] {
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins), 1000 + paid + owed);
    EXPECT_EQ(PrefsStore::GetInt(SpinWheel::OwedKey), 0);
  });
}

// ---------------------------------------------------------------------------
// In-process: the real engine and services, the game's own content.

class StartupFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("skyramp-startflow-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err)) << err;
    engine_ = game_.engine();
  }
  void TearDown() override {
    QualitySettingsAdjuster::showFpsEverywhere = false;
    game_.Stop();
    sky::Application::ClearListeners();
    sky::Time::SetFixedDeltaTime(0.02f);
    fs::remove_all(data_);
  }
  fs::path data_;
  e2e::InProcessGame game_;
  sky::Engine* engine_ = nullptr;
};

TEST_F(StartupFlow, PlainStartShowsTheSplashTheLoadingPictureTheHopThenTheMenuAt60And30Fps) {
  for (int fps : {60, 30}) {
    SCOPED_TRACE(fps);
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow(sky::SceneManager::SceneNameAt(0), sky::LoadSceneMode::Single, &err)) << err;
    ASSERT_TRUE(engine_->loadErrors.empty()) << engine_->loadErrors.front();
    ASSERT_EQ(sky::SceneManager::GetActiveScene()->name(), "Splash");
    sky::GameObject* picture = sky::GameObject::Find("SplashCanvas")->transform()->Find("Picture")->gameObject();
    auto* img = picture->GetComponent<sky::Image>();
    sky::GameObject* ring = picture->transform()->GetChild(0)->gameObject();
    const float dt = 1.0f / static_cast<float>(fps);
    double start = sky::Time::unscaledTime();
    double splashFull = -1, darkening = -1, loadingShown = -1, ringOn = -1, next = -1;
    engine_->Frame(dt);  // the splash starts: first picture, dark
    auto splash = img->sprite;
    ASSERT_TRUE(splash);
    EXPECT_FALSE(ring->activeSelf());
    for (int f = 0; f < fps * 12 && next < 0; ++f) {
      engine_->Frame(dt);
      double t = sky::Time::unscaledTime() - start;
      if (sky::SceneManager::GetActiveScene()->name() != "Splash") {
        next = t;
        break;
      }
      if (splashFull < 0 && img->color.r >= 1) splashFull = t;
      if (splashFull >= 0 && darkening < 0 && img->color.r < 1) darkening = t;
      if (loadingShown < 0 && img->sprite != splash) loadingShown = t;
      if (ringOn < 0 && ring->activeSelf()) ringOn = t;
    }
    // Fades count frames, holds count seconds (and the frame that ends them).
    EXPECT_NEAR(splashFull, 18.0 / fps, 1.5 / fps);
    EXPECT_NEAR(darkening - splashFull, 3.0, 2.5 / fps);
    EXPECT_NEAR(loadingShown - darkening, 19.0 / fps, 1.5 / fps);
    EXPECT_NEAR(ringOn - loadingShown, 20.0 / fps, 1.5 / fps);
    EXPECT_NEAR(next - ringOn, 3.0, 2.5 / fps);
    EXPECT_EQ(sky::SceneManager::GetActiveScene()->buildIndex(), 1);
    // The once-per-run objects came with the splash and stay.
    ASSERT_TRUE(GPULevelChecker::Instance);
    EXPECT_EQ(GPULevelChecker::Instance->gameObject()->scene(), sky::SceneManager::DontDestroyOnLoadScene());
    EXPECT_NE(GPULevelChecker::Instance->GetComponent<Toolbox>(), nullptr);
    // The level scene's own ad controller gave way to the run's.
    engine_->Frame(dt);
    ASSERT_TRUE(GoogleAdMobController::Instance);
    EXPECT_EQ(GoogleAdMobController::Instance->transform()->root()->gameObject(), GPULevelChecker::Instance->gameObject());
    ASSERT_TRUE(LoadInterstitial::Instance);
    EXPECT_EQ(LoadInterstitial::Instance->gameObject(), GoogleAdMobController::Instance->gameObject());

    // The hop: out of black, its title, back into black, and the menu 3 s
    // after the hop began; the menu comes out of black too.
    auto* fade = sky::GameObject::Find("FadeCanvas")->transform()->Find("Fade")->gameObject()->GetComponent<sky::Image>();
    ASSERT_NE(fade, nullptr);
    double hop = next, clear = -1, darkAgain = -1, menu = -1;
    float lastAlpha = 0;
    for (int f = 0; f < fps * 6; ++f) {
      engine_->Frame(dt);
      double t = sky::Time::unscaledTime() - start;
      if (sky::SceneManager::GetActiveScene()->name() != "mainmenu_scene") {
        menu = t;
        break;
      }
      float a = fade->color.a;
      if (clear < 0 && a < 0.01f) clear = t;
      if (clear >= 0 && darkAgain < 0 && a > 0.01f) darkAgain = t;
      lastAlpha = a;
    }
    EXPECT_NEAR(clear - hop, 1.0, 2.5 / fps);
    EXPECT_NEAR(darkAgain - hop, 2.0, 2.5 / fps);
    EXPECT_GT(lastAlpha, 0.9f);  // black when the menu loads
    EXPECT_NEAR(menu - hop, 3.0, 2.5 / fps);
    engine_->Frame(dt);
    ASSERT_EQ(sky::SceneManager::GetActiveScene()->name(), "mainmenu_scene1");
    ASSERT_TRUE(GameMainMenuManager::instance);
    auto* menuFade = sky::GameObject::Find("FadeCanvas")->transform()->Find("Fade")->gameObject()->GetComponent<sky::Image>();
    EXPECT_GT(menuFade->color.a, 0.9f);
    for (int f = 0; f < fps * 3 / 2; ++f) engine_->Frame(dt);
    EXPECT_LT(menuFade->color.a, 0.01f);
    EXPECT_FALSE(menuFade->raycastTarget);  // a clear fader lets the taps through
    EXPECT_EQ(sky::GameObject::FindObjectsOfType<GoogleAdMobController>().size(), 1u);
  }
}

TEST_F(StartupFlow, ShowFpsDrawsTheOverlay) {
  QualitySettingsAdjuster::showFpsEverywhere = true;
  std::string err;
  ASSERT_TRUE(engine_->LoadSceneNow("SpinWheel", sky::LoadSceneMode::Single, &err)) << err;
  for (int i = 0; i < 90; ++i) engine_->Frame(1.0f / 60);
  auto labels = sky::GUI::DrawnLabels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].rfind("60 :  Level 0 : (1280x720) : 1280x720", 0), 0u) << labels[0];
}

}  // namespace
