/*
 * Checks an invoker without a thread of its own: a command runs on the thread that hands it over,
 * under the invoker's lock. The first test makes one call on its own thread; the second lets four
 * threads compete to run one shared command.
 */
#include "Korva/System/Invokers/CMutexThreadInvoker.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Testing::CProbeCommand;

TEST(CMutexThreadInvokerTest, RunsAtOnceOnTheCallerAndDeletesOwnedCommands)
{
  CMutexThreadInvoker invoker;
  std::atomic<int> destroyed{0};
  const auto caller = std::this_thread::get_id();
  std::thread::id ranOn;
  auto* command = new CProbeCommand([&] { ranOn = std::this_thread::get_id(); }, &destroyed);

  EXPECT_TRUE(invoker.InvokeAsync(command, true));
  EXPECT_EQ(ranOn, caller);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(invoker.IsCurrentThread());
}

// Commands from several threads never overlap, and a command may take the
// invoker's lock again (it is recursive).
TEST(CMutexThreadInvokerTest, CommandsFromSeveralThreadsNeverOverlap)
{
  CMutexThreadInvoker invoker;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  // A plain int, so 4 threads with 500 calls each reach 2000 only if no increment is lost.
  int total = 0;
  CProbeCommand command([&] {
    // The increment yields 1 for a run that is alone; 2 or more means another thread is inside
    // too.
    if (++inside > 1)
      ++overlaps;
    invoker.GetLock().Lock();
    ++total;
    invoker.GetLock().Unlock();
    --inside;
  });

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i)
        invoker.InvokeAndWait(command, false);
    });
  for (auto& thread : threads)
    thread.join();

  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(total, 2000);
}

} // namespace
