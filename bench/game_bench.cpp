// A whole level, driven by the automated driver, headless: how many
// simulated seconds the game gets through per second of wall clock (the
// "x_realtime" counter; we want at least 500) and the peak memory of the
// process (max RSS). Argument: the game mode (0 career, 1 stunt, 2 mega ramp).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "dev/auto_driver.h"
#include "play/game_action_manager.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/global_script.h"

namespace {

namespace fs = std::filesystem;

// Simulated seconds of one run from the scene load to the win panel.
double DriveOneLevel(int mode, const fs::path& data, bool& won) {
  sky::PrefsStore::Open(data.string());
  sky::PrefsStore::DeleteAll();
  sky::PrefsStore::SetInt(DatabaseStrings::SelectedMode, mode);
  GlobalScript::CheckPointTrigger = false;
  GlobalScript::LastCheckPointPos = {};
  MyLevelManager::updatedLevelIndex = 0;
  AutoDriver::engaged = true;
  double simulated = 0;
  won = false;
  {
    sky::Engine engine;
    sky::app::Services services;
    sky::app::Options o;
    o.headless = true;
    std::string err;
    if (!services.Start(engine, o, err) || !engine.LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) {
      sky::PrefsStore::Close();
      return 0;
    }
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 240 * 60; ++frame) {
      engine.Frame(dt);
      simulated += dt;
      GameActionManager* gam = GameActionManager::instance.get();
      if (gam && gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy()) {
        won = true;
        break;
      }
      if (gam && gam->failPanal && gam->failPanal->activeInHierarchy()) break;
    }
  }
  AutoDriver::engaged = false;
  sky::PrefsStore::Close();
  sky::Assets::ClearCache();
  return simulated;
}

void BM_WholeLevelAutopilot(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  sky::Application::SetHeadless(true);
  fs::path data = fs::temp_directory_path() / ("skyramp-bench-" + std::to_string(::getpid()));
  fs::create_directories(data);
  double simulated = 0, wall = 0;
  int wins = 0, runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool won = false;
    simulated += DriveOneLevel(mode, data, won);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    wins += won ? 1 : 0;
    ++runs;
  }
  fs::remove_all(data);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["x_realtime"] = wall > 0 ? simulated / wall : 0;
  state.counters["sim_s_per_run"] = runs ? simulated / runs : 0;
  state.counters["wins"] = wins;
  state.counters["max_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;  // Linux reports kB
  if (wins != runs) state.SkipWithError("the automated driver did not win every run");
}

BENCHMARK(BM_WholeLevelAutopilot)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

// Drawn frames of a level at the LOW level, 1280×720, in the window (SDL's
// offscreen driver when there is no display): the floor is 60 fps with the
// software rasteriser on two threads (LP_NUM_THREADS=2). The mega ramp with
// the automated driver, timed from the moment the player has control, so the
// car is on the track with the world of environment `arg` below it.
void BM_LevelFrameRate(benchmark::State& state) {
  const int env = static_cast<int>(state.range(0));
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  sky::Application::SetHeadless(false);
  fs::path data = fs::temp_directory_path() / ("skyramp-bench-fps-" + std::to_string(::getpid()));
  fs::create_directories(data);
  sky::PrefsStore::Open(data.string());
  sky::PrefsStore::DeleteAll();
  sky::PrefsStore::SetInt(DatabaseStrings::SelectedMode, 2);
  sky::PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, env);
  sky::PrefsStore::SetInt(DatabaseStrings::QualityIndex, 0);  // the settings the level applies: LOW
  MyLevelManager::updatedLevelIndex = 0;
  AutoDriver::engaged = true;
  {
    sky::Engine engine;
    sky::app::Services services;
    sky::app::Options o;
    std::string err;
    bool started = services.Start(engine, o, err);
    sky::QualitySettings::SetQualityLevel(0);
    if (!started || !engine.LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) {
      state.SkipWithError(("no window or scene: " + err).c_str());
    } else {
      const float dt = 1.0f / 60.0f;
      auto hudOn = [] {
        GameActionManager* gam = GameActionManager::instance.get();
        return gam && gam->Ui_Canves && gam->Ui_Canves->activeInHierarchy();
      };
      for (int i = 0; i < 20 * 60 && !hudOn(); ++i) engine.Frame(dt);
      sky::QualitySettings::SetQualityLevel(0);  // the scene's settings may have changed it
      for (auto _ : state) {
        engine.Frame(dt);
        services.Present();
      }
      state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
  }
  AutoDriver::engaged = false;
  sky::PrefsStore::Close();
  sky::Assets::ClearCache();
  fs::remove_all(data);
  state.SetLabel("LOW, environment " + std::to_string(env));
}

BENCHMARK(BM_LevelFrameRate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(180);

}  // namespace

BENCHMARK_MAIN();
