/*
 * Tests a dynamic array whose capacity is decided by a separate growth strategy. The first two
 * tests check the strategies alone, as tables of current capacity, requested count and expected
 * capacity. The others check what the vector does with that answer: when it reallocates, which
 * elements survive, and what copies, moves and fills leave behind.
 */
#include "Korva/Core/Buffers/TDynamicVector.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Core {
namespace {

// The growth rows fit half as much again, rounded up to a multiple of four: 12 becomes 18, so 20.
// Shrinking waits for a clear gap: at capacity 12 a request of 8 keeps 12, while 7 gives 8.
TEST(DynamicVectorTest, ExpGrowthCapacities)
{
  struct SCase
  {
    int capacity;
    int request;
    int expected;
  } const cases[] = {
      {0, 0, 0},  {0, 1, 4},    {4, 5, 8}, {8, 9, 12},  {12, 13, 20}, {12, 8, 12},
      {12, 7, 8}, {12, 12, 12}, {8, 0, 0}, {0, 37, 40}, {40, 41, 60}, {100, 10, 12},
      // A reserved capacity that is no multiple of four is never grown by a shrink.
      {3, 1, 3},  {3, 0, 0},    {7, 1, 4}, {6, 3, 4},
  };
  for (const auto& test : cases)
    EXPECT_EQ(CExpGrowthStrategy::GetNewCapacity(test.capacity, test.request), test.expected)
        << test.capacity << " -> " << test.request;
}

// Growth adds one step, or goes straight to the request if that is larger: with step 4, capacity 8
// becomes 12 for 9 but 20 for 20. Storage is given up only when a whole step is spare: 5 keeps 8,
// 4 gives 4.
TEST(DynamicVectorTest, StepGrowthCapacities)
{
  struct SCase
  {
    int step;
    int capacity;
    int request;
    int expected;
  } const cases[] = {
      {1, 3, 2, 2},   {1, 2, 5, 5}, {1, 3, 4, 4}, {1, 3, 3, 3}, {4, 8, 9, 12},
      {4, 8, 20, 20}, {4, 8, 5, 8}, {4, 8, 4, 4}, {4, 8, 0, 0}, {1, 0, 1, 1},
  };
  for (const auto& test : cases)
  {
    const CStepGrowthStrategy growth(test.step);
    EXPECT_EQ(growth.GetNewCapacity(test.capacity, test.request), test.expected)
        << "step " << test.step << ", " << test.capacity << " -> " << test.request;
  }
}

using CDoubles = TDynamicVector<double, CStepGrowthStrategy, TEqualOperatorCopier>;
using CStrings = TDynamicVector<std::string, CStepGrowthStrategy, TEqualOperatorCopier>;
using CNCStrings = TNCDynamicVector<std::string, CStepGrowthStrategy>;

TEST(DynamicVectorTest, StepVectorShrinksOnlyWhenAllowedAndKeepsElements)
{
  CDoubles values;
  values.SetSize(3);
  for (int index = 0; index < 3; ++index)
    values[index] = index + 0.5;
  ASSERT_EQ(values.GetCapacity(), 3);

  // With false the vector may not give up storage, so capacity 3 stays. The same size with true
  // then shrinks it, although the count does not change.
  values.SetSize(2, false);
  EXPECT_EQ(values.GetCount(), 2);
  EXPECT_EQ(values.GetCapacity(), 3);

  values.SetSize(2, true);
  EXPECT_EQ(values.GetCapacity(), 2);
  values.SetSize(5, true);
  EXPECT_EQ(values.GetCount(), 5);
  EXPECT_EQ(values.GetCapacity(), 5);
  EXPECT_EQ(values[0], 0.5);
  EXPECT_EQ(values[1], 1.5);

  values.SetSize(0, true);
  EXPECT_EQ(values.GetCapacity(), 0);
  EXPECT_EQ(values.GetBuffer(), nullptr);
}

TEST(DynamicVectorTest, ReallocationKeepsOnlyWhatFitsFromTheOldCount)
{
  CStrings kept;
  // A step of 4 keeps the storage when the size drops to 1, as fewer than four slots are spare.
  // With the default step of 1 the drop would reallocate and lose "c".
  kept.GetGrowthStrategy().SetStep(4);
  kept.SetSize(3);
  kept[0] = "a";
  kept[1] = "b";
  kept[2] = "c";
  // Inside the capacity the slots keep what they held...
  kept.SetSize(1);
  kept.SetSize(3);
  EXPECT_EQ(kept[2], "c");
  // ...and a reallocation copies the elements of the count before the call.
  kept.SetSize(10);
  EXPECT_EQ(kept.GetCapacity(), 10);
  EXPECT_EQ(kept[0], "a");
  EXPECT_EQ(kept[2], "c");
  EXPECT_EQ(kept[3], "");

  CNCStrings dropped;
  dropped.SetSize(2);
  dropped[0] = "a";
  // This vector type has no copier, so a reallocation starts with fresh elements and "a" is lost.
  dropped.SetSize(5);
  EXPECT_EQ(dropped[0], "");
}

TEST(DynamicVectorTest, CopiesAllocateExactlyTheCount)
{
  CStrings source;
  source.GetGrowthStrategy().SetStep(10);
  source.SetSize(3);
  source[0] = "x";
  source[2] = "z";
  ASSERT_EQ(source.GetCapacity(), 10);

  const CStrings copy(source);
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetCapacity(), 3);
  // The copy has the default step of 1, not the source's 10, and room for just its three elements.
  EXPECT_EQ(copy.GetGrowthStrategy().GetStep(), 1);
  EXPECT_EQ(copy[0], "x");
  EXPECT_EQ(copy[2], "z");

  CStrings assigned;
  assigned.SetSize(8);
  // The target's 8 slots would have been enough, but assignment still brings the capacity to the
  // source's count.
  assigned = source;
  EXPECT_EQ(assigned.GetCount(), 3);
  EXPECT_EQ(assigned.GetCapacity(), 3);
  EXPECT_EQ(assigned[2], "z");

  const CStrings empty;
  assigned = empty;
  EXPECT_EQ(assigned.GetCount(), 0);
  EXPECT_EQ(assigned.GetBuffer(), nullptr);

  CStrings moved(std::move(source));
  EXPECT_EQ(moved.GetCount(), 3);
  EXPECT_EQ(source.GetCount(), 0);
  EXPECT_EQ(source.GetBuffer(), nullptr);
}

TEST(DynamicVectorTest, SetCapacityAndFill)
{
  CStrings items;
  items.SetSizeAndFill(3, "new");
  EXPECT_EQ(items[0], "new");
  EXPECT_EQ(items[2], "new");
  items[0] = "first";

  // Without leave to shrink, asking for 2 keeps the capacity of 3.
  items.SetCapacity(3, 2, false);
  EXPECT_EQ(items.GetCapacity(), 3);
  // The first argument limits how many elements are carried over: only "first" survives the move
  // to 6 slots, and slot 1 is empty again.
  items.SetCapacity(1, 6, false);
  EXPECT_EQ(items.GetCapacity(), 6);
  EXPECT_EQ(items[0], "first");
  EXPECT_EQ(items[1], "");
  // Shrinking below the count cuts the count as well, from 3 to 2.
  items.SetCapacity(6, 2, true);
  EXPECT_EQ(items.GetCapacity(), 2);
  EXPECT_EQ(items.GetCount(), 2);

  int total = 0;
  CDoubles values;
  values.SetSizeAndFill(4, 2.0);
  for (double value : values)
    total += static_cast<int>(value);
  EXPECT_EQ(total, 8);
}

} // namespace
} // namespace Korva::Core
