/*
 * Gives a component its link to the owning game object and hands its delayed calls and routines to
 * the Engine singleton. Calls made by name and by typed pointer both end in InvokeImpl, so each is
 * scheduled under its method's published name, the same name that CancelInvoke and IsInvoking pass
 * on. An unknown method name is logged and schedules nothing.
 */
#include "platform/core/component.h"

#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sky {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Needs an attached component: unlike transform() and CompareTag, this does not test gameObject_
// for null.
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_ && gameObject_->tag == t; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::InvokeImpl(std::string name, std::function<void(Component*)> call, float delay,
                           float repeat) {
  // Only a typed call reaches here without a name: its method was never
  // published, so CancelInvoke and IsInvoking could not name it.
  assert(!name.empty() && "Invoke of a method not published with Method()");
  SKY_FAIL_IF(name.empty(), , Type().name, " on '", this->name(),
              "': Invoke of a method that is not published (add it with t.Method in its SKY_REGISTER)");
  Engine::Get().ScheduleCall(this, std::move(name), std::move(call), delay, repeat);
}

void Component::Invoke(const std::string& method, float delaySeconds) {
  const MethodInfo* m = Type().FindMethod(method);
  if (!m) {
    log::Error(Type().name, " on '", name(), "': Invoke: no published method '", method, "'");
    return;
  }
  // The lambda keeps the MethodInfo pointer, so the type's method table must outlive the pending
  // call. One-shot calls pass -1 as the repeat; InvokeRepeating passes its rate.
  InvokeImpl(method, [m](Component* c) { m->invoke(c, Arg{}); }, delaySeconds, -1.0f);
}

void Component::CancelInvoke(const std::string& method) { Engine::Get().CancelCalls(this, &method); }
// The null name stands for all pending calls of this component.
void Component::CancelInvoke() { Engine::Get().CancelCalls(this, nullptr); }
bool Component::IsInvoking(const std::string& method) const { return Engine::Get().HasCall(this, method); }

bool Component::SendMessage(const std::string& method, const Arg& arg) {
  const MethodInfo* m = Type().FindMethod(method);
  if (!m) {
    log::Error(Type().name, " on '", name(), "': no published method '", method, "'");
    return false;
  }
  m->invoke(this, arg);
  return true;
}

RoutineId Component::StartCoroutine(Routine routine) {
  // On refusal the routine, taken by value, is dropped and the caller gets a default RoutineId.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    log::Warn(Type().name, " on '", gameObject_ ? gameObject_->name : std::string("?"),
              "': a routine cannot start while the object is inactive");
    return {};
  }
  return Engine::Get().StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) { Engine::Get().StopRoutine(id); }
void Component::StopAllCoroutines() { Engine::Get().StopRoutinesOf(this); }

}  // namespace sky
