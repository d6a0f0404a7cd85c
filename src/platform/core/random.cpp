/*
 * Expands one 64-bit seed into four words of state shared by the whole process, which each draw
 * advances one step. The first draw seeds it from g_seed if InitState has not run, so a result
 * depends on how many draws came before it, from any caller.
 */
#include "platform/core/random.h"

namespace sky {
namespace {
// splitmix64 to spread the seed, then xoshiro256**: small, fast and the same
// on every machine (std distributions are not).
uint64_t g_seed = 0x5eed;
uint64_t s[4];
bool seeded = false;

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
void Ensure() {
  if (!seeded) Random::InitState(g_seed);
}
}  // namespace

void Random::InitState(uint64_t seedValue) {
  g_seed = seedValue;
  uint64_t x = seedValue;
  for (auto& v : s) v = SplitMix(x);
  seeded = true;
}

uint64_t Random::seed() { return g_seed; }

uint64_t Random::Next() {
  Ensure();
  uint64_t result = Rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  // An empty range draws nothing, so the sequence does not advance.
  if (max <= min) return min;
  // Widened before subtracting: from -2000000000 to 2000000000 the span is 4000000000, too big for
  // an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

// The top 24 bits fit a float exactly; dividing by 16777215 lets 1 itself come out.
float Random::value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1ULL << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace sky
