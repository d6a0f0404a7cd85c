// The one place where components are woken, enabled, disabled and destroyed,
// and where activation runs down the object tree. Everything else (SetActive,
// SetEnabled, AddComponent, Destroy, scene loads and unloads) goes through it,
// so each sequence is written once:
//   enable:   set the flag, OnEnable, join the update lists (or queue Start)
//   disable:  clear the flag, leave the update lists, OnDisable
//   sleep:    disable, then stop the component's routines (its object left
//             the active hierarchy)
//   destroy:  disable, stop the routines, OnDestroy when it was awoken
#pragma once

#include <functional>
#include <string>

namespace sky {

class Component;
class Engine;

namespace lifecycle {

// Awake once, then enable when the component is enabled and its object active.
void Wake(Component* c, Engine* e);
void Enable(Component* c, Engine* e);
// `callOnDisable` false: an inactive tree being destroyed still holds enabled
// flags; they are cleared without a callback.
void Disable(Component* c, Engine* e, bool callOnDisable = true);
void Sleep(Component* c, Engine* e);
// The callbacks of destruction; the engine tells its services and frees it.
void Destroy(Component* c, Engine* e, bool callOnDisable);

// While activation or destruction walks the tree, the tree must keep its
// shape (the walk goes by index through children and components): moving or
// destroying an object then at once is refused. Objects may still be added,
// and Destroy (at the end of the frame) is always fine.
class Walk {
 public:
  Walk();
  ~Walk();
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
};
bool Walking();
// True (after an error line naming `what` and the object) during a walk.
bool RefuseTreeChange(const char* what, const std::string& object);

// While a service delivers its events (the physics world its trigger and
// collision callbacks) the objects it walks must stay where they are, as a
// locked physics world does: a DestroyImmediate or a SetActive(false) asked
// for by a callback is done when the outermost delivery ends, in the order
// asked. activeSelf() reads the new value at once; activeInHierarchy(), the
// callbacks and the freeing follow after the delivery.
class Delivery {
 public:
  Delivery();
  ~Delivery();
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
};
bool Delivering();
// Runs `fn` when the outermost delivery ends (at once when none is under way).
void AfterDelivery(std::function<void()> fn);

}  // namespace lifecycle
}  // namespace sky
