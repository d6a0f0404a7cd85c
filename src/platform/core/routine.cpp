/*
 * Turns each co_await in a routine into a wait record on its promise. An overload clears the
 * previous wait, fills in the kind and what to wait for, and passes the promise to the engine with
 * ArmWait, so the record must be complete by then. The awaiter it returns is never ready, so the
 * routine suspends every time.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/async.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

// Awaitables: each fills in the promise's wait; the scheduler checks it.
using Awaiter = Routine::promise_type::Awaiter;
Awaiter Routine::promise_type::await_transform(wait::NextFrame) {
  wait = {};
  wait.kind = WaitState::Frame;
  Engine::Get().ArmWait(*this);
  return {};
}
Awaiter Routine::promise_type::await_transform(wait::Seconds s) {
  wait = {};
  wait.kind = WaitState::ScaledTime;
  Engine& e = Engine::Get();
  if (e.clock.inFixed) {
    // With fixedTime 2.0 and steps 100, Seconds(0.5) gives until 2.5 and step 101. The step bound
    // matters for Seconds(0), whose time is already reached in the current step.
    wait.fixedClock = true;
    wait.step = e.clock.steps + 1;  // at the earliest after the next step
    wait.until = e.clock.fixedTime + std::max(0.0f, s.seconds);
  } else {
    wait.until = Time::time() + std::max(0.0f, s.seconds);
  }
  e.ArmWait(*this);
  return {};
}
Awaiter Routine::promise_type::await_transform(wait::RealSeconds s) {
  wait = {};
  wait.kind = WaitState::RealTime;
  // Unscaled time is used even inside a physics step, so there is no fixed-clock case here.
  wait.until = Time::unscaledTime() + std::max(0.0f, s.seconds);
  Engine::Get().ArmWait(*this);
  return {};
}
Awaiter Routine::promise_type::await_transform(wait::Until u) {
  wait = {};
  wait.kind = WaitState::Condition;
  wait.condition = std::move(u.condition);
  Engine::Get().ArmWait(*this);
  return {};
}
Awaiter Routine::promise_type::await_transform(wait::While w) {
  wait = {};
  wait.kind = WaitState::Condition;
  auto c = std::move(w.condition);
  // Inverting the test lets While share the Condition kind with Until.
  wait.condition = [c] { return !c(); };
  Engine::Get().ArmWait(*this);
  return {};
}
Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
  wait = {};
  wait.kind = WaitState::Operation;
  wait.operation = std::move(op);
  Engine::Get().ArmWait(*this);
  return {};
}
Awaiter Routine::promise_type::await_transform(Routine&& child) {
  wait = {};
  wait.kind = WaitState::Child;
  Engine& e = Engine::Get();
  Engine::Running* self = nullptr;
  for (auto& r : e.routines_)
    if (r->id == owner) self = r.get();
  // From here this function owns the child's handle and must pass it on or destroy it.
  Routine::Handle ch = child.Release();
  if (!ch) return {};
  // Copied before the child starts: it runs at once and may finish, and the shared flag outlives
  // its coroutine frame.
  wait.childDone = ch.promise().done;
  Component* comp = self ? static_cast<Component*>(Object::Resolve(self->owner)) : nullptr;
  if (comp) {
    e.StartRoutine(comp, Routine(ch));
  } else {
    ch.destroy();
    wait.childDone.reset();
  }
  e.ArmWait(*this);
  return {};
}

// Rethrowing gives access to the exception's type. Returning normally lets the coroutine reach
// final_suspend, which sets the done flag, so a parent's childDone turns true for a failed child
// too.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    log::Error("routine stopped by an exception: ", ex.what());
  } catch (...) {
    log::Error("routine stopped by an unknown exception");
  }
}

void StartRoutineFromCall(Component* c, Routine&& r) { c->StartCoroutine(std::move(r)); }

}  // namespace sky
