/*
 * Checks an event that a signal sets and a successful wait resets, first from one thread and then
 * across two or three. Wait takes milliseconds, fractions included: 0 polls, a negative value
 * waits without limit, and the result says whether a signal was taken.
 */
#include "Korva/System/CWaitableEvent.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Korva::System::CWaitableEvent;
using Korva::Testing::MillisecondsSince;

TEST(CWaitableEventTest, SuccessfulWaitConsumesTheSignal)
{
  CWaitableEvent event(false);
  EXPECT_FALSE(event.Wait(0));
  event.Signal();
  event.Signal();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0)) << "two signals before a wait are one wake-up";
  EXPECT_TRUE(CWaitableEvent(true).Wait(0));
}

TEST(CWaitableEventTest, OneSignalReleasesExactlyOneOfTwoWaiters)
{
  CWaitableEvent event(false);
  std::atomic<int> released{0};
  auto waiter = [&] {
    // The signal comes about 20 ms into both waits, so the loser runs out its 400 ms and adds
    // nothing; a signal that stayed set would make the count 2.
    if (event.Wait(400))
      ++released;
  };
  std::thread first(waiter);
  std::thread second(waiter);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Signal();
  first.join();
  second.join();
  EXPECT_EQ(released.load(), 1);
}

TEST(CWaitableEventTest, FractionalTimeOuts)
{
  struct SCase
  {
    double timeoutMs;
    bool signalled;
    bool expected;
  };
  // The huge time-outs do not fit a nanosecond count; they must neither
  // overflow into the past nor fail to see a pending signal.
  const SCase cases[] = {
      {0.0, false, false}, {1.5, false, false}, {0.25, true, true},
      {-1.0, true, true},  {1e300, true, true}, {9.3e12, true, true},
  };
  for (const SCase& c : cases)
  {
    // A fresh event for each case, so that a signal left untaken cannot leak into the next one.
    CWaitableEvent event(c.signalled);
    EXPECT_EQ(event.Wait(c.timeoutMs), c.expected) << c.timeoutMs;
  }

  CWaitableEvent event(false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(20.5));
  EXPECT_GE(MillisecondsSince(start), 20.0);
}

TEST(CWaitableEventTest, UntimedWaitReturnsOnSignalFromAnotherThread)
{
  CWaitableEvent event(false);
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    event.Wait(-1);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(done.load());
  event.Signal();
  waiter.join();
  EXPECT_TRUE(done.load());
  // The untimed wait took the signal too, so a poll finds nothing.
  EXPECT_FALSE(event.Wait(0));
}

} // namespace
