// Events bound in content to a target object and a published method name
// (UI buttons, sliders, animation events), plus listeners added in code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace sky {

struct EventBinding {
  Ref<GameObject> target;
  std::string component;  // optional: the type that publishes the method
  std::string method;
  Arg arg;                 // fixed argument; unused when the call passes its own
  bool passValue = false;  // pass the event's value (sliders, toggles)
  // Found once when the content is read: the component that publishes the
  // method and the method itself. A binding whose receiver has gone (or was
  // made in code) is looked up by name again.
  Ref<Component> receiver;
  const MethodInfo* resolved = nullptr;
};

// Calls `method` on the first component of `target` that publishes it.
bool InvokeBinding(const EventBinding& b, const Arg* value);

class Event {
 public:
  std::vector<EventBinding> bindings;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke() const {
    for (const auto& b : bindings) InvokeBinding(b, nullptr);
    auto copy = listeners_;
    for (auto& l : copy) l();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

template <class A>
class EventOf {
 public:
  std::vector<EventBinding> bindings;
  void AddListener(std::function<void(A)> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke(A value) const {
    Arg a{value};
    for (const auto& b : bindings) InvokeBinding(b, b.passValue ? &a : nullptr);
    auto copy = listeners_;
    for (auto& l : copy) l(value);
  }

 private:
  std::vector<std::function<void(A)>> listeners_;
};

}  // namespace sky
