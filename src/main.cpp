// Skyramp: wires the game into the engine's application and starts it.
//
// The game options put the player's choices into the store before the first
// scene, exactly where the menu would have left them, so that the gameplay
// scene cannot tell a command-line start from a menu start:
//
//   skyramp --headless --mode 1 --level 0 --vehicle 1 --env 0 --autopilot
//
// A headless run ends as soon as its result is known and prints it as its
// last line, with the figures a script wants to check:
//
//   result: win seconds=41.3 coins=1503 level=1 unlocked=2
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "play/auto_driver.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"

namespace {

// The choices given on the command line; -1 leaves the stored value alone.
struct GameChoices {
  int mode = -1;
  int level = -1;
  int vehicle = -1;
  int env = -1;
  bool autopilot = false;
};

GameChoices choices;

// A headless run with no --seconds still ends: a game that never finishes
// its level is a timeout, not a hang.
constexpr double kDefaultHeadlessSeconds = 240;
// Nothing in the game has anywhere near this many levels, vehicles or skies;
// a bigger number is a typo, not a choice.
constexpr long kMaxIndex = 999;

enum class Outcome { None, Win, Fail };

struct RunState {
  bool headless = false;
  double limit = -1;  // simulated seconds; < 0 none
  Outcome outcome = Outcome::None;
  int coins = 0;
} run;

std::string ParseIndex(const std::string& name, const std::string& value, int& out) {
  std::string bad = name + " takes a whole number from 0 to " + std::to_string(kMaxIndex) + ", not '" +
                    value + "'";
  if (value.empty() || value.size() > 9) return bad;
  long n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return bad;
    n = n * 10 + (c - '0');
  }
  if (n > kMaxIndex) return bad;
  out = static_cast<int>(n);
  return "";
}

std::string OnOption(const std::string& name, const std::string& value) {
  if (name == "--mode") return ParseIndex(name, value, choices.mode);
  if (name == "--level") return ParseIndex(name, value, choices.level);
  if (name == "--vehicle") return ParseIndex(name, value, choices.vehicle);
  if (name == "--env") return ParseIndex(name, value, choices.env);
  if (name == "--autopilot") {
    choices.autopilot = true;
    return "";
  }
  if (name == "--trace") {
    AutoDriver::traceFile = value;
    return "";
  }
  if (name == "--driver") {
    if (value != "full" && value != "human") return "--driver takes full or human, not '" + value + "'";
    choices.autopilot = true;
    AutoDriver::engagedProfile = value;
    return "";
  }
  return "";
}

void BeforeStart(sky::Engine&, const sky::app::Options& o) {
  using sky::PrefsStore;
  if (choices.mode >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedMode, choices.mode);
  if (choices.level >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedLevel, choices.level);
  if (choices.vehicle >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedCar, choices.vehicle);
  if (choices.env >= 0) PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, choices.env);
  // Milestone events are kept beside the progress, in the same data folder.
  sky::Analytics::Open(sky::Application::dataPath());
  AutoDriver::engaged = choices.autopilot;
  if (sky::ads::AdService* ads = sky::ads::AdService::current()) ads->SetAutomatedViewer(choices.autopilot);
  run.headless = o.headless;
  if (o.headless && o.seconds < 0) run.limit = kDefaultHeadlessSeconds;
}

// The result is what the player would see: the win panel or the fail panel
// of the current gameplay scene opening. The manager's own fields are only
// read, never driven from here.
bool ShouldStop() {
  if (!run.headless) return false;
  GameActionManager* gam = GameActionManager::instance.get();
  if (gam) {
    if (gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy()) {
      run.outcome = Outcome::Win;
      run.coins = gam->randomCoin;
      return true;
    }
    if (gam->failPanal && gam->failPanal->activeInHierarchy()) {
      run.outcome = Outcome::Fail;
      run.coins = 0;
      return true;
    }
  }
  return run.limit >= 0 && sky::Time::unscaledTime() + 1e-9 >= run.limit;
}

int OnExit(const sky::app::Options& o) {
  sky::Analytics::Close();
  if (!o.headless) return 0;
  using sky::PrefsStore;
  int mode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  int level = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
  int unlocked = PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(mode), 1);
  const char* word = run.outcome == Outcome::Win ? "win" : run.outcome == Outcome::Fail ? "fail" : "timeout";
  std::fflush(stderr);
  if (choices.autopilot) std::printf("autopilot: profile=%s retries=%d\n", AutoDriver::engagedProfile.c_str(), AutoDriver::runRetries);
  std::printf("result: %s seconds=%.1f coins=%d level=%d unlocked=%d\n", word, sky::Time::unscaledTime(),
              run.coins, level, unlocked);
  std::fflush(stdout);
  return run.outcome == Outcome::Win ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything starts: a packager's check needs no display.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--version") {
      std::printf("skyramp %s\n", SKY_VERSION);
      return 0;
    }
  sky::app::GameHooks hooks;
  hooks.options = {
      {"--mode", "M", "game mode: 0 career, 1 stunt, 2 mega ramp"},
      {"--level", "L", "level index within the mode (0 is the first)"},
      {"--vehicle", "V", "vehicle index (0 is the first)"},
      {"--env", "E", "environment index (the sky)"},
      {"--autopilot", "", "drive with the automated driver (presses the HUD's buttons)"},
      {"--trace", "FILE", "write the car's pose at every physics step of the automated driver to FILE"},
      {"--driver", "PROFILE", "the automated driver's profile: full, or human (reacts late, never retries)"},
      {"--version", "", "print the version and exit"},
  };
  hooks.onOption = OnOption;
  hooks.beforeStart = BeforeStart;
  hooks.shouldStop = ShouldStop;
  hooks.onExit = OnExit;
  return sky::app::Run(argc, argv, hooks);
}
