#include "Korva/System/Invokers/CTimerWithThreadSynchronization.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using namespace Korva::System;
using Korva::Testing::CManualInvoker;
using Korva::Testing::CManualTimerProvider;
using Korva::Testing::CProbeCommand;

TEST(CTimerWithThreadSynchronizationTest, ABlockedTargetGetsOnePostEverySeventeenTicks)
{
  CManualTimerProvider clock;
  CManualInvoker target;
  CTimerWithThreadSynchronization timer(&clock, &target);
  CProbeCommand command({});
  timer.AddTimer(10, &command);

  clock.Tick();
  EXPECT_EQ(target.GetQueuedCount(), 1u);
  clock.Tick(16);
  EXPECT_EQ(target.GetQueuedCount(), 1u);
  clock.Tick();
  EXPECT_EQ(target.GetQueuedCount(), 2u);
  clock.Tick(17);
  EXPECT_EQ(target.GetQueuedCount(), 3u);
  EXPECT_EQ(command.GetRuns(), 0);

  // Once the target catches up, the next tick posts at once again.
  target.RunQueued();
  EXPECT_EQ(command.GetRuns(), 3);
  clock.Tick();
  EXPECT_EQ(target.GetQueuedCount(), 1u);
  target.RunQueued();
  EXPECT_EQ(command.GetRuns(), 4);
}

TEST(CTimerWithThreadSynchronizationTest, AddingTwiceKeepsOneAdapterWithTheNewPeriod)
{
  CManualTimerProvider clock;
  CManualInvoker target;
  CTimerWithThreadSynchronization timer(&clock, &target);
  CProbeCommand command({});
  timer.AddTimer(10, &command);
  timer.AddTimer(40, &command);
  ASSERT_EQ(clock.m_timers.size(), 1u);
  EXPECT_EQ(clock.m_timers.begin()->second, 40);

  timer.AddTimer(10, nullptr);
  EXPECT_EQ(clock.m_timers.size(), 1u);
}

// A run already posted to the target must do nothing once its timer is
// removed, or once the synchroniser itself is gone.
TEST(CTimerWithThreadSynchronizationTest, PostedRunsOfRemovedTimersOrADeadSynchroniserDoNothing)
{
  CManualTimerProvider clock;
  CManualInvoker target;
  std::atomic<int> destroyed{0};
  auto* removed = new CProbeCommand({}, &destroyed);
  CProbeCommand kept({});
  {
    CTimerWithThreadSynchronization timer(&clock, &target);
    timer.AddTimer(10, removed);
    timer.AddTimer(10, &kept);
    clock.Tick();
    EXPECT_EQ(target.GetQueuedCount(), 2u);

    timer.RemoveTimer(removed, true);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(clock.m_timers.size(), 1u);
  }
  // The synchroniser took its adapters off the clock.
  EXPECT_TRUE(clock.m_timers.empty());
  target.RunQueued();
  EXPECT_EQ(kept.GetRuns(), 0);
}

} // namespace
