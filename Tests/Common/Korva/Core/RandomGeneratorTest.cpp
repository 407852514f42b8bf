/*
 * Compares the generator with std::mt19937 output by output, then checks that the integer and real
 * helpers are fixed formulas over those outputs. Each helper draw is paired with one reference
 * draw, so a helper that consumed more or fewer outputs would fall out of step and fail. To reach
 * rare edge outputs, the tests write the generator's index and state directly.
 */
#include "Korva/Core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <thread>

using Korva::Core::RandomGenerator;

namespace {

// Inverts the output tempering, so a test can place a chosen output next in
// a generator's state.
std::uint32_t Untemper(std::uint32_t y)
{
  // A shift of 18 leaves the upper 18 bits as they were, and the lower 14 are mixed only with
  // those, so the same step undoes itself.
  y ^= y >> 18;
  // The mask's lowest set bit is 17, so the bits that are shifted in were never changed and one
  // pass is enough.
  y ^= (y << 15) & 0xefc60000u;
  std::uint32_t x = y;
  // The low 7 bits are right from the start and each pass corrects 7 more: 14, 21, 28, then all
  // 32, so five passes are more than enough.
  for (int i = 0; i < 5; ++i)
    x = y ^ ((x << 7) & 0x9d2c5680u);
  y = x;
  // Here the top 11 bits are right at first, 22 after one pass and all 32 after two.
  for (int i = 0; i < 3; ++i)
    x = y ^ (x >> 11);
  return x;
}

RandomGenerator GeneratorWhoseNextOutputIs(std::uint32_t output)
{
  RandomGenerator generator;
  generator.Seed(1);
  generator.NextUInt32();
  // Index 0 makes the next draw temper state[0] as it stands instead of regenerating the state.
  // Only that one output is chosen; later ones follow from seed 1.
  generator.index = 0;
  generator.state[0] = Untemper(output);
  return generator;
}

} // namespace

TEST(RandomGeneratorTest, UnseededGeneratorMatchesStdMt19937WithDefaultSeed)
{
  RandomGenerator generator;
  std::mt19937 reference; // default seed 5489
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(generator.NextUInt32(), reference()) << "output " << i;
}

TEST(RandomGeneratorTest, TenThousandthOutputMatchesStdMt19937)
{
  // Ten thousand outputs pass through the 624 state words 16 times, so errors in regenerating the
  // state show up too.
  for (std::uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 20261219u})
  {
    RandomGenerator generator;
    generator.Seed(seed);
    std::mt19937 reference(seed);
    reference.discard(9999);
    for (int i = 0; i < 9999; ++i)
      generator.NextUInt32();
    EXPECT_EQ(generator.NextUInt32(), reference()) << "seed " << seed;
  }
  // The value the C++ standard fixes for the default seed.
  RandomGenerator generator;
  for (int i = 0; i < 9999; ++i)
    generator.NextUInt32();
  EXPECT_EQ(generator.NextUInt32(), 4123659995u);
}

TEST(RandomGeneratorTest, SeedingFromTheSystemUsesReferenceSeeding)
{
  RandomGenerator first;
  RandomGenerator second;
  Korva::Core::SeedRandomGenerator(first);
  Korva::Core::SeedRandomGenerator(second);
  EXPECT_EQ(first.index, RandomGenerator::kStateSize);

  // The seeding puts the seed itself in word 0, so the reference can be rebuilt from it. 700 draws
  // go past the first regeneration at 624.
  std::mt19937 reference(first.state[0]);
  for (int i = 0; i < 700; ++i)
    ASSERT_EQ(first.NextUInt32(), reference());
  // Each seeding takes a fresh value (a 1 in 2^32 chance of a false alarm).
  EXPECT_NE(first.state[0], second.state[0]);
}

TEST(RandomGeneratorTest, CorruptedIndexReseedsInsteadOfReadingOutsideTheState)
{
  for (int index : {-1, RandomGenerator::kUnseeded, 100000})
  {
    RandomGenerator generator;
    generator.index = index;
    EXPECT_EQ(generator.NextUInt32(), std::mt19937()());
  }
}

TEST(RandomGeneratorTest, ThreadGeneratorIsSeededAndPerThread)
{
  RandomGenerator* mine = &Korva::Core::GetThreadRandomGenerator();
  EXPECT_EQ(mine, &Korva::Core::GetThreadRandomGenerator());
  EXPECT_NE(mine->index, RandomGenerator::kUnseeded);

  RandomGenerator* other = nullptr;
  std::uint32_t otherSeed = 0;
  std::thread([&] {
    other = &Korva::Core::GetThreadRandomGenerator();
    // Copied inside the thread, as a per-thread generator may not outlive it; after the join only
    // its address is compared.
    otherSeed = other->state[0];
  }).join();
  EXPECT_NE(other, mine);
  EXPECT_NE(otherSeed, std::mt19937::default_seed);
}

TEST(RandomIntTest, DrawsLowPlusOutputModuloWidth)
{
  struct
  {
    int low;
    int high;
  } const ranges[] = {{0, 10}, {-5, 5}, {100, 101}, {INT_MIN, INT_MAX}, {INT_MIN, 0}, {-1, INT_MAX}};
  for (const auto& range : ranges)
  {
    RandomGenerator generator;
    std::mt19937 reference;
    // The width needs 64 bits: from INT_MIN to INT_MAX it is 4294967295, which overflows an int.
    const std::int64_t width = std::int64_t(range.high) - range.low;
    for (int i = 0; i < 200; ++i)
    {
      const int value = Korva::Core::RandomInt(generator, range.low, range.high);
      ASSERT_EQ(value, range.low + std::int64_t(reference() % std::uint64_t(width)));
      ASSERT_GE(value, range.low);
      ASSERT_LT(value, range.high);
    }
  }
}

TEST(RandomIntTest, EveryValueOfTheRangeCanBeDrawnButNotHigh)
{
  // Left unseeded, the generator gives the same draws on every run, so this cannot fail by chance.
  RandomGenerator generator;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i)
    seen.insert(Korva::Core::RandomInt(generator, 3, 10));
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7, 8, 9}));

  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(Korva::Core::RandomInt(generator, 0, 1), 0);
}

TEST(RandomIntTest, EmptyRangeAnswersLowWithoutDividingByZero)
{
  RandomGenerator generator;
  // A start offset drawn for a buffer of one frame: RandomInt(0, n - 1).
  EXPECT_EQ(Korva::Core::RandomInt(generator, 0, 0), 0);
  EXPECT_EQ(Korva::Core::RandomInt(generator, 7, 7), 7);
  // A reversed range counts as empty and answers low as well.
  EXPECT_EQ(Korva::Core::RandomInt(generator, 5, -3), 5);
  EXPECT_EQ(Korva::Core::RandomInt(generator, INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomRealTest, FormulasOverTheReferenceOutputs)
{
  RandomGenerator generator;
  std::mt19937 reference;
  for (int i = 0; i < 100; ++i)
  {
    // The float form scales by 2^-32, while the double form divides by 2^32 - 1 and can therefore
    // reach high. Exact equality holds only if the helpers round in the same order of operations.
    const float expectedFloat = 4.0f * (float(reference()) * 0x1p-32f) + -1.0f;
    EXPECT_EQ(Korva::Core::RandomFloat(generator, -1.0f, 3.0f), expectedFloat);
    const double expectedDouble = 10.0 * (reference() / 4294967295.0) + 5.0;
    EXPECT_EQ(Korva::Core::RandomDouble(generator, 5.0, 15.0), expectedDouble);
  }
}

TEST(RandomRealTest, EndsOfTheOutputRange)
{
  RandomGenerator lowest = GeneratorWhoseNextOutputIs(0);
  EXPECT_EQ(Korva::Core::RandomFloat(lowest, 2.0f, 3.0f), 2.0f);

  // The float product of the largest outputs rounds to 1; high must stay out.
  for (std::uint32_t output : {0xFFFFFFFFu, 0xFFFFFF80u, 0xFFFFFF00u})
  {
    // As floats, 0xFFFFFFFF and the tie 0xFFFFFF80 become 2^32, giving exactly 1; 0xFFFFFF00 is
    // the largest float below 2^32 and stays under it.
    RandomGenerator generator = GeneratorWhoseNextOutputIs(output);
    EXPECT_LT(Korva::Core::RandomFloat(generator, 0.0f, 1.0f), 1.0f) << std::hex << output;
  }

  RandomGenerator highest = GeneratorWhoseNextOutputIs(0xFFFFFFFFu);
  // The double range includes high: 10 * 1 + -2 gives 8.
  EXPECT_EQ(Korva::Core::RandomDouble(highest, -2.0, 8.0), 8.0);
  RandomGenerator zero = GeneratorWhoseNextOutputIs(0);
  EXPECT_EQ(Korva::Core::RandomDouble(zero, -2.0, 8.0), -2.0);
}
