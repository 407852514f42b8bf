/*
 * Drives the reference-counted items and their holder with a shape whose destructor raises a
 * counter outside itself, so deletions can be read after the item is gone. An item starts with its
 * creator's reference unless another start count is passed, and the release that reaches zero
 * deletes the wrapped object. Holders add a reference when they take an item and drop it when
 * reassigned or destroyed.
 */
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Core/Lifetime/RefCountItemPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace Korva::Core;

class IShape
{
public:
  virtual int Sides() const = 0;
  virtual ~IShape() = default;
};

// Counts destructions so that "deleted exactly once" can be seen.
class CSquare : public IShape
{
public:
  explicit CSquare(int* destroyed) : m_destroyed(destroyed) {}
  ~CSquare() override { ++*m_destroyed; }
  int Sides() const override { return 4; }

private:
  int* m_destroyed;
};

TEST(RefCountItemTest, LastReleaseDeletesTheObjectOnce)
{
  int destroyed = 0;
  IRefCountItem<IShape*>* item = new RefCountItem<IShape*>(new CSquare(&destroyed));
  EXPECT_EQ(item->GetRefCount(), 1);
  EXPECT_EQ(item->Get()->Sides(), 4);
  EXPECT_EQ((*item)->Sides(), 4);
  EXPECT_EQ(item->AddRef(), 2);
  EXPECT_EQ(item->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(item->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountItemTest, ReferenceFormAnswersTheSameObjectThroughEveryAccessor)
{
  int destroyed = 0;
  CSquare* square = new CSquare(&destroyed);
  IRefCountItem<const IShape&>* item = new MTRefCountItem<const IShape&>(square);
  EXPECT_EQ(&item->Get(), square);
  EXPECT_EQ(item->GetPointer(), square);
  EXPECT_EQ(item->operator->(), square);
  EXPECT_EQ(&**item, square);
  item->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountItemTest, HoldersKeepTheItemUntilTheLastOneReleases)
{
  int destroyed = 0;
  // The count runs 1 for the creator, 3 with both holders, 2 after the creator lets go, 3 while
  // copy lives, then 1 once first is cleared.
  auto* item = new MTRefCountItem<IShape*>(new CSquare(&destroyed));
  {
    RefCountItemPtr<IShape*> first(item);
    RefCountItemPtr<IShape*> second;
    second = item;
    item->Release(); // the creator's reference
    EXPECT_EQ(item->GetRefCount(), 2);
    {
      RefCountItemPtr<IShape*> copy(first);
      EXPECT_EQ(item->GetRefCount(), 3);
    }
    first = nullptr;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second->Get()->Sides(), 4);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountItemTest, AssigningTheHeldItemAgainKeepsItAlive)
{
  int destroyed = 0;
  // Starting at 0 leaves the holder's reference as the first one; a start of 1 would need an extra
  // Release.
  RefCountItemPtr<IShape*> holder(new RefCountItem<IShape*>(new CSquare(&destroyed), 0));
  RefCountItemPtr<IShape*> sameItem(holder);
  ASSERT_EQ(holder->GetRefCount(), 2);

  holder = holder; // self-assignment
  holder = sameItem;
  holder = sameItem.Get();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(holder->GetRefCount(), 2);

  // A holder that is the only one left still survives being given its item.
  sameItem = nullptr;
  // The count is 1 here, so releasing the old item before adding the new reference would delete
  // the very item being assigned.
  holder = holder.Get();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(holder->GetRefCount(), 1);

  RefCountItemPtr<IShape*> empty;
  holder = empty;
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(holder.IsNull());
}

TEST(RefCountItemTest, AtomicCountSurvivesConcurrentReferences)
{
  int destroyed = 0;
  auto* item = new MTRefCountItem<IShape*>(new CSquare(&destroyed));
  constexpr int ThreadCount = 8;
  constexpr int Rounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t)
  {
    // Taken before the thread starts, since the creator's release below could otherwise reach zero
    // before a slow thread had its reference.
    item->AddRef(); // each thread's own reference, released at its end
    threads.emplace_back([item] {
      for (int i = 0; i < Rounds; ++i)
      {
        RefCountItemPtr<IShape*> holder(item);
        RefCountItemPtr<IShape*> copy(holder);
      }
      item->Release();
    });
  }
  item->Release(); // the creator's reference
  for (auto& thread : threads)
    thread.join();
  // The plain int can be read here because the joins order it after whichever thread released
  // last.
  EXPECT_EQ(destroyed, 1);
}

} // namespace
