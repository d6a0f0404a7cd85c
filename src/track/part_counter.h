// A car is built of several colliders (skid plate, body, cabin), and each one
// that reaches into a volume gives its own enter and exit. Pickups, coins and
// hazards count a car once per pass: this keeps, per touching root object,
// how many of its parts are inside, so that only the first part in and the
// last part out are seen.
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace track {

class PartCounter {
 public:
  // True when this is the first part of its root to come in.
  bool Enter(const sky::Collider* c) {
    if (!c || !c->gameObject()) return false;
    return ++inside_[Key(c)] == 1;
  }
  // True when this was the last part of its root inside.
  bool Exit(const sky::Collider* c) {
    if (!c || !c->gameObject()) return false;
    auto it = inside_.find(Key(c));
    if (it == inside_.end()) return false;
    if (--it->second > 0) return false;
    inside_.erase(it);
    return true;
  }
  void Clear() { inside_.clear(); }

 private:
  static uint64_t Key(const sky::Collider* c) {
    const sky::Object* root = c->gameObject()->transform()->root()->gameObject();
    return root->id().Packed();
  }
  std::map<uint64_t, int> inside_;
};

}  // namespace track
