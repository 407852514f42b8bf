/*
 * Checks that the lock lets its owner re-enter, keeps other threads out until the last release,
 * and works both through ILock and as part of a lockable flag. Since the owner's own TryLock
 * succeeds, a test can see that the lock is held only from a second thread, which is what
 * TryLockFromOtherThread provides.
 */
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CLockableBool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// These tests take the locks recursively and across statements on purpose,
// which clang's thread-safety analysis cannot follow.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-analysis"
#endif

namespace {

using Korva::System::CCriticalSection;

bool TryLockFromOtherThread(CCriticalSection& lock)
{
  bool taken = false;
  std::thread other([&] {
    taken = lock.TryLock();
    // Released on the thread that took it, so a successful probe leaves the lock as it found it.
    if (taken)
      lock.Unlock();
  });
  other.join();
  return taken;
}

TEST(CCriticalSectionTest, RecursiveLockIsReleasedOnlyByTheLastUnlock)
{
  CCriticalSection lock;
  lock.Lock();
  lock.Lock();
  EXPECT_TRUE(lock.TryLock()) << "the owner may take it again without waiting";
  EXPECT_FALSE(TryLockFromOtherThread(lock));
  // Three acquisitions are outstanding here; these two releases bring the depth to one.
  lock.Unlock();
  lock.Unlock();
  EXPECT_FALSE(TryLockFromOtherThread(lock)) << "still held once";
  lock.Unlock();
  EXPECT_TRUE(TryLockFromOtherThread(lock));
}

TEST(CCriticalSectionTest, SerialisesThreadsThroughTheIlockInterface)
{
  CCriticalSection section;
  Korva::Core::ILock& lock = section;
  // A plain long on purpose: without mutual exclusion, lost increments could leave the total below
  // 80000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
  {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i)
      {
        lock.Lock();
        ++counter;
        lock.Unlock();
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(counter, 4 * 20000);
}

TEST(CCriticalSectionTest, LockableBoolCarriesItsValueUnderItsOwnLock)
{
  Korva::System::CLockableBool flag;
  flag.Lock();
  EXPECT_TRUE(flag.Value) << "both owners in the system start it true";
  flag.Value = false;
  EXPECT_FALSE(TryLockFromOtherThread(flag));
  flag.Unlock();
  Korva::System::CLockableBool unset(false);
  const Korva::Core::CScopedLock guard(unset);
  EXPECT_FALSE(unset.Value);
}

} // namespace
