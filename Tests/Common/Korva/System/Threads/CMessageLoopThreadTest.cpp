#include "Korva/System/Threads/CMessageLoopThread.h"
#include "Korva/Core/Lifetime/TSingletonInstance.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include "Common/Korva/System/ThreadTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Korva::System;
using Korva::Testing::CProbeCommand;

struct CLoopOwner;
using CSharedLoop = Korva::Core::TSingletonInstance<CMessageLoopThread, CLoopOwner, CCriticalSection>;

TEST(CMessageLoopThreadTest, OwnersShareOneRunningLoopUntilTheLastLetsGo)
{
  {
    CSharedLoop first;
    CSharedLoop second;
    CMessageLoopThread* loop = first.Get();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsActive());
    EXPECT_EQ(second.Get(), loop);
    EXPECT_EQ(CSharedLoop::GetUsers(), 2);

    CProbeCommand command({});
    EXPECT_TRUE(loop->InvokeAndWait(command, false));
    EXPECT_EQ(command.GetRuns(), 1);
  }
  EXPECT_EQ(CSharedLoop::GetUsers(), 0);

  CSharedLoop later;
  EXPECT_TRUE(later.Get()->IsActive());
}

// Realtime scheduling may be refused on this machine; the loop must run
// either way.
TEST(CMessageLoopThreadTest, ALoopStartsAtEveryPriority)
{
  for (float priority : {-1.0f, 0.0f, 0.5f, 1.0f})
  {
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start(priority)) << priority;
    CProbeCommand command({});
    EXPECT_TRUE(loop.InvokeAndWait(command, false));
    EXPECT_EQ(command.GetRuns(), 1) << priority;
  }
}

// The last owner may let go on the loop's own thread (an object living on
// the loop thread, destroyed by one of its commands or timers): the loop is
// then deleted from inside its own run and must touch nothing of itself
// afterwards.
TEST(CMessageLoopThreadTest, LastOwnerLettingGoOnTheLoopThreadEndsTheLoop)
{
  for (const bool fromTimer : {false, true})
  {
    auto* owner = new CSharedLoop;
    CMessageLoopThread* loop = owner->Get();
    std::atomic<bool> released{false};
    auto* command = new CProbeCommand([&] {
      if (released.exchange(true))
        return;
      delete owner;
    });
    if (fromTimer)
      loop->AddTimer(1, command);
    else
      loop->InvokeAsync(command, false);
    ASSERT_TRUE(Korva::Testing::WaitUntil([&] { return released.load(); }));
    ASSERT_TRUE(Korva::Testing::WaitUntil([] { return CSharedLoop::GetUsers() == 0; }));
    // Give the detached loop thread time to leave its run.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    delete command;
  }
}

} // namespace
