/*
 * Tests a growable array whose live-size flag decides what happens to elements past the size. With
 * the flag set, exactly the elements within the size are alive, and those cut off are destroyed;
 * with it clear, every element in the allocated storage stays alive and keeps its value. The tests
 * run SetSize, SetCapacity, fills, copies and moves under these rules with numbers, strings and a
 * class that counts its instances. Two helper classes make lifetimes and storage traffic visible.
 */
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Text/CCharString.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Korva::Core::Array;
using Korva::Core::CCharString;
using Korva::Core::IArrayAllocator;

namespace {

// A class element that counts its live instances, so leaked or doubly
// destroyed elements show up.
class CTracked
{
public:
  CTracked() { ++s_live; }
  CTracked(const CTracked& other) : text(other.text) { ++s_live; }
  // Assignment replaces the text but creates no object, so s_live stays as it is.
  CTracked& operator=(const CTracked&) = default;
  ~CTracked() { --s_live; }

  std::string text;
  static inline int s_live = 0;
};

class CRecordingAllocator : public IArrayAllocator
{
public:
  void* Allocate(std::size_t byteCount) override
  {
    allocated.push_back(byteCount);
    // Hands out raw bytes only; no element is constructed here. The global operator new must stay
    // paired with the global operator delete in Deallocate.
    return ::operator new(byteCount);
  }
  void Deallocate(void* memory, std::size_t byteCount) override
  {
    deallocated.push_back(byteCount);
    ::operator delete(memory);
  }
  // Counts the call instead of deleting the object, since the test keeps the allocator on the
  // stack.
  void Release() override { ++releases; }

  std::vector<std::size_t> allocated;
  std::vector<std::size_t> deallocated;
  int releases = 0;
};

std::vector<float> Contents(const Array<float>& array)
{
  return std::vector<float>(array.begin(), array.end());
}

} // namespace

TEST(ArrayTest, DefaultArrayIsEmptyWithLiveSize)
{
  Array<float> array;
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_TRUE(array.IsLiveSize());
  EXPECT_EQ(array.GetData(), nullptr);
}

TEST(ArrayTest, RegrowthWithinCapacityZeroesOnlyWithLiveSize)
{
  for (bool liveSize : {true, false})
  {
    Array<float> array;
    array.SetLiveSize(liveSize);
    array.SetSize(4);
    EXPECT_EQ(Contents(array), (std::vector<float>{0, 0, 0, 0}));
    for (int i = 0; i < 4; ++i)
      array[i] = float(i + 1);
    // Cuts to 2 and grows back within the capacity of 4. With the flag set, the last two elements
    // come back as zero; with it clear, the 3 and 4 are still there.
    array.SetSize(2);
    array.SetSize(4);
    const std::vector<float> expected = liveSize ? std::vector<float>{1, 2, 0, 0} : std::vector<float>{1, 2, 3, 4};
    EXPECT_EQ(Contents(array), expected) << "live size " << liveSize;
  }
}

TEST(ArrayTest, ReallocationKeepsLiveElementsAndZeroesTheRest)
{
  Array<int> live;
  live.SetSize(3, 5);
  live.SetSize(1);
  // Moves to larger storage while the size is 1, so only the first 5 is carried over.
  live.SetSize(6);
  EXPECT_EQ(std::vector<int>(live.begin(), live.end()), (std::vector<int>{5, 0, 0, 0, 0, 0}));

  Array<int> all;
  all.SetLiveSize(false);
  all.SetSize(3, 5);
  all.SetSize(1);
  // The size is 1 here too, but with the flag clear all three elements of the old storage are
  // alive, so three fives are carried over.
  all.SetSize(6);
  EXPECT_EQ(std::vector<int>(all.begin(), all.end()), (std::vector<int>{5, 5, 5, 0, 0, 0}));
}

TEST(ArrayTest, FillReachesEveryElementFromTheOldSize)
{
  Array<int> array;
  array.SetSize(3, 7);
  // The fill value goes only to the elements added by this call: indices 3 and 4 get 9, while the
  // first three keep 7.
  array.SetSize(5, 9);
  EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{7, 7, 7, 9, 9}));

  // With the flag clear the elements past the size are kept, but a fill
  // overwrites them, also when the storage moves.
  Array<int> kept;
  kept.SetLiveSize(false);
  kept.SetSize(4, 1);
  kept.SetSize(2);
  kept.SetSize(6, 5);
  EXPECT_EQ(std::vector<int>(kept.begin(), kept.end()), (std::vector<int>{1, 1, 5, 5, 5, 5}));

  Array<int*> pointers;
  int target = 0;
  pointers.SetSize(2, &target);
  EXPECT_EQ(pointers[1], &target);
}

TEST(ArrayTest, CapacityIsExactAndNeverShrinks)
{
  Array<double> array;
  array.SetSize(5);
  EXPECT_EQ(array.GetCapacity(), 5);
  array.SetSize(6);
  EXPECT_EQ(array.GetCapacity(), 6);
  // Size 0 keeps the storage, so a later growth up to 6 needs no allocation.
  array.SetSize(0);
  EXPECT_EQ(array.GetCapacity(), 6);
  EXPECT_NE(array.GetData(), nullptr);
  // A negative size is taken as 0.
  array.SetSize(-3);
  EXPECT_EQ(array.GetSize(), 0);

  // Created only after the array has its six elements of storage, so it sees just the calls below.
  // Sizes 6, 1 and 4 all fit, so none may allocate.
  Korva::Testing::CAllocationCounter counter;
  array.SetSize(6);
  array.SetSize(1, 2.0);
  array.SetSize(4, 3.0);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST(ArrayTest, SetCapacityReservesWithoutChangingTheSize)
{
  Array<int> array;
  array.SetSize(2, 4);
  array.SetCapacity(10);
  EXPECT_EQ(array.GetSize(), 2);
  EXPECT_EQ(array.GetCapacity(), 10);
  EXPECT_EQ(array[1], 4);
  array.SetSize(3);
  EXPECT_EQ(array[2], 0);
  // SetCapacity can go below the size, and then cuts the size too: from 3 to 1.
  array.SetCapacity(1);
  EXPECT_EQ(array.GetSize(), 1);
  EXPECT_EQ(array[0], 4);
}

TEST(ArrayTest, StringsCutOffByASmallerSizeAreDestroyed)
{
  Array<CCharString> strings;
  strings.SetSize(2);
  strings[0] = "first";
  strings[1] = "second";
  strings.SetSize(1);
  // Growing back must construct a new, empty string in slot 1, because "second" was destroyed by
  // the cut.
  strings.SetSize(2);
  EXPECT_STREQ(strings[0].GetString(), "first");
  EXPECT_TRUE(strings[1].IsEmpty());

  strings.SetSize(4);
  EXPECT_STREQ(strings[0].GetString(), "first");
  EXPECT_TRUE(strings[3].IsEmpty());
}

TEST(ArrayTest, ClassElementsLiveExactlyAsTheFlagSays)
{
  CTracked::s_live = 0;
  {
    Array<CTracked> live;
    live.SetSize(3);
    live[0].text = "a";
    EXPECT_EQ(CTracked::s_live, 3);
    live.SetSize(1);
    EXPECT_EQ(CTracked::s_live, 1);
    live.SetSize(5);
    EXPECT_EQ(CTracked::s_live, 5);
    EXPECT_EQ(live[0].text, "a");
    // Reserving room for 8 adds memory but no objects, so the count stays at the size, 5.
    live.SetCapacity(8);
    EXPECT_EQ(CTracked::s_live, 5);
    live.SetCapacity(2);
    EXPECT_EQ(CTracked::s_live, 2);
    EXPECT_EQ(live.GetSize(), 2);

    CTracked fill;
    fill.text = "f";
    live.SetSize(4, fill);
    // Four elements plus the local fill make 5.
    EXPECT_EQ(CTracked::s_live, 5);
    EXPECT_EQ(live[3].text, "f");
  }
  EXPECT_EQ(CTracked::s_live, 0);

  {
    Array<CTracked> all;
    all.SetLiveSize(false);
    all.SetSize(3);
    all[2].text = "kept";
    all.SetSize(1);
    // With the flag clear the live count follows the capacity, 3, not the size, 1. The next growth
    // to 6 brings it to 6.
    EXPECT_EQ(CTracked::s_live, 3);
    all.SetSize(3);
    EXPECT_EQ(all[2].text, "kept");
    all.SetSize(6);
    EXPECT_EQ(CTracked::s_live, 6);
    EXPECT_EQ(all[2].text, "kept");
    all.SetSize(2);
    // Setting the flag must destroy the elements past the size at once, or they would outlive the
    // rule that only elements within the size are alive: 6 fall to 2.
    all.SetLiveSize(true);
    EXPECT_EQ(CTracked::s_live, 2);
  }
  EXPECT_EQ(CTracked::s_live, 0);
}

TEST(ArrayTest, CopiesCopyTheLiveElements)
{
  CTracked::s_live = 0;
  {
    Array<CTracked> source;
    source.SetSize(2);
    source[1].text = "b";
    Array<CTracked> copy(source);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy[1].text, "b");

    Array<CTracked> assigned;
    assigned.SetSize(5);
    assigned = source;
    EXPECT_EQ(assigned.GetSize(), 2);
    EXPECT_EQ(assigned[1].text, "b");
    // Source, copy and assigned hold 2 each. The 5 elements assigned had before are therefore down
    // to 2.
    EXPECT_EQ(CTracked::s_live, 6);

    Array<CTracked> moved(std::move(copy));
    EXPECT_EQ(moved[1].text, "b");
    EXPECT_EQ(copy.GetSize(), 0);
    assigned = std::move(moved);
    // Only source and assigned still hold 2 each; the moved-from arrays own nothing, and
    // assigned's former elements are gone.
    EXPECT_EQ(CTracked::s_live, 4);
  }
  EXPECT_EQ(CTracked::s_live, 0);

  Array<float> floats;
  floats.SetSize(3, 1.5f);
  Array<float> floatCopy(floats);
  EXPECT_EQ(Contents(floatCopy), Contents(floats));
}

TEST(ArrayTest, StorageGoesThroughTheAllocator)
{
  // Declared outside the inner scope because the array's destructor still calls it.
  CRecordingAllocator allocator;
  {
    Array<double> array(&allocator);
    array.SetSize(4);
    array.SetSize(2);
    array.SetSize(10, 1.0);
    // Sizes 4 and 10 each take one block, while the cut to 2 causes no traffic. The old block is
    // returned with the byte count it was requested with.
    EXPECT_EQ(allocator.allocated, (std::vector<std::size_t>{4 * sizeof(double), 10 * sizeof(double)}));
    EXPECT_EQ(allocator.deallocated, (std::vector<std::size_t>{4 * sizeof(double)}));
    EXPECT_EQ(allocator.releases, 0);
  }
  EXPECT_EQ(allocator.deallocated.back(), 10 * sizeof(double));
  // The array releases its allocator once, on destruction, after growth had left it alone.
  EXPECT_EQ(allocator.releases, 1);
}
