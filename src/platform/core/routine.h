// Resumable routines: C++20 coroutines that wait on the game clock.
//
//   Routine CountDownAtStart::Run() {
//     co_await wait::Seconds(3.5f);   // scaled time
//     co_await wait::NextFrame();
//     co_await wait::Until([this] { return ready; });
//     co_await loadOperation;          // any AsyncOperation
//   }
//   StartCoroutine(Run());
//
// A started routine runs at once up to its first wait. Routines belong to a
// component and stop when its object is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace sky {

class AsyncOperation;

struct WaitState {
  enum Kind { None, Frame, ScaledTime, RealTime, Condition, Operation, Child } kind = None;
  uint64_t frame = 0;       // resume no earlier than this frame
  double until = 0;         // time to reach (scaled or real)
  // A scaled wait begun inside a physics step counts physics time and ends
  // inside a step too, so what it then does lands on the same step at any
  // frame rate (a stunt's slow motion ending, for one).
  bool fixedClock = false;
  uint64_t step = 0;        // with fixedClock: resume no earlier than this step
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
  std::shared_ptr<bool> childDone;
};

namespace wait {
struct NextFrame {};
// Constructors, not aggregates: `Seconds(t)` must build with every compiler
// the project uses (clang builds the fuzz targets).
struct Seconds {
  explicit Seconds(float s) : seconds(s) {}
  float seconds;
};
struct RealSeconds {
  explicit RealSeconds(float s) : seconds(s) {}
  float seconds;
};
struct Until {
  explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
};
struct While {
  explicit While(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
};
}  // namespace wait

// Identifies a running routine, for StopCoroutine.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitState wait;
    uint64_t owner = 0;  // scheduler's record of the owning component
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      *done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(wait::NextFrame);
    Awaiter await_transform(wait::Seconds s);
    Awaiter await_transform(wait::RealSeconds s);
    Awaiter await_transform(wait::Until u);
    Awaiter await_transform(wait::While w);
    Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
    // Waiting on another routine starts it (on the same component) and
    // resumes when it has finished.
    Awaiter await_transform(Routine&& child);
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

}  // namespace sky
