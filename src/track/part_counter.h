// A car is built of several colliders (skid plate, body, cabin), and each one
// that reaches into a volume gives its own enter and exit. Pickups, coins and
// hazards count a car once per pass: this keeps, per touching root object,
// how many of its parts are inside, so that only the first part in and the
// last part out are seen.
#pragma once

#include <cstdint>
#include <map>

namespace sky {
class Collider;
}

namespace track {

class PartCounter {
 public:
  // True when this is the first part of its root to come in.
  bool Enter(const sky::Collider* c);
  // True when this was the last part of its root inside.
  bool Exit(const sky::Collider* c);
  void Clear() { inside_.clear(); }

 private:
  static uint64_t Key(const sky::Collider* c);
  std::map<uint64_t, int> inside_;
};

}  // namespace track
