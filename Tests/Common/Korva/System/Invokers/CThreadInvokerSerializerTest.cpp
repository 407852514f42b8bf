/*
 * Checks a serializer that queues commands and runs them in order on a target, through flushes
 * that are either posted to the target or driven by a timer. Most tests use a target and a clock
 * that move only when told to, so each step between queueing, posting and running can be
 * inspected. Commands run only between Start and Stop, and a command handed over as owned is
 * deleted whether it runs, is refused or is cleared. The last test repeats the ordering check on a
 * real loop thread.
 */
#include "Korva/System/Invokers/CThreadInvokerSerializer.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Testing::CManualInvoker;
using Korva::Testing::CManualTimerProvider;
using Korva::Testing::CProbeCommand;
using Korva::Testing::CRunLog;
using Korva::Testing::WaitUntil;

// Makes a heap command that appends id to log when it runs. It has to be handed over as owned, and
// log is held by reference, so it must still exist when the command runs.
CProbeCommand* Logging(CRunLog& log, int id)
{
  return new CProbeCommand([&log, id] { log.Add(id); });
}

TEST(CThreadInvokerSerializerTest, OneFlushIsPostedPerBatchAndRunsItInOrder)
{
  CManualInvoker target;
  // Without a timer provider and with refresh time 0, the serializer has to post its flushes to
  // the target.
  CThreadInvokerSerializer serializer(&target, nullptr, 0);
  serializer.Start();
  EXPECT_EQ(target.GetQueuedCount(), 0u);
  CRunLog log;

  EXPECT_TRUE(serializer.InvokeAsync(Logging(log, 1), true));
  EXPECT_EQ(target.GetQueuedCount(), 1u);
  serializer.InvokeAsync(Logging(log, 2), true);
  serializer.InvokeAsync(Logging(log, 3), true);
  // The flush posted for the first command serves the later two as well, so three commands still
  // cost one entry on the target.
  EXPECT_EQ(target.GetQueuedCount(), 1u);
  EXPECT_EQ(log.Size(), 0u);

  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(serializer.GetQueuedCount(), 0);
}

TEST(CThreadInvokerSerializerTest, CommandsPostedWhileFlushingRunInTheSameFlush)
{
  CManualInvoker target;
  CThreadInvokerSerializer serializer(&target, nullptr, 0);
  serializer.Start();
  CRunLog log;
  serializer.InvokeAsync(new CProbeCommand([&] {
                           log.Add(1);
                           // Queued from inside the running flush, which therefore has to look at
                           // the queue again after each command instead of working through a fixed
                           // batch.
                           serializer.InvokeAsync(Logging(log, 2), true);
                         }),
                         true);
  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
  // The flush posted for the second command finds nothing left to do.
  target.RunQueued();
  EXPECT_EQ(log.Size(), 2u);
}

TEST(CThreadInvokerSerializerTest, NothingRunsBeforeStartAndStartResumesTheQueue)
{
  CManualInvoker target;
  CThreadInvokerSerializer serializer(&target, nullptr, 0);
  CRunLog log;
  serializer.InvokeAsync(Logging(log, 1), true);
  target.RunQueued();
  EXPECT_EQ(log.Size(), 0u);
  // The command is kept, not dropped, although the target has already been run once.
  EXPECT_EQ(serializer.GetQueuedCount(), 1);

  // Start has to see to a flush for commands that are already waiting, since no further
  // InvokeAsync follows to ask for one.
  serializer.Start();
  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1}));
}

TEST(CThreadInvokerSerializerTest, RefusedCommandsAreDeletedButQueuedOnesStillRun)
{
  CManualInvoker target;
  CThreadInvokerSerializer serializer(&target, nullptr, 0);
  serializer.Start();
  CRunLog log;
  serializer.InvokeAsync(Logging(log, 1), true);
  // Closes the entrance only: command 1 is already queued and must still run below.
  serializer.SetAccepting(false);
  std::atomic<int> destroyed{0};

  EXPECT_FALSE(serializer.InvokeAsync(new CProbeCommand({}, &destroyed), true));
  // A refused command was still handed over as owned, so the serializer deletes it; the caller
  // must not touch it after a false return.
  EXPECT_EQ(destroyed, 1);
  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1}));
}

// A flush already posted to the target when the serializer stops, or is
// destroyed, must not run the queue any more.
TEST(CThreadInvokerSerializerTest, AFlushPostedBeforeStopOrDestructionDoesNothing)
{
  CManualInvoker target;
  CRunLog log;
  {
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Start();
    serializer.InvokeAsync(Logging(log, 1), true);
    serializer.Stop();
    target.RunQueued();
    EXPECT_EQ(log.Size(), 0u);

    // Stop kept command 1 in the queue, so a restart runs it without its being posted again.
    serializer.Start();
    target.RunQueued();
    EXPECT_EQ(log.Get(), (std::vector<int>{1}));
  }

  std::atomic<int> destroyed{0};
  CProbeCommand borrowed({});
  {
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Start();
    serializer.InvokeAsync(new CProbeCommand({}, &destroyed), true);
    serializer.InvokeAsync(&borrowed, false);
    // One flush stands for both commands, and it stays on the target after the serializer is gone.
    EXPECT_EQ(target.GetQueuedCount(), 1u);
  }
  // Destruction deletes the owned command at once, while the borrowed one lives on so that its run
  // count can be read after the late flush.
  EXPECT_EQ(destroyed, 1);
  target.RunQueued();
  EXPECT_EQ(borrowed.GetRuns(), 0);
}

TEST(CThreadInvokerSerializerTest, WithATimerTheTicksFlushAndNothingIsPosted)
{
  CManualInvoker target;
  CManualTimerProvider timers;
  CThreadInvokerSerializer serializer(&target, &timers, 50);
  serializer.Start();
  EXPECT_EQ(timers.PeriodOf(&serializer), 50);
  CRunLog log;
  serializer.InvokeAsync(Logging(log, 1), true);
  serializer.InvokeAsync(Logging(log, 2), true);
  // In timer mode the queue waits for the next tick, so the target receives nothing however many
  // commands arrive.
  EXPECT_EQ(target.GetQueuedCount(), 0u);

  timers.Tick();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));

  serializer.SetRefreshTime(20);
  EXPECT_EQ(serializer.GetRefreshTime(), 20);
  EXPECT_EQ(timers.PeriodOf(&serializer), 20);

  // Refresh time 0 turns the timer into posted flushes.
  serializer.SetRefreshTime(0);
  // PeriodOf gives -1 when the serializer has no timer registered with the provider.
  EXPECT_EQ(timers.PeriodOf(&serializer), -1);
  serializer.InvokeAsync(Logging(log, 3), true);
  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 3}));

  serializer.SetRefreshTime(30);
  serializer.Stop();
  EXPECT_EQ(timers.PeriodOf(&serializer), -1);
}

TEST(CThreadInvokerSerializerTest, FlushAndClearRefusesCommandsPostedDuringTheFlush)
{
  CManualInvoker target;
  CThreadInvokerSerializer serializer(&target, nullptr, 0);
  serializer.Start();
  CRunLog log;
  std::atomic<bool> refused{false};
  serializer.InvokeAsync(new CProbeCommand([&] {
                           log.Add(1);
                           // Runs in the middle of FlushAndClear, which refuses new commands so
                           // that a command that keeps posting cannot prolong the flush; command 2
                           // never reaches the log.
                           refused = !serializer.InvokeAsync(Logging(log, 2), true);
                         }),
                         true);

  serializer.FlushAndClear();
  EXPECT_EQ(log.Get(), (std::vector<int>{1}));
  EXPECT_TRUE(refused);
  // The refusal lasts only for the call: afterwards the serializer accepts commands again.
  EXPECT_TRUE(serializer.IsAccepting());
  EXPECT_EQ(serializer.GetQueuedCount(), 0);
  target.DropQueued();
}

TEST(CThreadInvokerSerializerTest, ClearDeletesOwnedCommandsWithoutRunningThem)
{
  CManualInvoker target;
  CThreadInvokerSerializer serializer(&target, nullptr, 0);
  std::atomic<int> destroyed{0};
  auto* owned = new CProbeCommand({}, &destroyed);
  // Shares the counter with the owned command, so deleting both would give 2 instead of 1.
  CProbeCommand borrowed({}, &destroyed);
  serializer.InvokeAsync(owned, true);
  serializer.InvokeAsync(&borrowed, false);

  serializer.Clear();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(borrowed.GetRuns(), 0);
  target.DropQueued();
}

// Commands from several threads reach the loop thread in the order each
// thread posted them.
TEST(CThreadInvokerSerializerTest, KeepsEachThreadsOrderOnARealTarget)
{
  CMessageLoopThread loop;
  CThreadInvokerSerializer serializer(&loop, nullptr, 0);
  serializer.Start();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 250;
  // One list for each posting thread. The lists have no lock because they are written, and later
  // read, on the loop thread alone.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offLoop{0};
  std::atomic<int> ran{0};

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        serializer.InvokeAsync(new CProbeCommand([&, t, i] {
                                 if (!loop.IsCurrentThread())
                                   ++offLoop;
                                 seen[t].push_back(i);
                                 // Counted after the value is stored, so once ran reaches 4 * 250
                                 // = 1000 all the lists are complete.
                                 ++ran;
                               }),
                               true);
    });
  for (auto& poster : posters)
    poster.join();
  ASSERT_TRUE(WaitUntil([&] { return ran.load() == kThreads * kPerThread; }));

  // The comparison is itself run on the loop thread, after the wait above, so it cannot meet a
  // list that is still growing.
  CProbeCommand check([&] {
    for (const auto& values : seen)
    {
      ASSERT_EQ(values.size(), static_cast<size_t>(kPerThread));
      for (int i = 0; i < kPerThread; ++i)
        EXPECT_EQ(values[i], i);
    }
  });
  loop.InvokeAndWait(check, false);
  EXPECT_EQ(offLoop, 0);
  serializer.Stop();
}

} // namespace
