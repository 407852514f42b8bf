#include "Korva/System/Locks/CWaitableEvent.h"

#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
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
  EXPECT_FALSE(event.Wait(0));
}

// Puts the calling thread on one processor at a FIFO priority; false when
// the process may not.
bool PinAtFifoPriority(int processor, int priority)
{
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  sched_param parameters{};
  parameters.sched_priority = priority;
  return sched_setaffinity(0, sizeof(set), &set) == 0 &&
         pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
}

long VoluntarySwitchesOfThisThread()
{
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// A high-priority waiter and a lower-priority signaller share one processor,
// as an audio thread and a worker may. Each Signal wakes the waiter, which
// preempts the signaller at once. Had the signaller held a lock of the event
// at that moment, the waiter would block on it a second time each round,
// behind a thread of lower priority (the start of a priority inversion); a
// lock-free event costs the waiter one sleep per signal.
TEST(CWaitableEventTest, AWaiterNeverBlocksBehindALowerPrioritySignaller)
{
  constexpr int kRounds = 200;
  const int processor = sched_getcpu();
  CWaitableEvent event(false);
  std::atomic<int> state{0}; // 1: waiter ready, -1: not permitted
  std::atomic<int> received{0};
  std::atomic<long> switches{0};
  std::thread waiter([&] {
    if (!PinAtFifoPriority(processor, 30))
    {
      state = -1;
      return;
    }
    const long before = VoluntarySwitchesOfThisThread();
    state = 1;
    for (int round = 0; round < kRounds; ++round)
    {
      if (event.Wait(2000))
        ++received;
    }
    switches = VoluntarySwitchesOfThisThread() - before;
  });
  while (state.load() == 0)
    std::this_thread::yield();
  if (state.load() < 0)
  {
    waiter.join();
    GTEST_SKIP() << "this process may not use realtime scheduling";
  }
  std::thread signaller([&] {
    if (!PinAtFifoPriority(processor, 20))
      return;
    for (int round = 0; round < kRounds; ++round)
      event.Signal();
  });
  signaller.join();
  waiter.join();
  ASSERT_EQ(received.load(), kRounds);
  EXPECT_LE(switches.load(), kRounds + kRounds / 2);
}

} // namespace
