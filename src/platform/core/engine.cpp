/*
 * Runs the game frame by frame. Frame moves the clock on, delivers pending Starts, runs the
 * physics steps the banked time pays for, then Update, delayed calls, routines, LateUpdate,
 * drawing and the deferred work, in that order. Components join a list per callback in OnActivated
 * or, if they have a Start, in RunStarts; OnDeactivated only blanks their slot, so the lists can
 * change while they are walked. Delayed calls wait in two heaps, one per clock. Routines share one
 * list, which RunRoutines sweeps. Scene loading builds through ContentLoader and activates the
 * result.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/content_loader.h"
#include "platform/core/game_object_internal.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {
namespace {
Engine* g_engine = nullptr;

std::vector<detail::AdoptState>& StateKinds() {
  static std::vector<detail::AdoptState> kinds;
  return kinds;
}
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

bool CallLater(const Engine::Call& a, const Engine::Call& b) {
  // std heap is a max-heap: "later" calls sink.
  if (a.due != b.due) return a.due > b.due;
  // Calls due at the same time run in the order they were scheduled.
  return a.seq > b.seq;
}
}  // namespace

// ------------------------------------------------------------------ Engine

Engine::Engine() {
  assert(!g_engine && "one engine at a time");
  g_engine = this;
  // Take over what was set before this engine started; the rest starts from
  // the defaults.
  for (auto adopt : StateKinds()) states_.push_back(adopt());
  for (auto reset : Resets()) reset();
  auto keep = std::make_unique<Scene>();
  keep->name_ = "DontDestroyOnLoad";
  keep->loaded_ = true;
  keepScene = keep.get();
  scenes.push_back(std::move(keep));
}

// The order matters: objects go first, while the engine can still be reached from their callbacks;
// then the coroutine frames, which a handle does not free by itself; then the emptied scenes.
Engine::~Engine() {
  // Tear down every scene so that components see OnDisable / OnDestroy.
  for (auto& s : scenes) {
    while (!s->roots_.empty()) DestroyNow(s->roots_.back().get());
  }
  for (auto& r : routines_)
    if (r->h) r->h.destroy();
  routines_.clear();
  scenes.clear();
  g_engine = nullptr;
}

Engine& Engine::Get() {
  assert(g_engine && "no engine");
  return *g_engine;
}
Engine* Engine::TryGet() { return g_engine; }

int detail::RegisterEngineState(AdoptState adopt) {
  StateKinds().push_back(adopt);
  return static_cast<int>(StateKinds().size()) - 1;
}

void ResetWithEveryEngine(void (*reset)()) { Resets().push_back(reset); }

void* Engine::LocalState(int slot) {
  // Asked for many times a step (every setting look-up): the made ones first.
  if (static_cast<size_t>(slot) < states_.size()) return states_[static_cast<size_t>(slot)].get();
  const auto& kinds = StateKinds();
  while (states_.size() < kinds.size()) states_.push_back(kinds[states_.size()]());
  return states_[static_cast<size_t>(slot)].get();
}

void Engine::AddService(EngineService* s) { services_.push_back(s); }
void Engine::RemoveService(EngineService* s) {
  services_.erase(std::remove(services_.begin(), services_.end(), s), services_.end());
}

// Visits the entries present at the start. Components added meanwhile land beyond n and wait for
// the next dispatch; removed ones leave a null slot, so positions hold and a component deactivated
// by an earlier one is skipped.
template <class Fn>
static void DispatchList(std::vector<Component*>& l, bool& dirty, int k, Fn fn) {
  size_t n = l.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l[i];
    if (c) fn(c);
  }
  if (dirty) {
    // Closes the gaps in order and stores the new positions: of three slots with the middle one
    // null, the third moves from index 2 to 1. With a stale index OnDeactivated would blank
    // another component's slot.
    size_t w = 0;
    for (size_t i = 0; i < l.size(); ++i) {
      if (!l[i]) continue;
      l[i]->state.listIndex[k] = static_cast<int>(w);
      l[w++] = l[i];
    }
    l.resize(w);
    dirty = false;
  }
}

void Engine::SetAppPaused(bool paused) {
  if (paused == appPaused_) return;
  appPaused_ = paused;
  for (auto* s : services_) s->OnAppPause(paused);
}

void Engine::PausedFrame() {
  Clock& c = clock;
  c.deltaTime = 0;
  c.unscaledDeltaTime = 0;
  for (auto* s : services_) s->BeginFrame();
  for (auto* s : services_) s->Render();
  for (auto* s : services_) s->GUI();
  for (auto* s : services_) s->EndFrame();
  ++c.frame;
}

void Engine::Frame(float realSeconds) {
  Clock& c = clock;
  realSeconds = std::max(0.0f, realSeconds);
  c.appDeltaTime = std::min(realSeconds, c.maximumDeltaTime);
  if (appPaused_) {
    PausedFrame();
    return;
  }
  c.unscaledDeltaTime = realSeconds;
  c.unscaledTime += realSeconds;
  // With a maximum of 0.1, a hitch of 2 seconds adds 2 to unscaledTime but only 0.1, times
  // timeScale, to time, and 0.1 to the accumulator, which bounds the steps run to catch up.
  float capped = std::min(realSeconds, c.maximumDeltaTime);
  c.deltaTime = capped * c.timeScale;
  c.time += c.deltaTime;

  for (auto* s : services_) s->BeginFrame();
  RunStarts();

  // Paused time banks nothing: resuming does not make up the pause in steps.
  if (c.timeScale > 0) c.accumulator += capped;
  float frameDelta = c.deltaTime;
  // The accumulator holds real time, so slow motion makes a step dearer: 0.02 at timeScale 0.5
  // costs 0.04, and half as many steps run per second. timeScale is read again each turn because a
  // callback may change it; at 0 the loop ends before the division.
  while (c.timeScale > 0) {
    double cost = static_cast<double>(c.fixedDeltaTime) / c.timeScale;
    if (c.accumulator + 1e-9 < cost) break;
    c.inFixed = true;
    c.deltaTime = c.fixedDeltaTime;
    ++c.steps;
    DispatchList(lists_[1], listDirty_[1], 1, [](Component* x) { x->FixedUpdate(); });
    for (auto* s : services_) s->PhysicsStep(c.fixedDeltaTime);
    for (auto* s : services_) s->AfterPhysicsStep();
    c.fixedTime += c.fixedDeltaTime;
    c.accumulator -= cost;
    // Physics time adds up the step length in floating point: a call due
    // exactly n steps on must not slip to step n + 1 by a rounding.
    RunDueCalls(fixedCalls_, c.fixedTime + 1e-5);
    RunFixedRoutines();
    c.inFixed = false;
    c.deltaTime = frameDelta;
    RunStarts();
  }
  if (c.accumulator < 0) c.accumulator = 0;
  // Share of the next step already banked: 0.005 at timeScale 1, with steps of 0.02, gives 0.25.
  c.stepFraction = c.timeScale > 0
                       ? static_cast<float>(std::clamp(c.accumulator * c.timeScale / c.fixedDeltaTime, 0.0, 1.0))
                       : c.stepFraction;  // paused: the picture holds still
  for (auto* s : services_) s->AfterFixedSteps();

  DispatchList(lists_[0], listDirty_[0], 0, [](Component* x) { x->Update(); });
  RunDueCalls(calls_, c.time);
  RunRoutines();
  DispatchList(lists_[2], listDirty_[2], 2, [](Component* x) { x->LateUpdate(); });
  for (auto* s : services_) s->Render();
  for (auto* s : services_) s->GUI();
  DispatchList(lists_[3], listDirty_[3], 3, [](Component* x) { x->OnGUI(); });
  RunDestroys();
  RunPending();
  for (auto* s : services_) s->EndFrame();
  ++c.frame;
}

void Engine::RunStarts() {
  // A Start may activate more components, which queue themselves here; taking the batch out first
  // keeps the walk valid, and the loop runs until nothing new arrives.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      // Things may have changed since queuing. A component disabled in the meantime is dropped
      // unstarted, and OnActivated queues it again when it is next enabled.
      if (!c || c->state.started || !c->state.enabledCalled || c->state.destroyPending) continue;
      // Set before the call, so that a Start which switches its component off and on does not
      // queue a second one.
      c->state.started = true;
      c->Start();
      if (c->state.enabledCalled) {
        for (int k = 0; k < 4; ++k) {
          static const uint32_t flags[4] = {kHasUpdate, kHasFixedUpdate, kHasLateUpdate, kHasOnGUI};
          if ((c->Type().callbacks & flags[k]) && c->state.listIndex[k] < 0) {
            c->state.listIndex[k] = static_cast<int>(lists_[k].size());
            lists_[k].push_back(c);
          }
        }
      }
    }
  }
}

// Types with a Start stay out of the lists until RunStarts has called it, so no Update comes
// before Start; the others count as started at once.
void Engine::OnActivated(Component* c) {
  uint32_t cb = c->Type().callbacks;
  if (!c->state.started) {
    if (cb & kHasStart) {
      pendingStart_.push_back(c);
      return;
    }
    c->state.started = true;
  }
  // The order gives the list numbers used by Frame: 0 Update, 1 FixedUpdate, 2 LateUpdate, 3
  // OnGUI. RunStarts holds the same table, and the two must agree.
  static const uint32_t flags[4] = {kHasUpdate, kHasFixedUpdate, kHasLateUpdate, kHasOnGUI};
  for (int k = 0; k < 4; ++k)
    if ((cb & flags[k]) && c->state.listIndex[k] < 0) {
      c->state.listIndex[k] = static_cast<int>(lists_[k].size());
      lists_[k].push_back(c);
    }
}

// Blanks the slot instead of erasing it, as a walk over the list may be under way; the dirty flag
// has DispatchList close the gap.
void Engine::OnDeactivated(Component* c) {
  for (int k = 0; k < 4; ++k) {
    int i = c->state.listIndex[k];
    if (i < 0) continue;
    lists_[k][static_cast<size_t>(i)] = nullptr;
    c->state.listIndex[k] = -1;
    listDirty_[k] = true;
  }
}

// ---------------------------------------------------------- delayed calls

void Engine::ScheduleCall(Component* owner, std::string name, std::function<void(Component*)> fn,
                          float delay, float repeat) {
  bool fixed = clock.inFixed;
  Call call{(fixed ? clock.fixedTime : clock.time) + std::max(0.0f, delay), ++callSeq_, owner->id(),
            std::move(name), std::move(fn), repeat};
  call.fixed = fixed;
  auto& heap = fixed ? fixedCalls_ : calls_;
  heap.push_back(std::move(call));
  std::push_heap(heap.begin(), heap.end(), CallLater);
}

// Only marks the calls: erasing would upset the heap order or a batch being run. A marked call is
// dropped when it comes due. A null name takes all the owner's calls.
void Engine::CancelCalls(Component* owner, const std::string* name) {
  for (auto* list : {&calls_, &fixedCalls_, &dueBatch_})
    for (auto& c : *list)
      if (c.owner == owner->id() && (!name || c.name == *name)) c.cancelled = true;
}

bool Engine::HasCall(const Component* owner, const std::string& name) const {
  for (auto* list : {&calls_, &fixedCalls_})
    for (auto& c : *list)
      if (!c.cancelled && c.owner == owner->id() && c.name == name) return true;
  return false;
}

size_t Engine::pendingCallCount() const {
  auto live = [](const Call& c) { return !c.cancelled; };
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), live) +
                             std::count_if(fixedCalls_.begin(), fixedCalls_.end(), live));
}

void Engine::RunDueCalls(std::vector<Call>& heap, double now) {
  // One batch buffer serves both clocks: the steps' batches are done before
  // the frame's begins.
  dueBatch_.clear();
  // The due calls leave the heap before any of them runs. A call they schedule, even with no
  // delay, waits for the next pass, so one that keeps rescheduling itself cannot hold up the
  // frame.
  while (!heap.empty() && heap.front().due <= now + 1e-9) {
    std::pop_heap(heap.begin(), heap.end(), CallLater);
    dueBatch_.push_back(std::move(heap.back()));
    heap.pop_back();
  }
  // A call may cancel others of this batch (or itself): CancelCalls sees the batch.
  for (size_t i = 0; i < dueBatch_.size(); ++i) {
    if (dueBatch_[i].cancelled) continue;
    auto* owner = static_cast<Component*>(Object::Resolve(dueBatch_[i].owner));
    if (!owner) continue;  // gone with its component
    auto fn = dueBatch_[i].fn;
    fn(owner);
    Call& call = dueBatch_[i];
    // The next time counts from `due`, not from now, so lateness does not add up: due at 1.0 and
    // run at 1.1 with a repeat of 0.5, the next is at 1.5. A negative repeat means once; 0 becomes
    // 0.001. The tests come after the call, which may have cancelled itself or destroyed its
    // owner.
    if (call.repeat >= 0 && !call.cancelled && Object::Resolve(call.owner)) {
      Call again = call;
      again.due = call.due + std::max(0.001f, call.repeat);
      again.seq = ++callSeq_;
      heap.push_back(std::move(again));
      std::push_heap(heap.begin(), heap.end(), CallLater);
    }
  }
  dueBatch_.clear();
}

// -------------------------------------------------------------- routines

RoutineId Engine::StartRoutine(Component* owner, Routine r) {
  Routine::Handle h = r.Release();
  if (!h) return {};
  auto run = std::make_unique<Running>();
  run->id = ++routineSeq_;
  run->owner = owner->id();
  run->h = h;
  h.promise().owner = run->id;
  Running* raw = run.get();
  routines_.push_back(std::move(run));
  // Saved and put back because a running routine may start another. While it is set, RunRoutines
  // does not sweep, so `raw` stays valid; the unique_ptr keeps its address when the vector grows.
  Running* prev = resuming_;
  resuming_ = raw;
  h.resume();  // runs at once up to its first wait
  resuming_ = prev;
  return {raw->id};
}

// Only clears the flag, since the routine may be the one now running and a coroutine must be
// suspended to be destroyed; the sweep frees it.
void Engine::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id.value) r->active = false;
}

void Engine::StopRoutinesOf(const Component* c) {
  for (auto& r : routines_)
    if (r->owner == c->id()) r->active = false;
}

size_t Engine::runningRoutineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) {
    return r->active && r->h && !r->h.done();
  }));
}

void Engine::ArmWait(Routine::promise_type& p) { p.wait.frame = clock.frame + 1; }

void Engine::RunFixedRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    Running* r = routines_[i].get();
    if (!r->active || r->h.done()) continue;
    WaitState& w = r->h.promise().wait;
    if (!w.fixedClock) continue;
    if (!Object::Resolve(r->owner)) {
      r->active = false;
      continue;
    }
    if (clock.steps < w.step || clock.fixedTime + 1e-5 < w.until) continue;
    // Cleared before resuming, because the routine sets its next wait while it runs and a later
    // reset would wipe it.
    w = WaitState{};
    Running* prev = resuming_;
    resuming_ = r;
    r->h.resume();
    resuming_ = prev;
  }
}

void Engine::RunRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    Running* r = routines_[i].get();
    if (!r->active || r->h.done()) continue;
    if (!Object::Resolve(r->owner)) {
      r->active = false;
      continue;
    }
    WaitState& w = r->h.promise().wait;
    if (w.fixedClock) continue;  // physics time: resumed inside a step
    bool ready = false;
    switch (w.kind) {
      case WaitState::None:
      case WaitState::Frame: ready = clock.frame >= w.frame; break;
      case WaitState::ScaledTime: ready = clock.frame >= w.frame && clock.time + 1e-9 >= w.until; break;
      case WaitState::RealTime: ready = clock.frame >= w.frame && clock.unscaledTime + 1e-9 >= w.until; break;
      case WaitState::Condition: ready = clock.frame >= w.frame && w.condition && w.condition(); break;
      case WaitState::Operation: ready = !w.operation || w.operation->isDone(); break;
      case WaitState::Child: ready = !w.childDone || *w.childDone; break;
    }
    // The condition called above may have stopped this very routine.
    if (!ready || !r->active) continue;
    w = WaitState{};
    Running* prev = resuming_;
    resuming_ = r;
    r->h.resume();
    resuming_ = prev;
  }
  // Sweep finished and stopped routines (never while one of them runs).
  if (!resuming_) {
    auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<Running>& r) {
      if (r->active && !r->h.done()) return false;
      r->h.destroy();
      return true;
    });
    routines_.erase(it, routines_.end());
  }
}


// ----------------------------------------------------------------- scenes

// A single-mode load: every scene but DontDestroyOnLoad goes, its objects
// destroyed root by root.
static void UnloadAllButKept(Engine& e) {
  for (auto& s : e.scenes) {
    if (s.get() == e.keepScene) continue;
    while (!s->roots().empty()) e.DestroyNow(s->roots().back().get());
  }
  std::erase_if(e.scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() != e.keepScene; });
  // Left null so that the next scene made becomes the active one.
  e.activeScene = nullptr;
}

void Engine::QueueSceneLoad(std::function<void()> fn, bool nextFrame) {
  (nextFrame ? pendingNext_ : pendingNow_).push_back(std::move(fn));
}

void Engine::RunPending() {
  // Work queued by one of these functions lands in the emptied queue and waits for the next call.
  // What was queued for the next frame moves up afterwards: queued in frame 10, it runs at the end
  // of frame 11.
  auto now = std::move(pendingNow_);
  pendingNow_.clear();
  for (auto& fn : now) fn();
  for (auto& fn : pendingNext_) pendingNow_.push_back(std::move(fn));
  pendingNext_.clear();
}

Scene* Engine::NewScene(const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) UnloadAllButKept(*this);
  auto scene = std::make_unique<Scene>();
  scene->name_ = name;
  scene->loaded_ = true;
  Scene* raw = scene.get();
  scenes.push_back(std::move(scene));
  if (!activeScene) activeScene = raw;
  return raw;
}

bool Engine::LoadSceneNow(const std::string& name, LoadSceneMode mode, std::string* error) {
  // Scene names come from the command line and the build list: they name a
  // file under scenes/ and nothing else.
  std::string err = name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos
                        ? std::string("a scene name is a file name under scenes/, with no folders")
                        : Assets::CheckContentPath("scenes/" + name);
  if (!err.empty()) {
    err = "'" + name + "': " + err;
    log::Error("cannot load scene ", err);
    if (error) *error = err;
    return false;
  }
  std::string file = Assets::Resolve("scenes/" + name + ".json");
  nlohmann::json doc;
  if (!ContentLoader::ReadFile(file, doc, err)) {
    log::Error("cannot load scene '", name, "': ", err);
    if (error) *error = err;
    return false;
  }
  // Unloading waits until the file has been read and parsed, so a missing or malformed scene
  // leaves the current ones in place.
  if (mode == LoadSceneMode::Single) UnloadAllButKept(*this);
  auto scene = std::make_unique<Scene>();
  scene->name_ = name;
  scene->buildIndex_ = SceneManager::BuildIndexOf(name);
  Scene* raw = scene.get();
  scenes.push_back(std::move(scene));
  if (!activeScene) activeScene = raw;
  std::vector<std::string> errors;
  std::vector<GameObject*> roots =
      ContentLoader::Build(doc.contains("objects") ? doc["objects"] : nlohmann::json::array(),
                           "scenes/" + name + ".json", raw, nullptr, errors);
  for (auto& e : errors) {
    log::Error(e);
    loadErrors.push_back(e);
  }
  // Set before Activate, so that Awake already finds the scene loaded.
  raw->loaded_ = true;
  ContentLoader::Activate(roots);
  return true;
}

// ----------------------------------------------------------- AsyncOperation

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
  if (done_) fn(*this);
  else completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
  if (done_) return;
  // Set before the callbacks run: one that calls OnCompleted again has its function run at once,
  // not added to the list. A second Complete does nothing.
  done_ = true;
  auto fns = std::move(completed_);
  completed_.clear();
  for (auto& f : fns) f(*this);
}

}  // namespace sky
