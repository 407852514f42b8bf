/*
 * Checks when the idle watch takes processing over from a host that has stopped sending blocks.
 * The fixture plays both sides: ProcessBlock marks activity around a block held under the
 * processing lock, and Tick plays the timer. In these tests a true result goes with a run of the
 * idle step, whose recorded sample counts show how often it ran and how long each step was.
 */
#include "Korva/Audio/Plugin/Processing/CProcessingIdleWatch.h"

#include "Korva/System/Locks/CCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
class CRecordingIdleStep : public Core::TIArgCommand<int>
{
public:
  void Execute(int samples) override { Samples.push_back(samples); }
  std::vector<int> Samples;
};

struct IdleWatchFixture : ::testing::Test
{
  // One block of processing as the entry points frame it.
  void ProcessBlock()
  {
    watch.NoteActivity();
    processingLock.Lock();
    watch.NoteHostProcessing();
    processingLock.Unlock();
    watch.NoteActivity();
  }
  bool Tick() { return watch.Tick(processingLock, idleStep, 44100.0); }

  CProcessingIdleWatch watch;
  System::CCriticalSection processingLock;
  CRecordingIdleStep idleStep;
};

TEST_F(IdleWatchFixture, TakesOverAfterThirtyQuietTicksAndYieldsToTheNextBlock)
{
  ProcessBlock();
  EXPECT_FALSE(Tick()) << "the tick after a block only clears the activity";
  // Starting at 1 gives 29 quiet ticks, so the takeover falls on the next one.
  for (int tick = 1; tick < 30; ++tick)
    EXPECT_FALSE(Tick()) << "tick " << tick;
  EXPECT_TRUE(idleStep.Samples.empty());

  // The 30th quiet tick (1500 ms) ends host processing and runs the step.
  EXPECT_TRUE(Tick());
  EXPECT_TRUE(Tick());
  // One tick stands for 50 ms, and 44100 * 0.05 = 2205 samples.
  EXPECT_EQ(idleStep.Samples, (std::vector<int>{2205, 2205}));

  ProcessBlock();
  EXPECT_FALSE(Tick());
  EXPECT_EQ(idleStep.Samples.size(), 2u);
}

TEST_F(IdleWatchFixture, BeforeAnyBlockTheIdleStepRunsAtOnce)
{
  EXPECT_TRUE(Tick());
  EXPECT_EQ(idleStep.Samples, (std::vector<int>{2205}));
}

TEST_F(IdleWatchFixture, ABusyProcessingLockSkipsTheTickAndDelaysTheTakeover)
{
  ProcessBlock();
  // Uses up the block's activity, so that all the ticks below are quiet ones.
  Tick();
  std::thread holder;
  {
    // The lock is recursive, so another thread must hold it.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    holder = std::thread([&] {
      processingLock.Lock();
      held = true;
      while (!release)
        std::this_thread::yield();
      processingLock.Unlock();
    });
    while (!held)
      std::this_thread::yield();
    for (int tick = 0; tick < 40; ++tick)
      EXPECT_FALSE(Tick());
    EXPECT_TRUE(watch.IsHostProcessing());
    release = true;
    holder.join();
  }
  // The first tick that gets the lock takes over at once: the ticks that were refused it still
  // counted as quiet time.
  EXPECT_TRUE(Tick());
  EXPECT_FALSE(watch.IsHostProcessing());
}
} // namespace
} // namespace Korva::Audio::Plugin
