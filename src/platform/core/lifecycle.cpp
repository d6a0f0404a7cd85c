/*
 * Takes components through waking, enabling, disabling and destruction, and switches object trees
 * on and off. Propagate compares the state an object should have with the one it has, then wakes
 * or sleeps its components and goes on to its children. Queued destructions wait for RunDestroys,
 * which takes components before objects. Shared counters record the walks and deliveries under
 * way, so that a tree change can be refused, or a call put off, until they end.
 */
#include "platform/core/lifecycle.h"

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object_internal.h"
#include "platform/core/log.h"

namespace sky {
namespace lifecycle {
namespace {
int g_walks = 0;  // walks under way (they nest: a callback may activate more)
int g_deliveries = 0;
std::vector<std::function<void()>> g_afterDelivery;
}  // namespace

Delivery::Delivery() { ++g_deliveries; }
Delivery::~Delivery() {
  // Only the outermost delivery runs the held calls: with two nested, the inner one takes the
  // count from 2 to 1 and returns.
  if (--g_deliveries > 0) return;
  // What the callbacks asked for, in order; anything these ask for runs at once.
  auto held = std::move(g_afterDelivery);
  g_afterDelivery.clear();
  for (auto& fn : held) fn();
}
bool Delivering() { return g_deliveries > 0; }
void AfterDelivery(std::function<void()> fn) {
  if (g_deliveries > 0) g_afterDelivery.push_back(std::move(fn));
  else fn();
}

Walk::Walk() { ++g_walks; }
Walk::~Walk() { --g_walks; }
bool Walking() { return g_walks > 0; }

bool RefuseTreeChange(const char* what, const std::string& object) {
  if (!Walking()) return false;
  log::Error(what, " '", object, "' refused: the object tree is being activated, deactivated or destroyed "
             "(OnEnable, OnDisable, Awake or OnDestroy is running); use Destroy, or do it in Start or Update");
  return true;
}

void Wake(Component* c, Engine* e) {
  if (c->state.destroyPending) return;
  if (!c->state.awoken) {
    // Set before Awake runs, so a callback that leads back here cannot awaken the component twice.
    c->state.awoken = true;
    if (c->Type().callbacks & kHasAwake) c->Awake();
  }
  if (c->enabled() && c->gameObject()->activeInHierarchy()) Enable(c, e);
}

void Enable(Component* c, Engine* e) {
  if (c->state.enabledCalled) return;
  c->state.enabledCalled = true;
  if (c->Type().callbacks & kHasOnEnable) c->OnEnable();
  if (e && c->state.enabledCalled) e->OnActivated(c);  // unless OnEnable disabled it again
}

void Disable(Component* c, Engine* e, bool callOnDisable) {
  if (!c->state.enabledCalled) return;
  c->state.enabledCalled = false;
  if (e) e->OnDeactivated(c);
  if (callOnDisable && (c->Type().callbacks & kHasOnDisable)) c->OnDisable();
}

void Sleep(Component* c, Engine* e) {
  Disable(c, e);
  if (e) e->StopRoutinesOf(c);
}

void Destroy(Component* c, Engine* e, bool callOnDisable) {
  Disable(c, e, callOnDisable);
  if (e) e->StopRoutinesOf(c);
  if (c->state.awoken && (c->Type().callbacks & kHasOnDestroy)) c->OnDestroy();
}

}  // namespace lifecycle

void GameObject::Internal::Propagate(GameObject* g) {
  bool should = !g->suspended_ && !g->destroyPending_ && g->scene_ && g->activeSelf_ &&
                (!g->parent_ || g->parent_->activeInHierarchy_);
  // Children take their state from this object's, so when it does not change the walk need not go
  // below it.
  if (should == g->activeInHierarchy_) return;
  lifecycle::Walk walk;
  g->activeInHierarchy_ = should;
  Engine* e = Engine::TryGet();
  for (size_t i = 0; i < g->components_.size(); ++i) {
    Component* c = g->components_[i].get();
    if (should) {
      if (!g->activeInHierarchy_) break;  // a callback deactivated us again
      lifecycle::Wake(c, e);
    } else {
      lifecycle::Sleep(c, e);
    }
  }
  // After the break above, the children find an inactive parent here and are not woken.
  for (size_t i = 0; i < g->children_.size(); ++i) Propagate(g->children_[i].get());
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // On an inactive object, or before Awake, only the flag changes; Wake reads it when activation
  // comes.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !state.awoken || state.destroyPending) return;
  Engine* eng = Engine::TryGet();
  if (e) lifecycle::Enable(this, eng);
  else lifecycle::Disable(this, eng);
}

// ----------------------------------------------------------- destruction

void Engine::QueueDestroy(GameObject* g, double at) { destroyGo_.push_back({g, at}); }

void Engine::QueueDestroy(Component* c) {
  if (c->state.destroyPending) return;
  // The mark keeps a second request out of the queue, and makes Wake and SetEnabled leave the
  // component alone.
  c->state.destroyPending = true;
  destroyComp_.push_back(c);
}

void Engine::RunDestroys() {
  // The list is taken first, so requests made by callbacks during the loop land in the emptied one
  // and wait for the next call.
  auto comps = std::move(destroyComp_);
  destroyComp_.clear();
  for (auto& r : comps)
    if (Component* c = r.get()) DestroyComponentNow(c);
  std::vector<PendingDestroy> later;
  auto gos = std::move(destroyGo_);
  destroyGo_.clear();
  for (auto& p : gos) {
    if (!p.g) continue;
    // At time 5.0 an entry due at 5.5 is put back for later; the small margin lets one due now
    // through despite rounding.
    if (p.at > clock.time + 1e-9) later.push_back(p);
    else DestroyNow(p.g.get());
  }
  for (auto& p : later) destroyGo_.push_back(p);
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* g = c->gameObject();
  lifecycle::Destroy(c, this, true);
  for (auto* s : services_) s->OnComponentDestroyed(c);
  auto& l = g->components_;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->get() == c) {
      auto keep = std::move(*it);  // freed after it left the list
      l.erase(it);
      break;
    }
}

void Engine::DestroyNow(GameObject* g) {
  if (!g) return;
  Ref<GameObject> ref(g);
  g->destroyPending_ = true;
  GameObject::Internal::Propagate(g);  // OnDisable down the tree
  // The callbacks may have led to the object being freed, so the Ref is asked before the raw
  // pointer is used again.
  if (!ref) return;
  {
    lifecycle::Walk walk;
    std::function<void(GameObject*)> destroyAll = [&](GameObject* o) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        lifecycle::Destroy(c, this, false);  // OnDisable came with the propagation above
        for (auto* s : services_) s->OnComponentDestroyed(c);
      }
      for (size_t i = 0; i < o->children_.size(); ++i) {
        o->children_[i]->destroyPending_ = true;
        destroyAll(o->children_[i].get());
      }
    };
    destroyAll(g);
  }
  if (!ref) return;
  // Take moves ownership out of the parent's or the scene's list, so the destructor runs when that
  // list no longer holds the object.
  auto owned = GameObject::Internal::Take(g);
  owned.reset();
}

}  // namespace sky
