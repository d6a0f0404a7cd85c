#include "play/replay_session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <cmath>
#include <limits>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"
#include "play/replay_ghost.h"
#include "play/replay_viewer.h"
#include "flow/scene_names.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/core/settings.h"
#include "play/watchvideo.h"
#include "state/database_strings.h"

namespace {

enum class Mode { Recording, Playing };

struct State {
  Mode mode = Mode::Recording;
  replay::Run run;              // recording: what is being written; playing: what is played
  sky::Ref<GameActionManager> level;  // the level the run belongs to
  bool inLevel = false;
  bool finished = false;        // the result panel opened
  uint64_t levelStartStep = 0;
  bool anchored = false;
  uint64_t anchorStep = 0;      // engine step of control step 0
  uint64_t lastReadStep = 0;    // engine step the wheels last read on
  bool readThisStep = false;
  replay::TrajectoryHash hash;
  uint32_t driven = 0;
  int64_t diverged = -1;
  bool ranOut = false;
  size_t nextEvent = 0;         // playback: the first event not applied yet
  bool applying = false;        // playback: the events' own presses
  bool skipped = false;         // playback: the count's skip was applied
  bool failSeen = false;        // the fail panel was open at the last frame
  std::shared_ptr<const replay::Run> ghostRun;
  sky::Ref<ReplayGhost> ghost;
  bool ghostMade = false;
  const char* ghostSource = "none";
  bool viewerMade = false;
  // Watching from the panels: the player's selection, put back once the
  // watched level has its car, and the mode to go back to afterwards.
  bool watching = false;
  bool watchStarted = false;
  bool selectionSaved = false;
  int savedMode = 0, savedLevel = 0, savedCar = 0, savedEnv = 0;
};


State g;

void RestoreSelection() {
  if (!g.selectionSaved) return;
  g.selectionSaved = false;
  using sky::PrefsStore;
  PrefsStore::BeginBatch();
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, g.savedMode);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, g.savedLevel);
  PrefsStore::SetInt(DatabaseStrings::SelectedCar, g.savedCar);
  PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, g.savedEnv);
  PrefsStore::EndBatch();
}

// The panels' "Replay" button, made once per panel, under its buttons.
void OfferReplay(sky::GameObject* panel) {
  if (!panel || panel->transform()->Find("Replay")) return;
  sky::GameObject* b = sky::GameObject::Create("Replay", panel->transform());
  auto* rt = b->AddComponent<sky::RectTransform>();
  rt->SetAnchoredPosition({0, -262});
  rt->SetSizeDelta({260, 56});
  b->AddComponent<sky::Image>()->color = sky::Color(0.16f, 0.2f, 0.3f, 0.92f);
  b->AddComponent<sky::Button>()->onClick.AddListener([] { ReplaySession::WatchLast(); });
  sky::GameObject* label = sky::GameObject::Create("Label", b->transform());
  auto* lr = label->AddComponent<sky::RectTransform>();
  lr->SetAnchors({0, 0}, {1, 1});
  lr->SetSizeDelta({0, 0});
  auto* t = label->AddComponent<sky::Text>();
  t->text = "REPLAY";
  t->fontSize = 30;
  t->font = sky::FontFace::Display;
  t->alignment = sky::TextAnchor::MiddleCenter;
  t->color = sky::Color(1, 1, 1, 1);
}

int64_t ControlStep(uint64_t engineStep) { return static_cast<int64_t>(engineStep) - static_cast<int64_t>(g.anchorStep); }

bool Pose(float out[7]) {
  GameActionManager* gam = GameActionManager::instance.get();
  sky::GameObject* car = gam ? gam->selectedVehicle.get() : nullptr;
  if (!car) return false;
  sky::Vec3 p = car->transform()->position();
  sky::Quat q = car->transform()->rotation();
  float v[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
  for (int i = 0; i < 7; ++i) out[i] = v[i];
  return true;
}

void Apply(const replay::Event& e) {
  HUDListnerController* hud = HUDListnerController::instance.get();
  g.applying = true;
  switch (e.kind) {
    case replay::EventKind::BrakeDown: if (hud) hud->OnPress_Brake(); break;
    case replay::EventKind::BrakeUp: if (hud) hud->OnRelease_Brake(); break;
    case replay::EventKind::Retry: if (hud) hud->OnPress_Retry(); break;
    case replay::EventKind::SkipStart: if (hud) hud->OnPress_SkipStartAnimation(); break;
    case replay::EventKind::Revive: {
      GameActionManager* gam = GameActionManager::instance.get();
      sky::GameObject* car = gam ? gam->selectedVehicle.get() : nullptr;
      if (auto* w = car ? car->GetComponent<watchvideo>() : nullptr) w->watchedViedo();
      break;
    }
  }
  g.applying = false;
}

// Playback: every event of control step `step` and `phase` not applied yet.
void ApplyDue(int64_t step, uint8_t phase) {
  const auto& ev = g.run.events;
  while (g.nextEvent < ev.size()) {
    const replay::Event& e = ev[g.nextEvent];
    if (e.kind == replay::EventKind::SkipStart) {
      ++g.nextEvent;  // applied by Frame, before control
      continue;
    }
    if (static_cast<int64_t>(e.step) > step || (static_cast<int64_t>(e.step) == step && e.phase > phase)) return;
    Apply(e);
    ++g.nextEvent;
  }
}

void BeginLevel(GameActionManager* gam) {
  if (g.watching && g.watchStarted) {
    // The watched run is over: back to recording the player's own runs.
    RestoreSelection();
    g.watching = false;
    g.mode = Mode::Recording;
  }
  if (g.watching) g.watchStarted = true;
  g.level = gam;
  g.inLevel = true;
  g.finished = false;
  g.levelStartStep = sky::Time::stepCount();
  g.anchored = false;
  g.readThisStep = false;
  g.hash = {};
  g.driven = 0;
  g.diverged = -1;
  g.ranOut = false;
  g.nextEvent = 0;
  g.skipped = false;
  g.failSeen = false;
  g.ghostRun.reset();
  g.ghost = nullptr;
  g.ghostMade = false;
  g.ghostSource = "none";
  g.viewerMade = false;
  if (g.mode == Mode::Playing) return;
  using sky::PrefsStore;
  replay::Run r;
  r.gameVersion = ReplaySession::gameVersion;
  r.seed = sky::Random::seed();
  r.mode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
  if (r.mode != 0 && r.mode != 1) r.mode = 2;
  r.level = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
  r.vehicle = PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0);
  r.env = PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, 0);
  r.fixedDeltaTime = sky::Time::fixedDeltaTime();
  r.unlockedBefore = PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(r.mode), 1);
  g.run = std::move(r);
  if (!ReplayGhost::enabled()) return;
  // A best from another physics drove another track: the par (recorded
  // again with every change) stands in for it.
  std::error_code ec;
  std::string best = ReplaySession::BestPath(g.run.mode, g.run.level, g.run.vehicle);
  if (!ReplaySession::folder.empty() && std::filesystem::exists(best, ec)) {
    replay::ReadResult b = replay::ReadFile(best);
    if (!b.ok()) sky::log::Warn(b.message);
    else if (b.run.physicsVersion == replay::kPhysicsVersion) g.ghostRun = std::make_shared<replay::Run>(std::move(b.run));
    if (g.ghostRun) g.ghostSource = "best";
  }
  if (!g.ghostRun) {
    std::string par = sky::Assets::Resolve(ReplaySession::ParPath(g.run.mode, g.run.level));
    if (std::filesystem::exists(par, ec)) {
      replay::ReadResult p = replay::ReadFile(par, false);
      if (!p.ok()) sky::log::Warn(p.message);
      else if (p.run.physicsVersion == replay::kPhysicsVersion) g.ghostRun = std::make_shared<replay::Run>(std::move(p.run));
      if (g.ghostRun) g.ghostSource = "par";
    }
  }
}

void FinishLevel(replay::Outcome outcome, int coins) {
  g.finished = true;
  if (g.mode == Mode::Playing) return;
  g.run.outcome = outcome;
  g.run.coins = coins;
  g.run.seconds = static_cast<float>(sky::Time::unscaledTime());
  g.run.trajectoryHash = g.hash.value;
  if (!ReplaySession::folder.empty()) ReplaySession::Keep(g.run);
}


// A result panel opens inside a step; the run ends at that step, not at the
// frame that notices it (a frame holds more steps at a lower frame rate).
bool ResultShown() {
  GameActionManager* gam = GameActionManager::instance.get();
  if (!gam) return false;
  return (gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy()) ||
         (gam->failPanal && gam->failPanal->activeInHierarchy());
}

}  // namespace

sky::DriverInputs ReplaySession::Inputs(const sky::DriverInputs& fromHud) {
  if (!sky::Time::inFixedStep() || !g.inLevel || g.finished || ResultShown()) return fromHud;
  uint64_t step = sky::Time::stepCount();
  if (g.readThisStep && g.lastReadStep == step) {
    // A second read in one step: the same answer.
    if (g.mode == Mode::Recording || g.run.inputs.empty()) return g.mode == Mode::Recording ? fromHud : sky::DriverInputs{};
    int64_t i = ControlStep(step);
    return i >= 0 && i < static_cast<int64_t>(g.run.inputs.size()) ? g.run.inputs[static_cast<size_t>(i)] : sky::DriverInputs{};
  }
  if (!g.anchored) {
    g.anchored = true;
    g.anchorStep = step;
  }
  g.lastReadStep = step;
  g.readThisStep = true;
  int64_t i = ControlStep(step);
  // What was pressed before this read when it was recorded (a retry puts the
  // car back) comes before the pose is checked, as it did then.
  if (g.mode != Mode::Recording) ApplyDue(i, 0);
  float pose[7] = {0, 0, 0, 1, 0, 0, 0};
  uint8_t check = Pose(pose) ? g.hash.Add(pose) : 0;
  ++g.driven;
  if (g.mode == Mode::Recording) {
    if (i % replay::kPoseEvery == 0) {
      replay::Pose p;
      std::copy(pose, pose + 7, p.v);
      g.run.poses.push_back(p);
    }
    g.run.inputs.push_back(fromHud);
    g.run.checks.push_back(check);
    return fromHud;
  }
  size_t at = static_cast<size_t>(i);
  if (g.diverged < 0 && at < g.run.checks.size() && g.run.checks[at] != check) g.diverged = i;
  if (at >= g.run.inputs.size()) {
    g.ranOut = true;
    return {};
  }
  sky::DriverInputs in = g.run.inputs[at];
  // The HUD's own readouts (the nitro camera) follow the recording too.
  HUDListnerController::gasInput = in.gas;
  HUDListnerController::brakeInput = in.brake;
  HUDListnerController::handbrakeInput = in.handbrake;
  HUDListnerController::steerInput = in.steer;
  HUDListnerController::nosInput = in.nos;
  return in;
}

void ReplaySession::AfterWheelsRead() {
  if (g.mode != Mode::Playing || !sky::Time::inFixedStep() || !g.anchored || g.finished) return;
  if (!g.readThisStep || g.lastReadStep != sky::Time::stepCount()) return;
  ApplyDue(ControlStep(g.lastReadStep), 1);
}

bool ReplaySession::Event(replay::EventKind kind) {
  if (g.mode == Mode::Playing) return g.applying || !g.inLevel;
  // A watched video takes a failed run on: it goes on being recorded.
  if (kind == replay::EventKind::Revive && g.finished && g.run.outcome == replay::Outcome::Fail) g.finished = false;
  if (!g.inLevel || g.finished) return true;
  replay::Event e;
  e.kind = kind;
  uint64_t step = sky::Time::stepCount();
  if (kind == replay::EventKind::SkipStart || !g.anchored) {
    // Before control there are no control steps: the skip counts from the
    // level's start, anything else lands on the first driven step.
    e.step = kind == replay::EventKind::SkipStart ? static_cast<uint32_t>(step - g.levelStartStep) : 0;
  } else if (sky::Time::inFixedStep()) {
    e.step = static_cast<uint32_t>(ControlStep(step));
    e.phase = g.readThisStep && g.lastReadStep == step ? 1 : 0;
  } else {
    e.step = static_cast<uint32_t>(ControlStep(step + 1));  // heard at the next step
  }
  g.run.events.push_back(e);
  return true;
}

void ReplaySession::Frame() {
  GameActionManager* gam = GameActionManager::instance.get();
  bool live = gam && gam->gameObject() && gam->gameObject()->activeInHierarchy();
  if (!live) {
    if (g.inLevel && !g.finished) End();
    g.inLevel = false;
    return;
  }
  if (!g.inLevel || g.level.get() != gam) {
    if (g.inLevel && !g.finished) End();
    BeginLevel(gam);
  }
  if (g.ghostRun && !g.ghostMade && gam->selectedVehicle) {
    g.ghostMade = true;
    g.ghost = ReplayGhost::Create(gam->selectedVehicle.get(), g.ghostRun);
  }
  if (g.mode == Mode::Playing && !g.viewerMade && !sky::Application::isHeadless()) {
    g.viewerMade = true;
    sky::GameObject::Create("ReplayViewer")->AddComponent<ReplayViewer>();
  }
  if (g.mode == Mode::Playing && !g.anchored && !g.skipped) {
    // A skipped count, at the step of the level it was pressed on (as near
    // as a frame can put it: before control there is no step to wait for).
    for (const replay::Event& e : g.run.events)
      if (e.kind == replay::EventKind::SkipStart && sky::Time::stepCount() - g.levelStartStep >= e.step) {
        g.skipped = true;
        Apply(e);
        break;
      }
  }
  // A fail counts when its panel opens, not while a revived run waits for
  // it to close.
  bool failOpen = gam->failPanal && gam->failPanal->activeInHierarchy();
  bool failOpened = failOpen && !g.failSeen;
  g.failSeen = failOpen;
  // The selection goes back as soon as the watched car stands in the level.
  if (g.watching && g.anchored) RestoreSelection();
  if (!sky::Application::isHeadless() && g.finished && !g.run.inputs.empty()) {
    if (gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy()) OfferReplay(gam->stuntWinPanel.get());
    if (failOpen) OfferReplay(gam->failPanal.get());
  }
  if (g.finished) return;
  if (gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy())
    FinishLevel(replay::Outcome::Win, gam->randomCoin);
  else if (failOpened)
    FinishLevel(replay::Outcome::Fail, 0);
}

void ReplaySession::End() {
  if (!g.inLevel || g.finished) return;
  FinishLevel(replay::Outcome::None, 0);
}

void ReplaySession::Play(const replay::Run& run) {
  Reset();
  g.mode = Mode::Playing;
  g.run = run;
}

bool ReplaySession::playing() { return g.mode == Mode::Playing; }
bool ReplaySession::watching() { return g.watching; }

void ReplaySession::WatchLast() {
  if (g.run.inputs.empty()) return;
  using sky::PrefsStore;
  if (!g.selectionSaved) {
    g.savedMode = PrefsStore::GetInt(DatabaseStrings::SelectedMode, 0);
    g.savedLevel = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
    g.savedCar = PrefsStore::GetInt(DatabaseStrings::SelectedCar, 0);
    g.savedEnv = PrefsStore::GetInt(DatabaseStrings::EnviornmnetSelection, 0);
    g.selectionSaved = true;
  }
  const replay::Run& r = g.run;
  PrefsStore::BeginBatch();
  PrefsStore::SetInt(DatabaseStrings::SelectedMode, r.mode);
  PrefsStore::SetInt(DatabaseStrings::SelectedLevel, r.level);
  PrefsStore::SetInt(DatabaseStrings::SelectedCar, r.vehicle);
  PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, r.env);
  PrefsStore::EndBatch();
  g.mode = Mode::Playing;
  g.watching = true;
  g.watchStarted = false;
  sky::Random::InitState(r.seed);
  sky::Time::SetTimeScale(1);
  sky::SceneManager::LoadScene(scenes::kGamePlay);
}
int64_t ReplaySession::divergedAt() { return g.diverged; }
uint32_t ReplaySession::stepsDriven() { return g.driven; }
uint64_t ReplaySession::trajectoryHash() { return g.hash.value; }
bool ReplaySession::ranOut() { return g.ranOut; }
const replay::Run& ReplaySession::current() { return g.run; }

int64_t ReplaySession::controlStep() {
  if (!g.inLevel || !g.anchored) return -1;
  return ControlStep(sky::Time::stepCount());
}

float ReplaySession::Checkpoint() {
  if (!g.inLevel || !g.anchored) return std::numeric_limits<float>::quiet_NaN();
  int64_t step = ControlStep(sky::Time::stepCount() + (sky::Time::inFixedStep() ? 0 : 1));
  size_t n = g.mode == Mode::Recording ? g.run.checkpoints.size() : 0;
  if (g.mode == Mode::Recording && !g.finished) g.run.checkpoints.push_back(static_cast<uint32_t>(std::max<int64_t>(0, step)));
  if (!g.ghostRun || n >= g.ghostRun->checkpoints.size()) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>((step - static_cast<int64_t>(g.ghostRun->checkpoints[n])) * static_cast<double>(g.run.fixedDeltaTime));
}

std::shared_ptr<const replay::Run> ReplaySession::ghostRun() { return g.ghostRun; }
const char* ReplaySession::ghostSource() { return g.ghostSource; }

std::string ReplaySession::ParPath(int mode, int level) {
  char name[64];
  std::snprintf(name, sizeof name, "replays/par-m%d-l%02d.skyreplay", mode, level);
  return name;
}

std::string ReplaySession::LastPath() { return folder + "/last.skyreplay"; }

std::string ReplaySession::BestPath(int mode, int level, int vehicle) {
  char name[96];
  std::snprintf(name, sizeof name, "/best-m%d-l%02d-v%d.skyreplay", mode, level, vehicle);
  return folder + name;
}

std::string ReplaySession::Keep(const replay::Run& run) {
  if (folder.empty()) return "";
  std::string err = replay::WriteFile(LastPath(), run);
  if (!err.empty()) {
    sky::log::Warn("the run's replay was not kept: ", err);
    return err;
  }
  if (run.outcome != replay::Outcome::Win) return "";
  std::string best = BestPath(run.mode, run.level, run.vehicle);
  std::error_code ec;
  if (std::filesystem::exists(best, ec)) {
    replay::ReadResult old = replay::ReadFile(best);
    if (!old.ok()) sky::log::Warn(old.message);
    // A best from another physics cannot be raced any more: a new win replaces it.
    if (old.ok() && old.run.outcome == replay::Outcome::Win && old.run.physicsVersion == replay::kPhysicsVersion &&
        old.run.steps() <= run.steps())
      return "";
  }
  err = replay::WriteFile(best, run);
  if (!err.empty()) sky::log::Warn("the level's best run was not kept: ", err);
  return err;
}

void ReplaySession::Reset() { g = State{}; }
