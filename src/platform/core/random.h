// The one source of randomness. Seeded once per run (--seed), so a run can
// be repeated exactly; never seeded from the clock in tests.
#pragma once

#include <cstdint>

namespace sky {

class Random {
 public:
  static void InitState(uint64_t seed);
  static uint64_t seed();
  // [min, max) for ints (max itself never comes out), [min, max] for floats.
  static int Range(int min, int max);
  static float Range(float min, float max);
  static float value();  // [0, 1]
  static uint64_t Next();
};

}  // namespace sky
