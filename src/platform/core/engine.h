// The engine: one per run (tests make a fresh one per case). It owns the
// scenes, the clock, the scheduler of delayed calls and routines, and the
// services the app plugs in (physics, rendering, sound, input).
//
// Frame order:
//   services' BeginFrame (input)      pending Starts
//   fixed steps: FixedUpdate, physics step, trigger and collision events,
//                delayed calls and scaled waits begun in a step that are due
//   services' AfterFixedSteps (drawn poses between the last two steps)
//   Update        delayed calls and routines that are due     LateUpdate
//   rendering and post effects        immediate-mode GUI (OnGUI)
//   deferred destruction              pending scene loads and asset loads
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/async.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace sky {

// A part of the engine that takes part in the frame (physics, rendering, ...).
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void BeginFrame() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void AfterPhysicsStep() {}  // deliver gathered events
  // After the frame's last physics step, before Update: the frame stands
  // Time::stepFraction() of the way from the last step to the next.
  virtual void AfterFixedSteps() {}
  virtual void Render() {}
  virtual void GUI() {}
  virtual void EndFrame() {}
  // A component is about to be destroyed (release what refers to it).
  virtual void OnComponentDestroyed(Component*) {}
  // The application pause began (true) or ended (false); see Engine::SetAppPaused.
  virtual void OnAppPause(bool /*paused*/) {}
};

class Engine;

// The settings that read as process-wide statics (Screen, QualitySettings,
// Input, the physics layer matrix) keep their state in the running engine, so
// that every engine (every test) starts from the defaults and nothing one
// engine set leaks into the next. What is set while no engine runs (the front
// end's start-up) is held aside and handed over to the next engine that
// starts. EngineState<T>() is that state: the running engine's, else the one
// held aside.
template <class T> T& EngineState();
// Settings kept in plain static members (RenderSettings) cannot live in the
// engine: they register their reset here instead, and every engine calls it
// as it starts, so each engine still begins with the defaults.
void ResetWithEveryEngine(void (*reset)());

namespace detail {
using AdoptState = std::shared_ptr<void> (*)();
int RegisterEngineState(AdoptState adopt);
template <class T> struct EngineStateOf {
  static T& held() {
    static T t;
    return t;
  }
  static std::shared_ptr<void> Adopt() {
    auto p = std::make_shared<T>(std::move(held()));
    held() = T{};
    return p;
  }
  static int slot() {
    static const int s = RegisterEngineState(&Adopt);
    return s;
  }
};
}  // namespace detail

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();  // asserts that one exists
  static Engine* TryGet();

  void AddService(EngineService* s);  // not owned; called in the order added
  void RemoveService(EngineService* s);
  template <class T> T* FindService() const {
    for (auto* s : services_)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  // Runs one frame of `realSeconds` of real time.
  void Frame(float realSeconds);

  // The application-level pause, for whatever takes the whole screen over
  // the game (a full-screen ad), as a phone pauses an app behind one. While
  // paused a frame runs only the services (input, sound, drawing, UI and the
  // overlay itself): no fixed steps, Update, delayed calls, routines,
  // LateUpdate, OnGUI, destruction or scene loads, and neither game time nor
  // the game's real time moves, so no countdown runs behind the overlay. The
  // time scale is left alone: it belongs to the game. A change takes effect
  // from the next frame on.
  void SetAppPaused(bool paused);
  bool appPaused() const { return appPaused_; }

  // Loads the scene now (tests, start-up); false with the loader's message
  // in `error` when the file cannot be read at all.
  bool LoadSceneNow(const std::string& name, LoadSceneMode mode, std::string* error = nullptr);

  // An empty scene, made active (tests and tools build their objects in it).
  Scene* NewScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

  // Content errors seen while loading (file, object path, field and message).
  std::vector<std::string> loadErrors;

  // ---- internals used by the core ----
  struct Clock {
    float timeScale = 1;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    // Real seconds not yet spent on physics steps. A step costs
    // fixedDeltaTime / timeScale of real time at the scale in force when it
    // starts, so a time scale set inside a step already paces the next one.
    double accumulator = 0;
    uint64_t frame = 0;
    uint64_t steps = 0;       // physics steps begun so far
    float stepFraction = 0;   // 0..1: how far the frame is from the last step to the next
    bool inFixed = false;
    // Real seconds of this frame, paused or not: what an overlay runs on
    // while the application pause holds the game's clocks still.
    float appDeltaTime = 0;
  } clock;

  void OnActivated(Component* c);  // Awake/OnEnable done: queue Start or join lists
  void OnDeactivated(Component* c);
  void QueueDestroy(GameObject* g, double atTime);
  void QueueDestroy(Component* c);
  void QueueSceneLoad(std::function<void()> fn, bool nextFrame);
  void DestroyNow(GameObject* g);
  void DestroyComponentNow(Component* c);

  // Delayed calls.
  struct Call {
    double due;
    uint64_t seq;
    ObjectId owner;
    std::string name;
    std::function<void(Component*)> fn;
    float repeat;  // < 0: once
    bool cancelled = false;
    // Scheduled inside a physics step: due on physics time and run inside a
    // step, so that a timer the simulation sets lands on the same step at any
    // frame rate.
    bool fixed = false;
  };
  void ScheduleCall(Component* owner, std::string name, std::function<void(Component*)> fn,
                    float delay, float repeat);
  void CancelCalls(Component* owner, const std::string* name);
  bool HasCall(const Component* owner, const std::string& name) const;
  size_t pendingCallCount() const;

  // Routines.
  RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* c);
  size_t runningRoutineCount() const;
  void ArmWait(Routine::promise_type& p);  // fixes the frame of a fresh wait

  std::vector<std::unique_ptr<Scene>> scenes;
  Scene* activeScene = nullptr;
  Scene* keepScene = nullptr;  // DontDestroyOnLoad

  // This engine's EngineState of the given slot (made on first use).
  void* LocalState(int slot);

 private:
  std::vector<std::shared_ptr<void>> states_;

  void RunStarts();
  void RunDueCalls(std::vector<Call>& heap, double now);
  void RunFixedRoutines();
  void RunRoutines();
  void RunDestroys();
  void RunPending();
  void Dispatch(int list, void (Component::*fn)());

  void PausedFrame();

  bool appPaused_ = false;
  std::vector<EngineService*> services_;
  std::vector<Ref<Component>> pendingStart_;
  // 0 Update, 1 FixedUpdate, 2 LateUpdate, 3 OnGUI
  std::vector<Component*> lists_[4];
  bool listDirty_[4] = {};
  std::vector<Call> calls_;  // a heap on (due, seq)
  std::vector<Call> fixedCalls_;  // the same, for calls scheduled inside a step
  std::vector<Call> dueBatch_;  // the calls running this frame
  uint64_t callSeq_ = 0;

  struct Running {
    uint64_t id;
    ObjectId owner;
    Routine::Handle h;
    bool active = true;
  };
  std::vector<std::unique_ptr<Running>> routines_;
  uint64_t routineSeq_ = 0;
  Running* resuming_ = nullptr;

  struct PendingDestroy {
    Ref<GameObject> g;
    double at;
  };
  std::vector<PendingDestroy> destroyGo_;
  std::vector<Ref<Component>> destroyComp_;
  std::vector<std::function<void()>> pendingNow_;
  std::vector<std::function<void()>> pendingNext_;
  friend class Component;
  friend class GameObject;
  friend struct Routine::promise_type;
};

template <class T> T& EngineState() {
  const int slot = detail::EngineStateOf<T>::slot();
  if (Engine* e = Engine::TryGet()) return *static_cast<T*>(e->LocalState(slot));
  return detail::EngineStateOf<T>::held();
}

}  // namespace sky
