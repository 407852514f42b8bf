#pragma once

#include <cstdint>

namespace Korva::Core {

// The MT19937 Mersenne Twister (32-bit outputs), laid out as the reference
// algorithm keeps it: 624 state words and the index of the next word. A
// generator is a plain value owned by one thread; nothing here locks.
class RandomGenerator
{
public:
  static constexpr int kStateSize = 624;
  // Marks a generator that was never seeded; its first draw seeds it with
  // kDefaultSeed, as the reference algorithm does.
  static constexpr int kUnseeded = kStateSize + 1;
  static constexpr std::uint32_t kDefaultSeed = 5489u;

  // Reference seeding; the next draw twists the whole state.
  void Seed(std::uint32_t seed);

  std::uint32_t NextUInt32();

  std::uint32_t state[kStateSize] = {};
  int index = kUnseeded;

private:
  void Twist();
};

// Seeds the generator from one fresh 32-bit value of the system's random
// source.
void SeedRandomGenerator(RandomGenerator& generator);

// The calling thread's own generator, seeded from the system's random source
// on the thread's first call. Cheap after that, allocation-free, lock-free.
RandomGenerator& GetThreadRandomGenerator();

inline std::uint32_t NextRandom(RandomGenerator& generator)
{
  return generator.NextUInt32();
}

// In [low, high): the unit value drawn stays below 1 (only the final float
// rounding of the scaled sum can reach high for some ranges).
float RandomFloat(RandomGenerator& generator, float low, float high);

// In [low, high], both ends reachable.
double RandomDouble(RandomGenerator& generator, double low, double high);

// In [low, high): high itself is never drawn, so RandomInt(0, n) covers the n
// values 0 to n - 1. An empty range (high <= low) answers low without drawing.
int RandomInt(RandomGenerator& generator, int low, int high);

} // namespace Korva::Core
