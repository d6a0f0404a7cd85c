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
//
// With --campaign N (and --autopilot) and no choice options the run starts at
// the first scene like a player and plays N career levels through the menus,
// with the same taps a player makes (see Campaign below).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/toggle.h"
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
  int campaign = 0;  // levels to play through the menus; 0: none
  bool any() const { return mode >= 0 || level >= 0 || vehicle >= 0 || env >= 0; }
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
  bool sawLevel = false;  // a gameplay scene ran: only then is there a result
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
  if (name == "--campaign") {
    std::string err = ParseIndex(name, value, choices.campaign);
    if (err.empty() && choices.campaign == 0) return "--campaign takes a number of levels from 1 to 999";
    return err;
  }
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

// ---- the automated campaign -------------------------------------------------
//
// Plays like a player with a finger: every step is a tap (a pointer going down
// and up) at the middle of a control on screen, found by its place in the
// menu scene, and only when that control is visible and interactable. The
// gameplay itself is the automated driver's. Between two taps it waits for
// the screen to settle, as a player would.
class Campaign {
 public:
  struct Level {
    bool win = false;
    double seconds = 0;
    int coins = 0, level = 0, unlocked = 0;
  };
  std::vector<Level> levels;
  int target = 0;

  bool active() const { return target > 0; }
  bool done() const { return static_cast<int>(levels.size()) >= target; }

  // After every frame; true ends the run.
  bool Step() {
    if (done()) return true;
    double now = sky::Time::unscaledTime();
    if (now < nextAction_) return false;
    if (GameActionManager* gam = GameActionManager::instance.get(); gam && InLoadedScene(gam)) return InLevel(gam, now);
    if (GameMainMenuManager* menu = GameMainMenuManager::instance.get(); menu && InLoadedScene(menu)) InMenu(menu, now);
    return false;
  }

 private:
  static constexpr double kSettle = 0.4;  // seconds between two taps
  double nextAction_ = 0;
  bool resultTaken_ = false;
  int levelDone_ = -1;   // levels.size() when the win panel was last answered
  int videoTries_ = 0;   // taps on a locked level waiting for its video

  static bool InLoadedScene(sky::Component* c) { return c->gameObject() && c->gameObject()->activeInHierarchy(); }

  // A tap at the middle of `g` when it is on screen and can be pressed.
  bool Tap(sky::GameObject* g, double now) {
    if (!g || !g->activeInHierarchy()) return false;
    if (auto* b = g->GetComponent<sky::Selectable>(); b && !b->IsInteractable()) return false;
    auto* rt = g->GetComponent<sky::RectTransform>();
    if (!rt) return false;
    sky::Vec2 c = rt->screenRect().center();
    sky::Input::SimulatePointerDown(0, c);
    sky::Input::SimulatePointerUp(0, c);
    nextAction_ = now + kSettle;
    return true;
  }

  static sky::GameObject* Find(sky::GameObject* root, const std::string& path) {
    sky::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  static sky::GameObject* Root(const std::string& name) { return sky::GameObject::Find(name); }

  bool InLevel(GameActionManager* gam, double now) {
    bool won = gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy();
    bool failed = gam->failPanal && gam->failPanal->activeInHierarchy();
    if (!won && !failed) {
      resultTaken_ = false;
      return false;
    }
    if (!resultTaken_) {
      using sky::PrefsStore;
      Level l;
      l.win = won;
      l.seconds = now;
      l.coins = won ? gam->randomCoin : 0;
      l.level = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
      l.unlocked = PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(0), 1);
      levels.push_back(l);
      resultTaken_ = true;
      nextAction_ = now + kSettle;
      return done();
    }
    // Alternately Next and Home; a failure goes Home to try again from the menu.
    sky::GameObject* panel = won ? gam->stuntWinPanel.get() : gam->failPanal.get();
    bool next = won && levels.size() % 2 == 1;
    Tap(Find(panel, next ? "Next" : "Home"), now);
    return false;
  }

  void InMenu(GameMainMenuManager* m, double now) {
    if (m->Loading && m->Loading->activeInHierarchy()) return;
    // The first-run profile: tick the consent and accept the name offered.
    if (sky::GameObject* pre = Find(Root("ProfileCanvas"), "PreGameProfile"); pre && pre->activeInHierarchy()) {
      sky::GameObject* consent = Find(pre, "Box/Consent");
      auto* t = consent ? consent->GetComponent<sky::Toggle>() : nullptr;
      if (t && !t->isOn) Tap(consent, now);
      else Tap(Find(pre, "Box/Accept"), now);
      return;
    }
    sky::GameObject* ui = Root("MenuCanvas");
    switch (m->windowsState) {
      case WindowsState::MainMenu: return AtShowroom(ui, now);
      case WindowsState::EnviornmentSelection: Tap(Find(ui, "EnvironmentSelection/Env0"), now); return;
      case WindowsState::ModeSelection: Tap(Find(ui, "ModeSelection/Mode0"), now); return;
      case WindowsState::LevelSelection: return AtLevels(m, ui, now);
      default: m->windowsState == WindowsState::Exit ? (void)Tap(Find(ui, "ExitPanel/Box/No"), now) : (void)0; return;
    }
  }

  // Buys the next vehicle when the coins cover it, else plays.
  void AtShowroom(sky::GameObject* ui, double now) {
    CarSelectionScene* s = CarSelectionScene::Insatnce();
    if (!s || !s->IsCarAvailable()) return;
    int want = -1;
    for (int i = 1; i < s->totalCars; ++i)
      if (!GameMainMenuManager::IsCarOwned(i)) {
        want = i;
        break;
      }
    int coins = sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0);
    if (want > 0 && coins >= s->GetCarPrice(want)) {
      if (GameMainMenuManager::carNum != want) {
        Tap(Find(ui, "MainMenu/NextCar"), now);
        return;
      }
      Tap(Find(ui, "MainMenu/Buy"), now);
      return;
    }
    Tap(Find(ui, "MainMenu/Play"), now);
  }

  // The stored level; a locked one is unlocked by its video when one plays,
  // else the highest open level is played.
  void AtLevels(GameMainMenuManager* m, sky::GameObject* ui, double now) {
    int n = static_cast<int>(m->levelsButtons.size());
    if (n == 0) return;
    int stored = sky::PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
    int open = m->levelsLockState;  // levels below this can be started
    int pick = std::clamp(stored, 0, n - 1);
    if (pick >= open) {
      if (pick == open && videoTries_ < 1) {
        ++videoTries_;
      } else {
        pick = open - 1;
      }
    }
    sky::GameObject* b = m->levelsButtons[static_cast<size_t>(pick)].get();
    if (!b) return;
    // Scroll the list with its arrows until the button is in view.
    sky::GameObject* view = Find(ui, "LevelSelection/Scroller");
    auto* vr = view ? view->GetComponent<sky::RectTransform>() : nullptr;
    auto* br = b->GetComponent<sky::RectTransform>();
    if (vr && br) {
      sky::Rect v = vr->screenRect(), r = br->screenRect();
      if (r.x < v.x) {
        Tap(Find(ui, "LevelSelection/ScrollLeft"), now);
        return;
      }
      if (r.x + r.width > v.x + v.width) {
        Tap(Find(ui, "LevelSelection/ScrollRight"), now);
        return;
      }
    }
    if (pick < open) videoTries_ = 0;
    Tap(b, now);
    // The video's reward (when one plays) arrives later; look again then.
    nextAction_ = now + (pick < open ? 1.0 : 2.0);
  }
};

Campaign campaign;

void BeforeStart(sky::Engine&, const sky::app::Options& o) {
  using sky::PrefsStore;
  if (choices.mode >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedMode, choices.mode);
  if (choices.level >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedLevel, choices.level);
  if (choices.vehicle >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedCar, choices.vehicle);
  if (choices.env >= 0) PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, choices.env);
  // Milestone events are kept beside the progress, in the same data folder.
  sky::Analytics::Open(sky::Application::dataPath());
  // A campaign is played by the automated driver; --autopilot is implied.
  AutoDriver::engaged = choices.autopilot || choices.campaign > 0;
  if (sky::ads::AdService* ads = sky::ads::AdService::current()) ads->SetAutomatedViewer(AutoDriver::engaged);
  run.headless = o.headless;
  campaign.target = choices.campaign;
  if (o.headless && o.seconds < 0) run.limit = kDefaultHeadlessSeconds * (campaign.active() ? campaign.target : 1);
}

// The result is what the player would see: the win panel or the fail panel
// of the current gameplay scene opening. The manager's own fields are only
// read, never driven from here.
bool ShouldStop() {
  if (campaign.active()) {
    if (campaign.Step()) return true;
    return run.limit >= 0 && sky::Time::unscaledTime() + 1e-9 >= run.limit;
  }
  if (!run.headless) return false;
  GameActionManager* gam = GameActionManager::instance.get();
  if (gam) {
    run.sawLevel = true;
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
  using sky::PrefsStore;
  if (campaign.active()) {
    int wins = 0;
    for (const auto& l : campaign.levels) {
      wins += l.win ? 1 : 0;
      std::printf("result: %s seconds=%.1f coins=%d level=%d unlocked=%d\n", l.win ? "win" : "fail", l.seconds,
                  l.coins, l.level, l.unlocked);
    }
    // The figures are read back from the store: what it holds is the truth.
    int vehicles = 0;
    for (int i = 0; i <= kMaxIndex; ++i) vehicles += GameMainMenuManager::IsCarOwned(i) ? 1 : 0;
    std::printf("campaign: levels=%zu wins=%d coins=%d vehicles=%d unlocked=%d,%d,%d\n", campaign.levels.size(), wins,
                PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), vehicles,
                PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(0), 1),
                PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(1), 1),
                PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(2), 1));
    std::fflush(stdout);
    bool all = campaign.done() && wins == campaign.target;
    return all ? 0 : 1;
  }
  if (!o.headless || !run.sawLevel) return 0;  // a run outside a level has no result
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
      {"--campaign", "N", "with --autopilot: play N career levels through the menus, as a player"},
      {"--trace", "FILE", "write the car's pose at every physics step of the automated driver to FILE"},
      {"--driver", "PROFILE", "the automated driver's profile: full, or human (reacts late, never retries)"},
      {"--version", "", "print the version and exit"},
  };
  // A choice of mode, level, vehicle or sky (or a lone --autopilot) goes
  // straight into the level; everything else starts where a player starts.
  hooks.startScene = [](const sky::app::Options&) -> std::string {
    if (choices.any() || (choices.autopilot && choices.campaign == 0)) return "GamePlay";
    return "";
  };
  hooks.onOption = OnOption;
  hooks.beforeStart = BeforeStart;
  hooks.shouldStop = ShouldStop;
  hooks.onExit = OnExit;
  return sky::app::Run(argc, argv, hooks);
}
