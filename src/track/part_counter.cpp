/*
 * Keeps one count per root object id, erased when it reaches zero, so a missing key means no part
 * is inside.
 */
#include "track/part_counter.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace track {

bool PartCounter::Enter(const sky::Collider* c) {
  if (!c || !c->gameObject()) return false;
  // A new key starts at 0, so two parts give 1 (true), then 2 (false).
  return ++inside_[Key(c)] == 1;
}

bool PartCounter::Exit(const sky::Collider* c) {
  if (!c || !c->gameObject()) return false;
  auto it = inside_.find(Key(c));
  if (it == inside_.end()) return false;
  if (--it->second > 0) return false;
  inside_.erase(it);
  return true;
}

uint64_t PartCounter::Key(const sky::Collider* c) {
  const sky::Object* root = c->gameObject()->transform()->root()->gameObject();
  return root->id().Packed();
}

}  // namespace track
