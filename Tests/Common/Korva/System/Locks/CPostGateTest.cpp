#include "Korva/System/Locks/CPostGate.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Korva;
using Korva::Testing::CManualInvoker;
using Korva::Testing::CProbeCommand;

// Each command a post owns is deleted exactly once, whether it ran, met a
// shut gate on the target, was refused, or was posted after Close.
TEST(CPostGateTest, OwnedCommandsRunWhileOpenAndAreDeletedOnEveryPath)
{
  CManualInvoker target;
  std::atomic<int> destroyed{0};
  int runs = 0;
  auto probe = [&] { return std::make_unique<CProbeCommand>([&] { ++runs; }, &destroyed); };

  System::CPostGate gate;
  EXPECT_TRUE(gate.Post(target, probe()));
  target.RunQueued();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(destroyed, 1);

  target.SetRefuse(true);
  EXPECT_FALSE(gate.Post(target, probe()));
  EXPECT_EQ(destroyed, 2);
  target.SetRefuse(false);

  EXPECT_TRUE(gate.Post(target, probe()));
  gate.Close();
  EXPECT_FALSE(gate.IsOpen());
  target.RunQueued();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(destroyed, 3);

  EXPECT_FALSE(gate.Post(target, probe()));
  EXPECT_EQ(target.GetQueuedCount(), 0u);
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(runs, 1);
}

// A borrowed command outlives the gate's posts: runs queued when the gate goes
// away do nothing and leave it alone.
TEST(CPostGateTest, RunsQueuedPastTheGatesEndDoNothing)
{
  CManualInvoker target;
  std::atomic<int> destroyed{0};
  CProbeCommand command(nullptr, &destroyed);
  {
    System::CPostGate gate;
    EXPECT_TRUE(gate.Post(target, command));
    EXPECT_TRUE(gate.Post(target, command));
  }
  target.RunQueued();
  EXPECT_EQ(command.GetRuns(), 0);
  EXPECT_EQ(destroyed, 0);
}

// Close on another thread waits for a run in progress; no run starts after.
TEST(CPostGateTest, CloseWaitsForTheRunInProgress)
{
  CManualInvoker target;
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  CProbeCommand command([&] {
    inside = true;
    while (!release)
      std::this_thread::yield();
    finished = true;
  });
  System::CPostGate gate;
  ASSERT_TRUE(gate.Post(target, command));
  std::thread runner([&] { target.RunQueued(); });
  ASSERT_TRUE(Korva::Testing::WaitUntil([&] { return inside.load(); }));
  std::thread closer([&] {
    gate.Close();
    EXPECT_TRUE(finished.load());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  closer.join();
  runner.join();
  EXPECT_EQ(command.GetRuns(), 1);
}

// A request is queued once until it runs; the target dropping it unrun, or
// refusing it, clears the flag, and a drop after Close leaves it alone
// (the owner may be gone).
TEST(CPostGateTest, ARequestDroppedOrRefusedIsNoLongerPending)
{
  CManualInvoker target;
  std::atomic<bool> pending{false};
  CProbeCommand command([&] { pending = false; });
  System::CPostGate gate;
  const auto request = [&] { return !pending.exchange(true) && gate.PostRequest(target, command, pending); };

  EXPECT_TRUE(request());
  EXPECT_FALSE(request());
  EXPECT_EQ(target.GetQueuedCount(), 1u);
  target.DropQueued();
  EXPECT_FALSE(pending);
  EXPECT_TRUE(request());
  target.RunQueued();
  EXPECT_EQ(command.GetRuns(), 1);
  EXPECT_FALSE(pending);

  target.SetRefuse(true);
  EXPECT_FALSE(request());
  EXPECT_FALSE(pending);
  target.SetRefuse(false);

  EXPECT_TRUE(request());
  gate.Close();
  target.DropQueued();
  EXPECT_TRUE(pending);
  EXPECT_EQ(command.GetRuns(), 1);
}
