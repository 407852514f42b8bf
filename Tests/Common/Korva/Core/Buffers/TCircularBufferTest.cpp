/*
 * Tests a ring buffer whose size is a power of two, so that an index can be wrapped with a bit
 * mask instead of a division. The tests cover the rounding of requested sizes, the reuse of
 * storage when the rounded size stays the same, and copies that own their storage but take over
 * position and counters. The last one keeps buffers inside an Array that reallocates.
 */
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

#include <gtest/gtest.h>

#include <climits>

using Korva::Core::TCircularBuffer;

// Requests round up to a power of two, with 2 as the smallest real size: 1 gives 2, 5 gives 8.
// Zero and negative requests give no storage.
TEST(TCircularBufferTest, SizesRoundUpToPowersOfTwo)
{
  struct
  {
    int requested;
    int size;
  } const cases[] = {
      {0, 0},
      {-4, 0},
      {1, 2},
      {2, 2},
      {3, 4},
      {4, 4},
      {5, 8},
      {1000, 1024},
      {1 << 30, 1 << 30},
      // Rounding past 2^30 would not fit an int: no storage rather than a wrapped size.
      {(1 << 30) + 1, 0},
      {INT_MAX, 0},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(TCircularBuffer<float>::RoundSize(c.requested), c.size) << c.requested;
  }

  TCircularBuffer<float> buffer;
  for (int requested : {1, 3, 4, 5, 1000})
  {
    buffer.SetSize(requested);
    const int size = TCircularBuffer<float>::RoundSize(requested);
    EXPECT_EQ(buffer.GetSize(), size);
    EXPECT_EQ(buffer.GetMask(), size - 1);
    EXPECT_NE(buffer.GetData(), nullptr);
  }
  buffer.SetSize(0);
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetCount(), 0);
}

TEST(TCircularBufferTest, SameRoundedSizeKeepsTheStorage)
{
  TCircularBuffer<double> buffer;
  buffer.SetSize(5);
  buffer.At(3) = 2.5;
  const double* storage = buffer.GetData();
  // Both 5 and 7 round to 8, so the call must leave the storage and its contents alone.
  buffer.SetSize(7);
  EXPECT_EQ(buffer.GetData(), storage);
  EXPECT_EQ(buffer.At(3), 2.5);
  // Indices wrap with the mask.
  EXPECT_EQ(buffer.At(3 + 8), 2.5);
  // The mask is 7, and -5 & 7 is 3 in two's complement, so negative indices wrap backwards.
  EXPECT_EQ(&buffer.At(-5), &buffer.At(3));
}

TEST(TCircularBufferTest, CopiesCarryStoragePositionAndCounters)
{
  TCircularBuffer<float> buffer;
  buffer.SetCount(3);
  for (int i = 0; i < 4; ++i)
    buffer.At(i) = float(i);
  buffer.SetPosition(2);
  buffer.SetFirstCounter(5);
  buffer.SetSecondCounter(-1);

  TCircularBuffer<float> copy(buffer);
  TCircularBuffer<float> assigned;
  // Gives the target 128 elements first, so the assignment has to replace a different size and
  // mask, not just fill an empty buffer.
  assigned.SetSize(100);
  assigned = buffer;
  for (const TCircularBuffer<float>* c : {&copy, &assigned})
  {
    EXPECT_EQ(c->GetSize(), 4);
    EXPECT_EQ(c->GetMask(), 3);
    EXPECT_NE(c->GetData(), buffer.GetData());
    EXPECT_EQ(c->At(3), 3.0f);
    EXPECT_EQ(c->GetPosition(), 2);
    EXPECT_EQ(c->GetFirstCounter(), 5);
    EXPECT_EQ(c->GetSecondCounter(), -1);
  }
}

// Delay lines keep one buffer per channel in an Array; growing the array
// moves the buffers, which must keep their contents and free nothing twice.
TEST(TCircularBufferTest, BuffersSurviveTheArrayThatHoldsThem)
{
  Korva::Core::Array<TCircularBuffer<float>> channels;
  channels.SetSize(2);
  channels[1].SetSize(8);
  channels[1].At(5) = 0.25f;
  channels[1].SetPosition(5);
  channels.SetSize(5);
  EXPECT_EQ(channels[1].GetSize(), 8);
  EXPECT_EQ(channels[1].At(5), 0.25f);
  EXPECT_EQ(channels[1].GetPosition(), 5);
  EXPECT_EQ(channels[4].GetSize(), 0);
}
