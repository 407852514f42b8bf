#include "Korva/Core/RandomGenerator.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include <sys/random.h>

namespace Korva::Core {

namespace {

constexpr int kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7fffffffu;

std::uint32_t MixWords(std::uint32_t upper, std::uint32_t lower, std::uint32_t shifted)
{
  const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

// Fallback for a system random source that cannot be read: still a value that
// differs between threads and runs, never a fixed seed.
std::uint32_t ClockSeed()
{
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  const std::uint64_t mixed = std::uint64_t(ticks) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(thread);
  return std::uint32_t(mixed ^ (mixed >> 32));
}

std::uint32_t ReadSystemRandomWord()
{
  std::uint32_t value = 0;
  for (;;)
  {
    const ssize_t got = getrandom(&value, sizeof(value), 0);
    if (got == ssize_t(sizeof(value)))
      return value;
    if (got < 0 && errno != EINTR)
      return ClockSeed();
  }
}

} // namespace

void RandomGenerator::Seed(std::uint32_t seed)
{
  state[0] = seed;
  for (int i = 1; i < kStateSize; ++i)
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + std::uint32_t(i);
  index = kStateSize;
}

void RandomGenerator::Twist()
{
  int i = 0;
  for (; i < kStateSize - kShift; ++i)
    state[i] = MixWords(state[i], state[i + 1], state[i + kShift]);
  for (; i < kStateSize - 1; ++i)
    state[i] = MixWords(state[i], state[i + 1], state[i + kShift - kStateSize]);
  state[kStateSize - 1] = MixWords(state[kStateSize - 1], state[0], state[kShift - 1]);
  index = 0;
}

std::uint32_t RandomGenerator::NextUInt32()
{
  // Any index outside the state (the unseeded mark, or a corrupted value)
  // seeds first rather than reading outside the state.
  if (index < 0 || index > kStateSize)
    Seed(kDefaultSeed);
  if (index == kStateSize)
    Twist();

  std::uint32_t y = state[index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

void SeedRandomGenerator(RandomGenerator& generator)
{
  generator.index = RandomGenerator::kUnseeded;
  generator.Seed(ReadSystemRandomWord());
}

RandomGenerator& GetThreadRandomGenerator()
{
  thread_local RandomGenerator generator;
  thread_local bool seeded = false;
  if (!seeded)
  {
    SeedRandomGenerator(generator);
    seeded = true;
  }
  return generator;
}

float RandomFloat(RandomGenerator& generator, float low, float high)
{
  // The product is rounded to float, so the largest outputs would round up to
  // 1; keep the unit value below 1 so high stays out of the range.
  constexpr float kBelowOne = 0x1.fffffep-1f;
  float unit = float(generator.NextUInt32()) * 0x1p-32f;
  if (unit > kBelowOne)
    unit = kBelowOne;
  return (high - low) * unit + low;
}

double RandomDouble(RandomGenerator& generator, double low, double high)
{
  return (high - low) * (generator.NextUInt32() / 4294967295.0) + low;
}

int RandomInt(RandomGenerator& generator, int low, int high)
{
  if (high <= low)
    return low;
  // The width of the range is computed unsigned: high - low as int overflows
  // for ranges wider than INT_MAX, while as 32-bit unsigned it is exact.
  const std::uint32_t width = std::uint32_t(high) - std::uint32_t(low);
  const std::uint32_t offset = generator.NextUInt32() % width;
  return int(std::uint32_t(low) + offset);
}

} // namespace Korva::Core
