/*
 * Exercises an event that stays signalled until Reset, so a single Signal lets through waiters
 * already blocked as well as later ones. Wait returns true for a signal and false for a time-out,
 * and a time-out of 0 only polls.
 */
#include "Korva/System/Locks/CEvent.h"

#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Korva::System::CEvent;
using Korva::Testing::kPatienceMs;
using Korva::Testing::MillisecondsSince;

TEST(CEventTest, StaysSignalledUntilReset)
{
  CEvent event(true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0)) << "waiting never clears a manual-reset event";
  EXPECT_TRUE(event.Wait(-1));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(CEventTest, TimedWaitOnAnUnsignalledEventReportsTheTimeOut)
{
  CEvent event(false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(60)) << "a time-out is not a signal";
  EXPECT_GE(MillisecondsSince(start), 59.0);
}

TEST(CEventTest, SignalReleasesEveryWaiter)
{
  CEvent event(false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (event.Wait(kPatienceMs))
        ++released;
    });
  // Makes it likely, not certain, that all three are blocked by now; a latecomer still passes
  // because the signal persists.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(event.Signal());
  for (std::thread& waiter : waiters)
    waiter.join();
  EXPECT_EQ(released.load(), 3);
  EXPECT_TRUE(event.Wait(0));
}

} // namespace
