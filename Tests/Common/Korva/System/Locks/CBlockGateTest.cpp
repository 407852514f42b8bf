#include "Korva/System/Locks/CBlockGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Korva::System {
namespace {
using namespace std::chrono_literals;

// Another thread that takes the gate, marks locked, and lets it go.
std::thread LockOnAnotherThread(CBlockGate& gate, std::atomic<bool>& locked)
{
  return std::thread([&gate, &locked] {
    gate.Lock();
    locked = true;
    gate.Unlock();
  });
}

// While a block runs, another thread's try fails and its lock waits for the
// block's end; while another thread holds the gate, a block waits for it.
TEST(CBlockGateTest, BlocksAndOtherThreadsExcludeEachOther)
{
  CBlockGate gate;
  gate.EnterBlock();
  std::atomic<bool> tried{true};
  std::thread([&] {
    const bool taken = gate.TryLock();
    if (taken)
      gate.Unlock();
    tried = taken;
  }).join();
  EXPECT_FALSE(tried);

  std::atomic<bool> locked{false};
  std::thread other = LockOnAnotherThread(gate, locked);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(locked);
  gate.LeaveBlock();
  other.join();
  EXPECT_TRUE(locked);

  gate.Lock();
  std::atomic<bool> entered{false};
  std::thread block([&] {
    gate.EnterBlock();
    entered = true;
    gate.LeaveBlock();
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(entered);
  gate.Unlock();
  block.join();
  EXPECT_TRUE(entered);
}

// A block that may be left for later enters only a free gate: never while
// another thread holds it, while that thread's Lock waits for a running
// block, or while another block runs; and it never waits.
TEST(CBlockGateTest, ATriedBlockEntersOnlyAFreeGate)
{
  CBlockGate gate;
  if (!gate.TryEnterBlock())
    FAIL() << "a free gate";
  bool second = true;
  std::thread([&] {
    second = false;
    if (gate.TryEnterBlock())
    {
      second = true;
      gate.LeaveBlock();
    }
  }).join();
  EXPECT_FALSE(second) << "another block runs";

  std::atomic<bool> locked{false};
  std::thread waiting = LockOnAnotherThread(gate, locked);
  std::this_thread::sleep_for(20ms);
  gate.LeaveBlock();
  waiting.join();
  EXPECT_TRUE(locked);

  std::atomic<int> phase{0};
  std::thread holder([&] {
    gate.Lock();
    phase = 1;
    while (phase.load() != 2)
      std::this_thread::yield();
    gate.Unlock();
  });
  while (phase.load() != 1)
    std::this_thread::yield();
  bool entered = false;
  if (gate.TryEnterBlock())
  {
    entered = true;
    gate.LeaveBlock();
  }
  EXPECT_FALSE(entered) << "another thread holds the gate";
  phase = 2;
  holder.join();
  if (gate.TryEnterBlock())
    gate.LeaveBlock();
  else
    ADD_FAILURE() << "free again";
}

// Blocks back to back on one thread against locks and tries on two others:
// every increment of the guarded count survives, and the lock gets its turn
// however busy the blocks keep the gate.
TEST(CBlockGateTest, TheGuardedValueCountsEveryHolder)
{
  CBlockGate gate;
  int count = 0;
  constexpr int kRounds = 2000;
  std::atomic<bool> othersDone{false};
  int blocks = 0;
  std::thread audio([&] {
    while (!othersDone.load() || blocks < kRounds)
    {
      gate.EnterBlock();
      ++count;
      gate.LeaveBlock();
      ++blocks;
    }
  });
  int tries = 0;
  std::thread idle([&] {
    for (int i = 0; i < kRounds; ++i)
      if (gate.TryLock())
      {
        ++count;
        ++tries;
        gate.Unlock();
      }
      else
        std::this_thread::yield();
  });
  std::thread preparation([&] {
    for (int i = 0; i < kRounds; ++i)
    {
      gate.Lock();
      ++count;
      gate.Unlock();
    }
  });
  preparation.join();
  idle.join();
  othersDone = true;
  audio.join();
  EXPECT_EQ(count, blocks + tries + kRounds);
}

// This test takes the gate recursively on purpose, which clang's
// thread-safety analysis cannot follow.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wthread-safety-analysis"
#endif
// The holder may take the gate again, as it may the framework's lock: the
// gate stays held until the outer Unlock, and a block the holder runs
// meanwhile enters at once while another thread's block still waits.
TEST(CBlockGateTest, TheHolderTakesItAgainAndRunsItsOwnBlocks)
{
  CBlockGate gate;
  gate.Lock();
  ASSERT_TRUE(gate.TryLock());
  gate.Lock();
  gate.Unlock();
  gate.Unlock();
  gate.EnterBlock();
  gate.LeaveBlock();

  std::atomic<bool> entered{false};
  std::thread block([&] {
    gate.EnterBlock();
    entered = true;
    gate.LeaveBlock();
  });
  std::atomic<bool> tried{true};
  std::thread([&] {
    const bool taken = gate.TryLock();
    if (taken)
      gate.Unlock();
    tried = taken;
  }).join();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(tried);
  EXPECT_FALSE(entered) << "the inner Unlock must not free the gate";
  gate.Unlock();
  block.join();
  EXPECT_TRUE(entered);

  // Free again: another thread takes it without waiting.
  std::thread([&] {
    const bool taken = gate.TryLock();
    if (taken)
      gate.Unlock();
    tried = taken;
  }).join();
  EXPECT_TRUE(tried);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
} // namespace
} // namespace Korva::System
