// Engine-side access to game object internals (loader, engine, scenes).
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/lifecycle.h"
#include "platform/core/scene.h"

namespace sky {

struct GameObject::Internal {
  static std::unique_ptr<GameObject> Take(GameObject* g) {
    if (g->parent_) {
      auto& l = g->parent_->children_;
      for (auto it = l.begin(); it != l.end(); ++it)
        if (it->get() == g) {
          auto p = std::move(*it);
          l.erase(it);
          return p;
        }
    } else if (g->scene_) {
      auto& l = g->scene_->roots_;
      for (auto it = l.begin(); it != l.end(); ++it)
        if (it->get() == g) {
          auto p = std::move(*it);
          l.erase(it);
          return p;
        }
    }
    return nullptr;
  }
  // Places a freshly built object in the tree without waking it.
  static void AttachSuspended(GameObject* g, Transform* parent, Scene* scene, bool active) {
    g->suspended_ = true;
    g->activeSelf_ = active;
    if (parent) {
      g->parent_ = parent->gameObject();
      g->scene_ = parent->gameObject()->scene_;
      parent->gameObject()->children_.emplace_back(g);
    } else {
      g->scene_ = scene;
      scene->roots_.emplace_back(g);
    }
  }
  static void Unsuspend(GameObject* g) {
    g->suspended_ = false;
    for (auto& c : g->children_) Unsuspend(c.get());
  }
  static void SetScene(GameObject* g, Scene* s) {
    g->scene_ = s;
    for (auto& c : g->children_) SetScene(c.get(), s);
  }
  // Brings activeInHierarchy in line with the flags, calling the callbacks
  // (lifecycle.cpp).
  static void Propagate(GameObject* g);
};


}  // namespace sky
