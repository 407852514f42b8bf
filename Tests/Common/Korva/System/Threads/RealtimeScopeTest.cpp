#include "Korva/System/Threads/RealtimeScope.h"

#include "Korva/System/Locks/CCriticalSection.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Korva::System;

// Scopes nest, and each thread has its own.
TEST(RealtimeScopeTest, NestsPerThread)
{
  EXPECT_FALSE(IsInsideRealtimeScope());
  EnterRealtimeScope();
  EnterRealtimeScope();
  LeaveRealtimeScope();
  EXPECT_TRUE(IsInsideRealtimeScope());
  bool otherInside = true;
  std::thread([&] { otherInside = IsInsideRealtimeScope(); }).join();
  EXPECT_FALSE(otherInside);
  LeaveRealtimeScope();
  EXPECT_FALSE(IsInsideRealtimeScope());
}

// Debug builds abort on a wait for a lock, or on an entry that must not run
// there, inside the scope; the waits the contract allows pass.
TEST(RealtimeScopeDeathTest, DebugBuildsRefuseBlockingInsideTheScope)
{
  if (!kRealtimeChecks)
    GTEST_SKIP() << "the realtime checks are compiled in debug builds only";
  CCriticalSection lock;
  const auto inside = [](auto body) {
    EnterRealtimeScope();
    body();
    LeaveRealtimeScope();
  };
  EXPECT_DEATH(inside([&] {
                 lock.Lock();
                 lock.Unlock();
               }),
               "a blocking CCriticalSection::Lock inside an audio block");
  EXPECT_DEATH(inside([] { KORVA_ASSERT_NOT_REALTIME("Prepare"); }), "Prepare inside an audio block");

  bool tried = false;
  inside([&] {
    if (lock.TryLock())
    {
      tried = true;
      lock.Unlock();
    }
    lock.LockInRealtimeScope();
    lock.Unlock();
  });
  EXPECT_TRUE(tried);
  lock.Lock();
  lock.Unlock();
  KORVA_ASSERT_NOT_REALTIME("outside");
}
