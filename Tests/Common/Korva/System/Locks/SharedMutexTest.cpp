/*
 * Tests a reader-writer lock from both sides: readers share, a writer excludes everyone, and a
 * waiting writer holds off new readers. The mutex object itself takes the exclusive side, while
 * GetSharedLock hands out the reader side. SharedSide gives that side a TryLock, so a test can
 * probe it without blocking.
 */
#include "Korva/System/Locks/SharedMutex.h"

#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// These tests take the locks recursively and across statements on purpose,
// which clang's thread-safety analysis cannot follow.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-analysis"
#endif

namespace {

using Korva::Core::ITryLock;
using Korva::System::SharedMutex;
using Korva::Testing::WaitUntil;

ITryLock& SharedSide(SharedMutex& mutex)
{
  // Casting a reference throws std::bad_cast if the shared side lacks ITryLock, so there is no
  // null to check.
  return dynamic_cast<ITryLock&>(mutex.GetSharedLock());
}

TEST(SharedMutexTest, ReadersShareAndExcludeTheWriter)
{
  SharedMutex mutex;
  ITryLock& shared = SharedSide(mutex);
  EXPECT_TRUE(shared.TryLock());
  EXPECT_TRUE(shared.TryLock());
  EXPECT_FALSE(mutex.TryLock());
  shared.Unlock();
  EXPECT_FALSE(mutex.TryLock()) << "one reader is still inside";
  shared.Unlock();
  EXPECT_TRUE(mutex.TryLock());
  EXPECT_FALSE(shared.TryLock());
  EXPECT_FALSE(mutex.TryLock()) << "the exclusive side is not recursive";
  // Releases what mutex.TryLock took: both routes lead to the same exclusive lock.
  mutex.GetExclusiveLock().Unlock();
  EXPECT_TRUE(shared.TryLock());
  shared.Unlock();
}

TEST(SharedMutexTest, WaitingWriterBlocksNewReaders)
{
  SharedMutex mutex;
  ITryLock& shared = SharedSide(mutex);
  shared.Lock();
  std::atomic<bool> writerInside{false};
  std::thread writer([&] {
    mutex.Lock();
    writerInside = true;
    mutex.Unlock();
  });
  // Once the writer waits, a reader may no longer slip in.
  ASSERT_TRUE(WaitUntil([&] {
    // Only this thread's read lock is held, so a refusal here means the writer has begun to wait.
    if (!shared.TryLock())
      return true;
    // A probe that got in must leave again, or its extra read lock would keep the writer out and
    // the join would never return.
    shared.Unlock();
    return false;
  }));
  EXPECT_FALSE(writerInside.load());
  shared.Unlock();
  writer.join();
  EXPECT_TRUE(writerInside.load());
  EXPECT_TRUE(shared.TryLock());
  shared.Unlock();
}

TEST(SharedMutexTest, UnmatchedSharedUnlockChangesNothing)
{
  SharedMutex mutex;
  mutex.GetSharedLock().Unlock();
  EXPECT_TRUE(mutex.TryLock()) << "the reader count must not go below zero";
  mutex.Unlock();
}

TEST(SharedMutexTest, WritersSeeNoReaderAndReadersSeeWholeWrites)
{
  SharedMutex mutex;
  // Plain ints guarded only by the mutex; a reader overlapping a write could catch first one ahead
  // of second.
  int first = 0;
  int second = 0;
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
      {
        mutex.Lock();
        ++first;
        ++second;
        mutex.Unlock();
      }
    });
  for (int r = 0; r < 3; ++r)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
      {
        mutex.GetSharedLock().Lock();
        if (first != second)
          torn = true;
        mutex.GetSharedLock().Unlock();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_FALSE(torn.load());
  EXPECT_EQ(first, 4000);
}

} // namespace
