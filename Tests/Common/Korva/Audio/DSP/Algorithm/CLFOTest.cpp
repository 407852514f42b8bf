/*
 * Checks a wavetable oscillator and the power-of-two buffer that stores its table. A table is
 * filled with a waveform, a phase counted in table entries moves through it by the increment per
 * sample, and Read interpolates at a given position. Sizes must be powers of two because positions
 * wrap by a mask of size - 1. Size 0 is a valid state without a table, in which filling does
 * nothing and reads give 0.
 */
#include "Korva/Audio/DSP/Algorithm/CLFO.h"

#include <gtest/gtest.h>

#include <vector>

using Korva::Audio::DSP::Algorithm::CCircularAudioBuffer;
using Korva::Audio::DSP::Algorithm::CLFO;

namespace {

std::vector<float> Table(const CLFO& lfo)
{
  const float* data = lfo.GetTable().GetData();
  return std::vector<float>(data, data + lfo.GetTable().GetSize());
}

void ExpectTable(const CLFO& lfo, const std::vector<float>& expected)
{
  const std::vector<float> actual = Table(lfo);
  // The fatal check leaves this helper before the loop could index past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-6) << "entry " << i;
}

TEST(CCircularAudioBuffer, SizesAreRaisedToPowersOfTwo)
{
  const struct
  {
    unsigned requested;
    // The smallest size is 2. A request above 2^30 would need 2^31 entries, more than an int can
    // hold, and yields 0.
    int size;
  } cases[] = {{1, 2}, {2, 2}, {3, 4}, {3000, 4096}, {4096, 4096}, {(1u << 30) + 1, 0}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(CCircularAudioBuffer::RaisedSize(c.requested), c.size) << c.requested;
  }
  CCircularAudioBuffer empty(0);
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.GetData(), nullptr);

  CCircularAudioBuffer tooLarge(0);
  // Reserve returns true for this size, which cannot be met; in the next test it returns false
  // both when it keeps the buffer and when it grows it.
  EXPECT_TRUE(tooLarge.Reserve((1u << 31) + 1));
  EXPECT_EQ(tooLarge.GetData(), nullptr);
}

TEST(CCircularAudioBuffer, ReserveGrowsOnlyAndClearsWhatItAdds)
{
  CCircularAudioBuffer buffer(256);
  buffer.GetData()[0] = 7.0f;
  EXPECT_FALSE(buffer.Reserve(100));
  EXPECT_EQ(buffer.GetSize(), 256);
  EXPECT_EQ(buffer.GetData()[0], 7.0f);

  buffer.SetPosition(5);
  EXPECT_FALSE(buffer.Reserve(300));
  EXPECT_EQ(buffer.GetSize(), 512);
  EXPECT_EQ(buffer.GetMask(), 511);
  EXPECT_EQ(buffer.GetPosition(), 5);
  // Growing clears the whole buffer, including the 7 written to entry 0, while the position
  // survives.
  for (int i = 0; i < buffer.GetSize(); ++i)
    ASSERT_EQ(buffer.GetData()[i], 0.0f) << i;
}

TEST(CLFO, TableSizes)
{
  EXPECT_EQ(CLFO(4096).GetTable().GetSize(), 4096);
  EXPECT_EQ(CLFO(3000).GetTable().GetSize(), 4096);
  EXPECT_EQ(CLFO(1).GetTable().GetSize(), 2);
  ExpectTable(CLFO(8), std::vector<float>(8, 0.0f));
}

TEST(CLFO, Fills)
{
  CLFO four(4);
  four.FillSine(-1, 1);
  ExpectTable(four, {0, 1, 0, -1});
  four.FillTriangle();
  ExpectTable(four, {0, 1, 0, -1});
  // The function receives the entry's place in the cycle, index / size, so it never sees 1. A null
  // function leaves the table as it was.
  four.FillWithFunction([](double x) { return x; });
  ExpectTable(four, {0, 0.25f, 0.5f, 0.75f});
  four.FillWithFunction(nullptr);
  ExpectTable(four, {0, 0.25f, 0.5f, 0.75f});

  CLFO eight(8);
  eight.FillTriangle();
  ExpectTable(eight, {0, 0.5f, 1, 0.5f, 0, -0.5f, -1, -0.5f});
  eight.FillSine(0, 2);
  EXPECT_NEAR(Table(eight)[2], 2.0f, 1e-6);
  EXPECT_NEAR(Table(eight)[6], 0.0f, 1e-6);

  CLFO two(2);
  // Two entries are too few for a triangle's quarter points, so the fill leaves the table
  // untouched and the 3 remains.
  two.GetTable().GetData()[1] = 3.0f;
  two.FillTriangle();
  ExpectTable(two, {0, 3});
}

TEST(CLFO, PhaseOperations)
{
  CLFO lfo(4096);
  lfo.SetIncrement(0.5);
  lfo.SetPhase(4095);
  lfo.Advance(10);
  // 4095 + 10 · 0.5 = 4100, which wraps to 4 in a table of 4096.
  EXPECT_DOUBLE_EQ(lfo.GetPhase(), 4.0);

  lfo.SetIncrement(2);
  lfo.SetPhase(100);
  // The cycle position is in samples: phase / increment plus the argument, so 100 / 2 + 10 = 60.
  // An increment of 0 gives 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(lfo.GetCyclePosition(0), 50.0);
  EXPECT_DOUBLE_EQ(lfo.GetCyclePosition(10), 60.0);
  lfo.SetIncrement(0);
  EXPECT_DOUBLE_EQ(lfo.GetCyclePosition(0), 0.0);

  lfo.SetPhase(1024);
  EXPECT_DOUBLE_EQ(lfo.GetNormalizedPhase(0), 0.25);
  lfo.SetNormalizedPhase(0.5);
  EXPECT_DOUBLE_EQ(lfo.GetPhase(), 2048.0);
  lfo.SetPhase(5000);
  lfo.WrapPhase();
  EXPECT_DOUBLE_EQ(lfo.GetPhase(), 904.0);
  lfo.SetIncrement(0.25);
  lfo.SetPosition(40);
  EXPECT_DOUBLE_EQ(lfo.GetPhase(), 10.0);
}

TEST(CLFO, WithoutATableThePhaseStaysANumber)
{
  CLFO lfo(0);
  EXPECT_EQ(lfo.GetTable().GetSize(), 0);
  lfo.SetIncrement(0.5);
  lfo.Advance(10);
  lfo.WrapPhase();
  // With no table length to wrap by, the phase simply keeps the sum 10 · 0.5.
  EXPECT_DOUBLE_EQ(lfo.GetPhase(), 5.0);
  EXPECT_EQ(lfo.GetCyclePosition(0), 0.0);
  EXPECT_EQ(lfo.GetNormalizedPhase(0), 0.0);
  lfo.FillSine(-1, 1);
  lfo.FillTriangle();
  EXPECT_EQ(lfo.Read(1.5), 0.0f);
}

TEST(CLFO, ReadsInterpolateAndWrap)
{
  CLFO lfo(4);
  lfo.FillWithFunction([](double x) { return x; });
  EXPECT_FLOAT_EQ(lfo.Read(1.5), 0.375f);
  // Between the last entry and the first.
  EXPECT_FLOAT_EQ(lfo.Read(3.5), 0.375f);
  // 6 wraps to entry 2 of 4, which holds 0.5.
  EXPECT_FLOAT_EQ(lfo.Read(6.0), 0.5f);
}

TEST(CLFO, CopiesAreIndependent)
{
  CLFO source(16);
  source.FillSine(-1, 1);
  source.SetIncrement(0.75);
  source.SetPhaseOffset(3);
  source.SetPhase(5);
  CLFO copy(source);
  EXPECT_EQ(Table(copy), Table(source));
  copy.Advance(4);
  source.Advance(4);
  EXPECT_DOUBLE_EQ(copy.GetPhase(), source.GetPhase());
  EXPECT_DOUBLE_EQ(copy.GetPhaseOffset(), 3.0);
  copy.FillTriangle();
  EXPECT_NE(Table(copy), Table(source));
  EXPECT_NEAR(Table(source)[4], 1.0f, 1e-6);
}

} // namespace
