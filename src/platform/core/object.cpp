#include "platform/core/object.h"

#include <vector>

namespace sky {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{1};  // slot 0 is never used
  std::vector<uint32_t> free;
  size_t live = 0;
};
Table& T() {
  // Never destroyed: objects held by other statics (built-in shaders, cached
  // assets) are released at exit after this table would otherwise be gone.
  static Table* t = new Table;
  return *t;
}
}  // namespace

Object::Object() {
  Table& t = T();
  uint32_t s;
  if (!t.free.empty()) {
    s = t.free.back();
    t.free.pop_back();
  } else {
    s = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[s].object = this;
  id_ = {s, t.slots[s].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = T();
  Slot& s = t.slots[id_.slot];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;  // zero stays "none"
  t.free.push_back(id_.slot);
  --t.live;
}

Object* Object::Resolve(ObjectId id) {
  Table& t = T();
  if (id.slot == 0 || id.slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.slot];
  return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return T().live; }

}  // namespace sky
