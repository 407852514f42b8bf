/*
 * Checks an invoker that passes commands on to a target invoker while keeping track of those still
 * pending. Most tests use a target that runs its queue only when told to, so the state between
 * posting and running can be inspected; the last one uses a real thread. Counters raised when a
 * command is destroyed show who frees it and when: an owned command is freed even if it is
 * refused.
 */
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using namespace Korva::System;
using Korva::Testing::CManualInvoker;
using Korva::Testing::CProbeCommand;
using Korva::Testing::CRunLog;

TEST(CCancellableThreadInvokerTest, ForwardsToTheTargetAndForgetsWhatRan)
{
  CManualInvoker target;
  CCancellableThreadInvoker invoker(&target);
  std::atomic<int> destroyed{0};
  // The raw pointer is good only while the command is pending. RunQueued deletes the command, so
  // it is not used after that.
  auto* command = new CProbeCommand({}, &destroyed);

  EXPECT_TRUE(invoker.InvokeAsync(command, true));
  EXPECT_EQ(invoker.GetPendingCount(), 1);
  EXPECT_EQ(command->GetRuns(), 0);

  target.RunQueued();
  EXPECT_EQ(invoker.GetPendingCount(), 0);
  EXPECT_EQ(destroyed, 1);

  CProbeCommand waited({});
  EXPECT_TRUE(invoker.InvokeAndWait(waited, false));
  EXPECT_EQ(waited.GetRuns(), 1);
  EXPECT_EQ(invoker.GetPendingCount(), 0);
}

TEST(CCancellableThreadInvokerTest, DisabledInvokerRefusesAndDeletesOwnedCommands)
{
  CManualInvoker target;
  CCancellableThreadInvoker invoker(&target);
  invoker.SetEnabled(false);
  std::atomic<int> destroyed{0};

  EXPECT_FALSE(invoker.InvokeAsync(new CProbeCommand({}, &destroyed), true));
  // The command is already deleted when InvokeAsync returns false, so a caller must not touch or
  // free it after a refusal.
  EXPECT_EQ(destroyed, 1);
  CProbeCommand borrowed({}, &destroyed);
  EXPECT_FALSE(invoker.InvokeAndWait(borrowed, false));
  EXPECT_EQ(borrowed.GetRuns(), 0);
  // Still 1: the refused borrowed command lives on the stack and must not be deleted.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(target.GetQueuedCount(), 0u);

  invoker.SetEnabled(true);
  EXPECT_TRUE(invoker.InvokeAsync(&borrowed, false));
}

TEST(CCancellableThreadInvokerTest, CancelAllRunsPendingCommandsNowInOrderAndOnlyOnce)
{
  CManualInvoker target;
  CCancellableThreadInvoker invoker(&target);
  CRunLog log;
  std::atomic<int> destroyed{0};
  invoker.InvokeAsync(new CProbeCommand([&] { log.Add(1); }, &destroyed), true);
  invoker.InvokeAsync(new CProbeCommand([&] { log.Add(2); }, &destroyed), true);

  // Cancelling does not discard anything: the pending commands run here, on the calling thread, in
  // the order they were posted.
  invoker.CancelAll();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
  EXPECT_EQ(invoker.GetPendingCount(), 0);
  // The target still holds the two wrappers, which keep the records alive.
  EXPECT_EQ(destroyed, 0);

  // The wrappers find their commands already run, so the log stays at 1, 2. Only now are the
  // commands freed.
  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
  EXPECT_EQ(destroyed, 2);
}

TEST(CCancellableThreadInvokerTest, CommandsPostedDuringCancelAllStayPending)
{
  CManualInvoker target;
  CCancellableThreadInvoker invoker(&target);
  CRunLog log;
  // The first command posts another while CancelAll is running it. If the same pass picked up new
  // arrivals, a command that keeps posting itself would never let it end.
  invoker.InvokeAsync(new CProbeCommand([&] {
                        log.Add(1);
                        invoker.InvokeAsync(new CProbeCommand([&] { log.Add(2); }), true);
                      }),
                      true);

  invoker.CancelAll();
  EXPECT_EQ(log.Get(), (std::vector<int>{1}));
  EXPECT_EQ(invoker.GetPendingCount(), 1);

  // Both wrappers are still queued on the target; the first does nothing and the second runs its
  // command.
  target.RunQueued();
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
  EXPECT_EQ(invoker.GetPendingCount(), 0);
}

// Records still queued on the target when the invoker is destroyed must
// neither run nor touch the dead invoker; their commands are still freed.
TEST(CCancellableThreadInvokerTest, RecordsOutliveADestroyedInvokerSafely)
{
  CManualInvoker target;
  std::atomic<int> destroyed{0};
  // Declared outside the block so that it outlives the invoker, as the target still holds a record
  // for it afterwards.
  CProbeCommand borrowed({});
  {
    CCancellableThreadInvoker invoker(&target);
    invoker.InvokeAsync(new CProbeCommand({}, &destroyed), true);
    invoker.InvokeAsync(&borrowed, false);
  }
  EXPECT_EQ(destroyed, 0);

  target.RunQueued();
  EXPECT_EQ(borrowed.GetRuns(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(CCancellableThreadInvokerTest, ACommandTheTargetRefusesIsNoLongerPending)
{
  CManualInvoker target;
  target.SetRefuse(true);
  CCancellableThreadInvoker invoker(&target);
  std::atomic<int> destroyed{0};

  EXPECT_FALSE(invoker.InvokeAsync(new CProbeCommand({}, &destroyed), true));
  EXPECT_EQ(destroyed, 1);
  // A record left behind here would let a later CancelAll reach a command that has been deleted.
  EXPECT_EQ(invoker.GetPendingCount(), 0);
}

TEST(CCancellableThreadInvokerTest, NoTargetMeansNothingIsForwarded)
{
  CCancellableThreadInvoker invoker(nullptr);
  std::atomic<int> destroyed{0};
  EXPECT_FALSE(invoker.InvokeAsync(new CProbeCommand({}, &destroyed), true));
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(invoker.IsCurrentThread());
}

} // namespace

#include "Korva/System/Threads/CMessageLoopThread.h"

namespace {

using Korva::Testing::WaitUntil;

// CancelAll racing with a real target thread: every command runs exactly
// once, whoever gets to it first, and nothing runs after the invoker is gone.
TEST(CCancellableThreadInvokerTest, CancelAllRacingTheTargetRunsEachCommandOnce)
{
  CMessageLoopThread loop;
  constexpr int kCommands = 400;
  // Sized once at construction, because atomics cannot be moved and the vector could not grow.
  std::vector<std::atomic<int>> runs(kCommands);
  std::atomic<int> destroyed{0};
  {
    CCancellableThreadInvoker invoker(&loop);
    for (int i = 0; i < kCommands; ++i)
    {
      invoker.InvokeAsync(new CProbeCommand([&runs, i] { ++runs[i]; }, &destroyed), true);
      // At i = 200, 201 commands have been posted, and CancelAll competes with the loop thread for
      // those not yet run.
      if (i == kCommands / 2)
        invoker.CancelAll();
    }
    // With posting shut off first, the second CancelAll deals with everything that is left before
    // the invoker goes.
    invoker.SetEnabled(false);
    invoker.CancelAll();
  }
  // Wrappers may still be queued on the loop after the invoker is gone, and they free their
  // commands later. Waiting for all 400 to be destroyed ensures that the counts below are final.
  ASSERT_TRUE(WaitUntil([&] { return destroyed.load() == kCommands; }));
  for (int i = 0; i < kCommands; ++i)
    EXPECT_EQ(runs[i].load(), 1) << i;
}

} // namespace
