#include "Korva/System/CBlockGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Korva::System {
namespace {
using namespace std::chrono_literals;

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
  std::thread other([&] {
    gate.Lock();
    locked = true;
    gate.Unlock();
  });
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
} // namespace
} // namespace Korva::System
