/*
 * Checks an adapter that turns many Execute calls into at most one run of its command per timer
 * period. Execute only records a request; the next tick runs the command if a request is pending
 * and the adapter is enabled. A hand-driven clock shows the exact counts, and a real loop shows
 * that requests from other threads run on the loop's thread.
 */
#include "Korva/System/Invokers/CTimerCommandAdapter.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Testing::CManualTimerProvider;
using Korva::Testing::CProbeCommand;
using Korva::Testing::WaitUntil;

TEST(CTimerCommandAdapterTest, ManyRequestsWithinOnePeriodGiveOneRun)
{
  CManualTimerProvider timers;
  CProbeCommand command({});
  CTimerCommandAdapter adapter(&timers, &command, false);
  ASSERT_EQ(timers.m_timers.size(), 1u);
  EXPECT_EQ(timers.m_timers.begin()->second, 50);
  EXPECT_EQ(adapter.GetRefreshTime(), 50);

  timers.Tick();
  // A tick without a request runs nothing.
  EXPECT_EQ(command.GetRuns(), 0);
  for (int i = 0; i < 100; ++i)
    adapter.Execute();
  timers.Tick();
  EXPECT_EQ(command.GetRuns(), 1);
  // The previous run used up all 100 requests, so this tick finds none pending.
  timers.Tick();
  EXPECT_EQ(command.GetRuns(), 1);

  adapter.SetEnabled(false);
  // A request made while disabled is kept, not lost: the tick below skips it, and the first tick
  // after enabling runs it.
  adapter.Execute();
  timers.Tick();
  EXPECT_EQ(command.GetRuns(), 1);
  adapter.SetEnabled(true);
  timers.Tick();
  EXPECT_EQ(command.GetRuns(), 2);
}

TEST(CTimerCommandAdapterTest, RefreshTimeReplacesTheTimerAndDestructionCleansUp)
{
  CManualTimerProvider timers;
  std::atomic<int> destroyed{0};
  {
    CTimerCommandAdapter adapter(&timers, new CProbeCommand({}, &destroyed), true);
    adapter.SetRefreshTime(200);
    EXPECT_EQ(adapter.GetRefreshTime(), 200);
    // Still one entry, so the old 50 ms timer has been taken out and not left beside the new one.
    ASSERT_EQ(timers.m_timers.size(), 1u);
    EXPECT_EQ(timers.m_timers.begin()->second, 200);
  }
  EXPECT_TRUE(timers.m_timers.empty());
  EXPECT_EQ(destroyed, 1);
}

TEST(CTimerCommandAdapterTest, RequestsFromAnyThreadRunOnTheTimerThread)
{
  CMessageLoopThread loop;
  std::atomic<int> offLoop{0};
  CProbeCommand command([&] {
    if (!loop.IsCurrentThread())
      ++offLoop;
  });
  CTimerCommandAdapter adapter(&loop, &command, false);
  adapter.SetRefreshTime(10);

  std::vector<std::thread> requesters;
  for (int t = 0; t < 3; ++t)
    requesters.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
        adapter.Execute();
    });
  for (auto& requester : requesters)
    requester.join();
  EXPECT_TRUE(WaitUntil([&] { return command.GetRuns() >= 1; }));
  // 3 threads with 1000 requests each make 3000, so fewer runs prove that requests were merged.
  EXPECT_LT(command.GetRuns(), 3000);
  EXPECT_EQ(offLoop, 0);
}

} // namespace
