#include "Korva/System/Invokers/CThreadedTimer.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace Korva::System;
using Korva::Testing::CProbeCommand;
using Korva::Testing::WaitUntil;

// Runs body on the loop thread and waits for it.
template <typename Body>
void OnLoop(CMessageLoop& loop, Body body)
{
  CProbeCommand command(body);
  loop.InvokeAndWait(command, false);
}

// Waits until everything queued on the loop so far has run (a waiting invoke
// would jump the queue, so a marker goes to the back of it instead).
void Drain(CMessageLoop& loop)
{
  std::atomic<bool> reached{false};
  loop.InvokeAsync(new CProbeCommand([&] { reached = true; }), true);
  ASSERT_TRUE(WaitUntil([&] { return reached.load(); }));
}

TEST(CThreadedTimerTest, TicksRunOnTheTargetAndDisablingPausesThem)
{
  CMessageLoopThread target;
  CThreadedTimer timer(&target, true);
  EXPECT_TRUE(timer.IsClockActive());
  std::atomic<int> offTarget{0};
  CProbeCommand command([&] {
    if (!target.IsCurrentThread())
      ++offTarget;
  });
  int changes = 0;
  CProbeCommand listener([&] { ++changes; });
  timer.GetEnabledChangedEvent().AddListener(&listener);

  OnLoop(target, [&] { timer.AddTimer(10, &command); });
  ASSERT_TRUE(WaitUntil([&] { return command.GetRuns() >= 3; }));

  timer.SetEnabled(false);
  EXPECT_FALSE(timer.IsClockActive());
  // Let a run that was already posted land, then nothing more may come.
  Drain(target);
  const int paused = command.GetRuns();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  Drain(target);
  EXPECT_EQ(command.GetRuns(), paused);

  timer.SetEnabled(true);
  EXPECT_TRUE(timer.IsClockActive());
  EXPECT_TRUE(WaitUntil([&] { return command.GetRuns() >= paused + 3; }));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(offTarget, 0);

  OnLoop(target, [&] { timer.RemoveTimer(&command, false); });
  timer.GetEnabledChangedEvent().RemoveListener(&listener);
}

TEST(CThreadedTimerTest, CreatedDisabledItHasNoClockThreadUntilEnabled)
{
  CMessageLoopThread target;
  CThreadedTimer timer(&target, false);
  EXPECT_FALSE(timer.IsEnabled());
  EXPECT_FALSE(timer.IsClockActive());
  CProbeCommand command({});
  OnLoop(target, [&] { timer.AddTimer(10, &command); });
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(command.GetRuns(), 0);

  timer.SetEnabled(true);
  EXPECT_TRUE(WaitUntil([&] { return command.GetRuns() >= 1; }));
  OnLoop(target, [&] { timer.RemoveTimer(&command, false); });
}

// Destroying the timer while runs are queued on a busy target: the queued
// runs must find nothing to do.
TEST(CThreadedTimerTest, RunsQueuedOnTheTargetAfterDestructionDoNothing)
{
  CMessageLoopThread target;
  std::atomic<bool> open{false};
  std::atomic<bool> entered{false};
  CProbeCommand command({});
  auto timer = std::make_unique<CThreadedTimer>(&target, true);
  OnLoop(target, [&] { timer->AddTimer(10, &command); });
  ASSERT_TRUE(WaitUntil([&] { return command.GetRuns() >= 1; }));

  target.InvokeAsync(new CProbeCommand([&] {
                       entered = true;
                       while (!open)
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     }),
                     true);
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_GE(target.GetQueuedCount(), 1);
  const int before = command.GetRuns();

  timer.reset();
  open = true;
  Drain(target);
  EXPECT_EQ(command.GetRuns(), before);
}

// The enabled flag is read from any thread while one thread changes it; the
// ThreadSanitizer build checks that this is no data race.
TEST(CThreadedTimerTest, TheEnabledFlagIsReadableFromAnyThreadWhileItChanges)
{
  CMessageLoopThread target;
  CThreadedTimer timer(&target, false);
  std::atomic<bool> stop{false};
  std::atomic<int> seenEnabled{0};
  std::thread reader([&] {
    while (!stop.load())
      seenEnabled += timer.IsEnabled() ? 1 : 0;
  });
  for (int i = 0; i < 20; ++i)
    timer.SetEnabled(i % 2 == 0);
  stop = true;
  reader.join();
  EXPECT_FALSE(timer.IsEnabled());
  EXPECT_FALSE(timer.IsClockActive());
}

} // namespace
