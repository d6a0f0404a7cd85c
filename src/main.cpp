// Skyramp: wires the game into the engine's application and starts it.
//
// The game options put the player's choices into the store before the first
// scene, exactly where the menu would have left them, so that the gameplay
// scene cannot tell a command-line start from a menu start:
//
//   skyramp --headless --mode 1 --level 0 --vehicle 1 --env 0 --autopilot
//
// A headless level run ends as soon as its result is known and prints it as
// its last line, with the figures a script wants to check:
//
//   result: win seconds=41.3 coins=1503 level=1 unlocked=2 saved=yes
//
// `saved=no` (and exit status 4) says the store could not keep the run's
// progress: the save file was locked or the disk full, even after retries.
//
// A run that ends outside a level (the splash, the menu, a test scene)
// prints no result and exits 0 (4 if its progress could not be stored).
// Without game options the game starts at the splash; with them it goes
// straight into "GamePlay", as the menu would.
// With --campaign N (and --autopilot) and no choice options the run starts at
// the first scene like a player and plays N career levels through the menus,
// with the same taps a player makes (see Campaign below).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "dev/frame_bench.h"
#include "flow/quality_settings_adjuster.h"
#include "flow/scene_names.h"
#include "menu/game_main_menu_manager.h"
#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/assets.h"
#include "platform/core/content_loader.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "dev/auto_driver.h"
#include "dev/campaign.h"
#include "dev/content_check.h"
#include "dev/panel_showcase.h"
#include "dev/menu_showcase.h"
#include "play/replay_ghost.h"
#include "play/replay_session.h"
#include "play/replay_viewer.h"
#include "play/count_down_at_start.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"
#include "state/owned_vehicles.h"

namespace {

// The choices given on the command line; -1 leaves the stored value alone.
struct GameChoices {
  int mode = -1;
  int level = -1;
  int vehicle = -1;
  int env = -1;
  bool autopilot = false;
  int quality = -1;  // 0 low, 1 medium, 2 high
  bool showFps = false;
  int campaign = 0;  // levels to play through the menus; 0: none
  int ghosts = -1;   // store the ghost setting: 0 off, 1 on
  bool any() const { return mode >= 0 || level >= 0 || vehicle >= 0 || env >= 0; }
  // A choice of mode, level, vehicle or sky (or a lone --autopilot) goes
  // straight into the level; a campaign starts where a player starts.
  bool StartsLevel() const { return any() || (autopilot && campaign == 0); }
};

GameChoices choices;

// --replay FILE: the run it plays instead of a driver, on a store of its own
// (watching a won run must not pay its coins again).
struct ReplayChoice {
  bool set = false;
  replay::Run run;
  std::string store;  // the throwaway data folder
} replayChoice;

// A headless run with no --seconds still ends: a game that never finishes
// its level is a timeout, not a hang.
constexpr double kDefaultHeadlessSeconds = 240;
// Nothing in the game has anywhere near this many levels, vehicles or skies;
// a bigger number is a typo, not a choice.
constexpr long kMaxIndex = 999;

constexpr const char* kLevelScene = scenes::kGamePlay;
constexpr const char* kQualityNames[3] = {"low", "medium", "high"};
// The objects made once per run; the splash holds them, and a start that
// skips the splash makes them from here.
constexpr const char* kRunServices = "Others/RunServices";

enum class Outcome { None, Win, Fail };

struct RunState {
  bool headless = false;
  double limit = -1;  // simulated seconds; < 0 none
  Outcome outcome = Outcome::None;
  int coins = 0;
  bool sawLevel = false;  // a gameplay scene ran: only then is there a result
} run;

std::string ParseIndex(const std::string& name, const std::string& value, int& out, int min = 0) {
  std::string bad = name + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(kMaxIndex) +
                    ", not '" + value + "'";
  if (value.empty() || value.size() > 9) return bad;
  long n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return bad;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > kMaxIndex) return bad;
  out = static_cast<int>(n);
  return "";
}

std::string OnOption(const std::string& name, const std::string& value) {
  if (name == "--mode") return ParseIndex(name, value, choices.mode);
  if (name == "--level") return ParseIndex(name, value, choices.level);
  if (name == "--vehicle") return ParseIndex(name, value, choices.vehicle);
  if (name == "--env") return ParseIndex(name, value, choices.env);
  if (name == "--campaign") return ParseIndex(name, value, choices.campaign, 1);
  if (name == "--autopilot") {
    choices.autopilot = true;
    return "";
  }
  if (name == "--quality") {
    for (int i = 0; i < 3; ++i)
      if (value == kQualityNames[i]) {
        choices.quality = i;
        return "";
      }
    return "--quality takes low, medium or high, not '" + value + "'";
  }
  if (name == "--show-fps") {
    choices.showFps = true;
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
  if (name == "--open-panel") {
    if (value != "pause" && value != "fail" && value != "win") return "--open-panel: expected pause, fail or win, not '" + value + "'";
    PanelShowcase::openPanel = value;
    return "";
  }
  if (name == "--bench-frames") {
    int frames = 0;
    std::string err = ParseIndex(name, value, frames);
    if (err.empty() && frames == 0) return "--bench-frames takes a number of frames from 1 to 999";
    if (err.empty()) FrameBench::Arm(frames);
    return err;
  }
  if (name == "--ghosts") {
    if (value != "on" && value != "off") return "--ghosts takes on or off, not '" + value + "'";
    choices.ghosts = value == "on" ? 1 : 0;
    return "";
  }
  if (name == "--replay") {
    // The player's own file: refused with a message, never moved.
    replay::ReadResult r = replay::ReadFile(value, false);
    if (!r.ok()) return "--replay: " + r.message;
    if (std::string note = replay::CompatibilityNote(r.run); !note.empty())
      std::fprintf(stderr, "skyramp: note: %s\n", note.c_str());
    replayChoice.set = true;
    replayChoice.run = r.run;
    choices.mode = r.run.mode;
    choices.level = r.run.level;
    choices.vehicle = r.run.vehicle;
    choices.env = r.run.env;
    return "";
  }
  if (name == "--open-window") {
    if (std::string err = MenuShowcase::Check(value); !err.empty()) return err;
    MenuShowcase::openWindow = value;
    return "";
  }
  return "";
}

// How many levels each mode, vehicles and skies the gameplay scene offers:
// the lists its level manager and spawner hold.
struct PlayLists {
  int levels[3] = {0, 0, 0};
  int vehicles = 0;
  int skies = 0;
  bool read = false;
};

PlayLists ReadPlayLists() {
  PlayLists l;
  nlohmann::json doc;
  std::string err;
  if (!sky::ContentLoader::ReadFile(sky::Assets::Resolve("scenes/" + std::string(kLevelScene) + ".json"), doc, err))
    return l;
  auto size = [](const nlohmann::json& c, const char* field) {
    return c.contains(field) && c[field].is_array() ? static_cast<int>(c[field].size()) : 0;
  };
  auto visit = [&](auto&& self, const nlohmann::json& obj) -> void {
    if (!obj.is_object()) return;
    if (obj.contains("components") && obj["components"].is_array())
      for (const auto& c : obj["components"]) {
        // A component that is not an object, or a type that is not a string,
        // is the loader's to name; here it simply is not one of ours.
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const std::string& type = c["type"].get_ref<const std::string&>();
        if (type == "MyLevelManager") {
          l.levels[0] = size(c, "LevelName");
          l.levels[1] = size(c, "GtStunt_LevelName");
          l.levels[2] = size(c, "mega_LevelName");
          l.skies = size(c, "skyBox");
          l.read = true;
        } else if (type == "VehicleSpawner") {
          l.vehicles = size(c, "vehiclesRefrences");
        }
      }
    if (obj.contains("children") && obj["children"].is_array())
      for (const auto& ch : obj["children"]) self(self, ch);
  };
  if (doc.contains("objects") && doc["objects"].is_array())
    for (const auto& o : doc["objects"]) visit(visit, o);
  return l;
}

std::string Range(const char* option, int count, const std::string& what) {
  if (count <= 0) return std::string(option) + ": " + what + " has none to choose from";
  return std::string(option) + " takes 0 to " + std::to_string(count - 1) + " for " + what;
}

// The choices must name something the game has: a level past the mode's
// list would play another level while storing and reporting this one.
std::string CheckOptions(const sky::app::Options& o) {
  if (FrameBench::armed() && (o.headless || !o.screenshot.empty()))
    return "--bench-frames times the window's frames: it runs without --headless and --screenshot";
  if (choices.mode > 2) return "--mode takes 0 (career), 1 (stunt) or 2 (mega ramp), not " + std::to_string(choices.mode);
  if (!choices.StartsLevel()) return "";
  PlayLists lists = ReadPlayLists();
  if (!lists.read) return "";  // the scene itself will say what is wrong with it
  int mode = choices.mode >= 0 ? choices.mode : sky::PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  if (mode != 0 && mode != 1) mode = 2;
  static const char* kModes[3] = {"the career levels", "the stunt levels", "the mega ramp levels"};
  if (choices.level >= lists.levels[mode]) return Range("--level", lists.levels[mode], kModes[mode]);
  if (choices.vehicle >= lists.vehicles) return Range("--vehicle", lists.vehicles, "the vehicles");
  if (choices.env >= lists.skies) return Range("--env", lists.skies, "the environments");
  return "";
}

std::string StartScene(const sky::app::Options&) { return choices.StartsLevel() ? kLevelScene : ""; }

Campaign campaign;

// The replayed run starts from what the recorded one started from, on a
// store of its own that the viewer's settings are copied into.
void StartReplay() {
  using sky::PrefsStore;
  const replay::Run& r = replayChoice.run;
  struct Kept {
    const std::string& key;
    float value;
    bool has;
  };
  std::vector<Kept> kept;
  for (const std::string* k : {&DatabaseStrings::SoundVolume, &DatabaseStrings::MusicVolume})
    kept.push_back({*k, PrefsStore::GetFloat(*k, 1), PrefsStore::HasKey(*k)});
  int quality = PrefsStore::GetInt(DatabaseStrings::QualityIndex, -1);
  PrefsStore::Close();
  static int n = 0;
  replayChoice.store = (std::filesystem::temp_directory_path() /
                        ("skyramp-replay-" + std::to_string(::getpid()) + "-" + std::to_string(n++)))
                           .string();
  std::error_code ec;
  std::filesystem::remove_all(replayChoice.store, ec);
  std::filesystem::create_directories(replayChoice.store, ec);
  std::atexit([] {
    std::error_code e;
    std::filesystem::remove_all(replayChoice.store, e);
  });
  PrefsStore::Open(replayChoice.store);
  PrefsStore::BeginBatch();
  for (const Kept& k : kept)
    if (k.has) PrefsStore::SetFloat(k.key, k.value);
  if (quality >= 0) PrefsStore::SetInt(DatabaseStrings::QualityIndex, quality);
  PrefsStore::SetInt(DatabaseStrings::UnlockKeyForMode(r.mode), r.unlockedBefore);
  PrefsStore::SetInt(DatabaseStrings::PreProfile, 1);
  PrefsStore::EndBatch();
  sky::Random::InitState(r.seed);
  sky::Time::SetFixedDeltaTime(r.fixedDeltaTime);
  ReplaySession::Play(r);
}

void BeforeStart(sky::Engine& engine, const sky::app::Options& o) {
  using sky::PrefsStore;
  ReplaySession::gameVersion = SKY_VERSION;
  ReplaySession::folder = replayChoice.set ? "" : sky::Application::dataPath() + "/replays";
  if (replayChoice.set) StartReplay();
  if (choices.quality >= 0) PrefsStore::SetInt(DatabaseStrings::QualityIndex, choices.quality);
  if (choices.ghosts >= 0) ReplayGhost::SetEnabled(choices.ghosts == 1);
  QualitySettingsAdjuster::showFpsEverywhere = choices.showFps;
  // A timed run measures one size at one level; a screenshot run's frame
  // times are simulated (the gallery's 10 a second would read as a slow
  // machine and shrink every picture).
  QualitySettingsAdjuster::holdSteps = FrameBench::armed() || !o.screenshot.empty();
  std::string first = o.scene.empty() ? StartScene(o) : o.scene;
  if (!first.empty() && first != sky::SceneManager::SceneNameAt(0)) {
    // They keep themselves across loads; the scratch scene goes with the first load.
    if (auto t = sky::Resources::Load(kRunServices)) {
      engine.NewScene("RunServices");
      sky::Instantiate(*t);
    }
  }
  PrefsStore::BeginBatch();  // the command line's choices: one write
  if (choices.mode >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedMode, choices.mode);
  if (choices.level >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedLevel, choices.level);
  if (choices.vehicle >= 0) PrefsStore::SetInt(DatabaseStrings::SelectedCar, choices.vehicle);
  if (choices.env >= 0) PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, choices.env);
  PrefsStore::EndBatch();  // (what a full disk refuses stays unsaved and is retried)
  // Milestone events are kept beside the progress, in the same data folder.
  sky::Analytics::Open(sky::Application::dataPath());
  // A campaign is played by the automated driver; --autopilot is implied.
  AutoDriver::engaged = !replayChoice.set && (choices.autopilot || choices.campaign > 0);
  sky::Application::SetAutomated(AutoDriver::engaged);
  if (sky::ads::AdService* ads = sky::ads::AdService::current()) ads->SetAutomatedViewer(AutoDriver::engaged);
  run.headless = o.headless;
  campaign.target = choices.campaign;
  if (o.headless && o.seconds < 0) run.limit = kDefaultHeadlessSeconds * (campaign.active() ? campaign.target : 1);
}

// A level's frames are timed once the player drives: the intro holds the car
// still under a camera that sees less than the chase camera does.
bool Driving() {
  CountDownAtStart* count = CountDownAtStart::instance.get();
  return GameActionManager::instance.get() != nullptr && count && count->released();
}

// The result is what the player would see: the win panel or the fail panel
// of the current gameplay scene opening. The manager's own fields are only
// read, never driven from here.
bool ShouldStop() {
  ReplaySession::Frame();
  MenuShowcase::Step();
  if (FrameBench::armed())
    return FrameBench::Frame(!choices.StartsLevel() || Driving());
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

// Exit status when the run's progress could not be stored (a locked save
// file, a full disk): a script must not take the run's result as kept.
constexpr int kExitNotSaved = 4;

// Two lines before the result: the run's pose hash over its driven steps
// (a replay of it must print the same), and what a replay found.
void PrintTrajectory() {
  if (!replayChoice.set) std::printf("ghost: %s\n", ReplaySession::ghostSource());
  std::printf("trajectory: steps=%u hash=%016llx\n", ReplaySession::stepsDriven(),
              static_cast<unsigned long long>(ReplaySession::trajectoryHash()));
  if (!replayChoice.set) return;
  const replay::Run& r = replayChoice.run;
  std::string note = replay::CompatibilityNote(r);
  if (ReplaySession::divergedAt() >= 0)
    std::printf("replay: diverged at step %lld of %u%s%s\n", static_cast<long long>(ReplaySession::divergedAt()),
                r.steps(), note.empty() ? "" : ": ", note.c_str());
  else if (ReplaySession::stepsDriven() != r.steps() || ReplaySession::trajectoryHash() != r.trajectoryHash)
    std::printf("replay: ended at step %u of %u, not where the recording ended%s%s\n", ReplaySession::stepsDriven(),
                r.steps(), note.empty() ? "" : ": ", note.c_str());
  else
    std::printf("replay: as recorded (%u steps)\n", r.steps());
}

int OnExit(const sky::app::Options& o) {
  sky::Analytics::Close();
  ReplaySession::End();
  using sky::PrefsStore;
  // One last try for values a locked or full disk refused during the run.
  PrefsStore::RetryUnsaved();
  bool saved = PrefsStore::allSaved();
  if (campaign.active()) {
    int wins = 0;
    for (const auto& l : campaign.levels) {
      wins += l.win ? 1 : 0;
      std::printf("result: %s seconds=%.1f coins=%d level=%d unlocked=%d\n", l.win ? "win" : "fail", l.seconds,
                  l.coins, l.level, l.unlocked);
    }
    // The figures are read back from the store: what it holds is the truth.
    int vehicles = OwnedVehicleCount(kMaxIndex + 1);
    std::printf("campaign: levels=%zu wins=%d coins=%d vehicles=%d unlocked=%d,%d,%d\n", campaign.levels.size(), wins,
                PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), vehicles,
                PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(0), 1),
                PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(1), 1),
                PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(2), 1));
    std::fflush(stdout);
    bool all = campaign.done() && wins == campaign.target;
    if (!saved) return kExitNotSaved;
    return all ? 0 : 1;
  }
  if (!o.headless || !run.sawLevel) return saved ? 0 : kExitNotSaved;  // a run outside a level has no result
  int mode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  int level = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
  int unlocked = PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(mode), 1);
  const char* word = run.outcome == Outcome::Win ? "win" : run.outcome == Outcome::Fail ? "fail" : "timeout";
  std::fflush(stderr);
  if (choices.autopilot && !replayChoice.set)
    std::printf("autopilot: profile=%s retries=%d\n", AutoDriver::engagedProfile.c_str(), AutoDriver::runRetries);
  PrintTrajectory();
  std::printf("result: %s seconds=%.1f coins=%d level=%d unlocked=%d saved=%s\n", word, sky::Time::unscaledTime(),
              run.coins, level, unlocked, saved ? "yes" : "no");
  std::fflush(stdout);
  if (!saved) return kExitNotSaved;
  return run.outcome == Outcome::Win ? 0 : 1;
}

// Every level's par ghost must still drive to a win in this build: each is
// re-simulated by the game itself, headless, a few at a time. A ghost that
// no longer does is stale (the physics or the level changed under it).
void CheckParGhosts(ContentCheckReport& report) {
  PlayLists lists = ReadPlayLists();
  if (!lists.read) return;  // the scene's own errors are reported already
  struct Job {
    std::string name;
    FILE* pipe = nullptr;
  };
  std::vector<std::string> files;
  for (int mode = 0; mode < 3; ++mode)
    for (int level = 0; level < lists.levels[mode]; ++level) {
      std::string name = ReplaySession::ParPath(mode, level);
      std::string path = sky::Assets::Resolve(name);
      replay::ReadResult r = replay::ReadFile(path, false);
      const char* fix = " (scripts/make-par-ghosts records them again)";
      if (!r.ok()) {
        report.errors.push_back(name + ": " + r.message + fix);
      } else if (r.run.mode != mode || r.run.level != level) {
        report.errors.push_back(name + ": it is a run of mode " + std::to_string(r.run.mode) + " level " +
                                std::to_string(r.run.level) + fix);
      } else if (r.run.outcome != replay::Outcome::Win) {
        report.errors.push_back(name + ": the recorded run is not a win" + fix);
      } else {
        files.push_back(name);
      }
    }
  std::error_code ec;
  std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    report.errors.push_back("cannot find the game's own program to re-simulate the par ghosts: " + ec.message());
    return;
  }
  std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("skyramp-par-check-" + std::to_string(::getpid()));
  size_t batch = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 6);
  int wins = 0;
  for (size_t at = 0; at < files.size(); at += batch) {
    std::vector<Job> jobs;
    for (size_t i = at; i < std::min(files.size(), at + batch); ++i) {
      std::filesystem::path data = scratch / std::to_string(i);
      std::filesystem::create_directories(data, ec);
      std::string cmd = "'" + exe + "' --headless --content '" + sky::Assets::ContentRoot() + "' --data '" +
                        data.string() + "' --replay '" + sky::Assets::Resolve(files[i]) + "' 2>&1";
      jobs.push_back({files[i], ::popen(cmd.c_str(), "r")});
    }
    for (Job& j : jobs) {
      std::string out;
      char buf[4096];
      while (j.pipe && std::fgets(buf, sizeof buf, j.pipe)) out += buf;
      if (j.pipe) ::pclose(j.pipe);
      bool same = out.find("\nreplay: as recorded") != std::string::npos;
      bool won = out.find("\nresult: win") != std::string::npos;
      if (same && won) {
        ++wins;
        continue;
      }
      size_t line = out.find("\nreplay: ");
      std::string why = line == std::string::npos ? "it did not re-simulate"
                                                   : out.substr(line + 1, out.find('\n', line + 1) - line - 1);
      report.errors.push_back(j.name + ": no longer drives to its win (" + why +
                              "); scripts/make-par-ghosts records the par ghosts again");
    }
  }
  std::filesystem::remove_all(scratch, ec);
  report.notes.push_back("par ghosts: " + std::to_string(wins) + " re-simulated to their win");
}

// --check-content [--no-size-rule] [--no-par-ghosts] [--content DIR]: loads and checks every
// content file (see dev/content_check.h), prints one line per problem and
// exits 0 when there is none, 1 otherwise. Nothing starts and nothing is
// stored (--headless and --data are taken and have nothing to do).
int RunContentCheck(int argc, char** argv) {
  ContentCheckRules rules;
  CLI::App cli("skyramp --check-content", "skyramp");
  cli.set_help_flag();
  cli.allow_extras();
  cli.allow_windows_style_options(false);
  std::string contentDir, dataDir;
  bool parGhosts = true;
  cli.add_flag("--check-content");
  cli.add_flag("--headless");
  cli.add_flag_callback("--no-size-rule", [&] { rules.listSizes = false; });
  cli.add_flag_callback("--no-par-ghosts", [&] { parGhosts = false; });
  cli.add_option("--content", contentDir);
  cli.add_option("--data", dataDir);  // nothing is stored: the folder is not even opened
  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);  // CLI11 reads the list from its back
  std::string bad;
  try {
    cli.parse(args);
    if (!cli.remaining().empty()) bad = cli.remaining().front();
  } catch (const CLI::ParseError&) {
    bad = cli.remaining().empty() ? std::string(argv[argc - 1]) : cli.remaining().front();
  }
  if (!bad.empty()) {
    std::fprintf(stderr, "skyramp: --check-content takes only --no-size-rule, --no-par-ghosts, --content DIR, --headless and --data DIR, not '%s'\n", bad.c_str());
    return 2;
  }
  if (!contentDir.empty()) sky::Assets::SetContentRoot(contentDir);
  sky::log::SetEcho(false);  // the loader's lines come back in the report
  ContentCheckReport report;
  {
    sky::Engine engine;
    engine.NewScene("ContentCheck");
    report = CheckContent(rules);
  }
  if (parGhosts) CheckParGhosts(report);
  for (const auto& n : report.notes) std::printf("note: %s\n", n.c_str());
  for (const auto& e : report.errors) std::printf("error: %s\n", e.c_str());
  std::printf("content check: %zu error%s\n", report.errors.size(), report.errors.size() == 1 ? "" : "s");
  std::fflush(stdout);
  return report.errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything starts: a packager's check needs no display.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--version") {
      std::printf("skyramp %s\n", SKY_VERSION);
      return 0;
    }
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--check-content") return RunContentCheck(argc, argv);
  sky::app::GameHooks hooks;
  hooks.options = {
      {"--mode", "M", "game mode: 0 career, 1 stunt, 2 mega ramp"},
      {"--level", "L", "level index within the mode (0 is the first)"},
      {"--vehicle", "V", "vehicle index (0 is the first)"},
      {"--env", "E", "environment index (the sky)"},
      {"--autopilot", "", "drive with the automated driver (presses the HUD's buttons)"},
      {"--quality", "Q", "store the graphics quality: low, medium or high"},
      {"--show-fps", "", "show the frame-rate overlay"},
      {"--campaign", "N", "with --autopilot: play N career levels through the menus, as a player"},
      {"--trace", "FILE", "write the car's pose at every physics step of the automated driver to FILE"},
      {"--driver", "PROFILE", "the automated driver's profile: full, or human (reacts late, never retries)"},
      {"--version", "", "print the version and exit"},
      {"--check-content", "", "check every content file and re-simulate the par ghosts (with --content DIR, --no-size-rule, --no-par-ghosts) and exit: 0 clean, 1 with errors"},
      {"--open-panel", "P", "open the pause, fail or win panel a second after control (for screenshots)"},
      {"--bench-frames", "N", "windowed: time N frames (of the level, if one is chosen), print fps and CPU per frame, exit"},
      {"--ghosts", "on|off", "store the setting that shows the ghost of the level's best run (or its par)"},
      {"--replay", "FILE", "play a recorded run (headless: re-simulate it and say whether it ran as recorded)"},
      {"--open-window", "W", "open a menu window: first-run, main, car0..car7, environments, modes, levels, settings, profile, exit"},
  };
  hooks.checkOptions = CheckOptions;
  hooks.startScene = StartScene;
  hooks.onOption = OnOption;
  hooks.beforeStart = BeforeStart;
  hooks.shouldStop = ShouldStop;
  hooks.onExit = OnExit;
  hooks.frameTime = ReplayViewer::FrameTime;
  return sky::app::Run(argc, argv, hooks);
}
