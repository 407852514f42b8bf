/*
 * Takes a real worker thread through its life: a command is set, Start brings the thread up, Wake
 * leads to a run, Stop ends it and destruction joins it. The commands act as probes, with atomic
 * counters that the test thread polls through WaitUntil, since a run happens on another thread.
 * Commands passed with false stay owned by the test, so they are declared before the worker and
 * outlive it.
 */
#include "Korva/System/Threads/CWorkerThread.h"

#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace Korva::System;
using Korva::Testing::WaitUntil;

class CCountingCommand : public Korva::Core::ICommand
{
public:
  CCountingCommand() = default;
  explicit CCountingCommand(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
  ~CCountingCommand() override
  {
    if (m_destroyed)
      ++*m_destroyed;
  }
  void Execute() override { ++Runs; }

  std::atomic<int> Runs{0};

private:
  // Not owned; the counter must outlive the command, whose destructor writes to it.
  std::atomic<int>* m_destroyed = nullptr;
};

TEST(CWorkerThreadTest, RunsItsCommandOnEachWake)
{
  CCountingCommand command;
  CWorkerThread worker(false, 0.5f);
  worker.SetCommand(&command, false);
  EXPECT_FALSE(worker.IsRunning());
  worker.Start();
  EXPECT_TRUE(worker.IsRunning());
  for (int i = 1; i <= 3; ++i)
  {
    worker.Wake();
    // Each run is awaited before the next wake, so two wakes cannot merge into one run.
    ASSERT_TRUE(WaitUntil([&] { return command.Runs.load() == i; }));
  }
  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(command.Runs.load(), 3) << "stopping runs nothing";
}

TEST(CWorkerThreadTest, RestartsAfterStopWithoutAStaleRun)
{
  CCountingCommand command;
  CWorkerThread worker(true, -1.0f);
  worker.SetCommand(&command, false);
  worker.Stop();
  worker.Start();
  // A run that must not happen cannot be waited for, so the sleep gives a stale one time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(command.Runs.load(), 0) << "the wake that ended the first thread is gone";
  worker.Wake();
  ASSERT_TRUE(WaitUntil([&] { return command.Runs.load() == 1; }));
}

TEST(CWorkerThreadTest, DeletesOwnedCommandsWhenReplacedAndDestroyed)
{
  std::atomic<int> destroyed{0};
  auto* first = new CCountingCommand(&destroyed);
  CCountingCommand borrowed(&destroyed);
  {
    CWorkerThread worker(false, 0.0f);
    worker.SetCommand(first, true);
    worker.SetCommand(first, true);
    EXPECT_EQ(destroyed.load(), 0) << "setting the same command again keeps it";
    worker.SetCommand(&borrowed, false);
    EXPECT_EQ(destroyed.load(), 1);
    worker.SetCommand(new CCountingCommand(&destroyed), true);
    worker.Start();
    worker.Wake();
  }
  // One for first, one for the command set last; borrowed adds its own only when the test returns.
  EXPECT_EQ(destroyed.load(), 2) << "the destructor stops the thread and deletes the owned command";
}

// A command may stop its own worker: the thread ends after that run, the
// worker can be started again, and destroying it joins the ended thread.
TEST(CWorkerThreadTest, CommandThatStopsItsOwnWorker)
{
  struct CStoppingCommand : Korva::Core::ICommand
  {
    void Execute() override
    {
      // Only the first run stops the worker, so after a restart the reset below meets a live
      // thread instead of an ended one.
      if (++Runs == 1)
        Worker->Stop();
    }
    CWorkerThread* Worker = nullptr;
    std::atomic<int> Runs{0};
  };
  for (const bool restart : {false, true})
  {
    CStoppingCommand command;
    auto worker = std::make_unique<CWorkerThread>(true, -1.0f);
    command.Worker = worker.get();
    worker->SetCommand(&command, false);
    worker->Wake();
    ASSERT_TRUE(WaitUntil([&] { return !worker->IsRunning(); }));
    if (restart)
    {
      worker->Start();
      worker->Wake();
      EXPECT_TRUE(WaitUntil([&] { return command.Runs.load() == 2; })) << "the restarted worker runs";
    }
    worker.reset();
    EXPECT_EQ(command.Runs.load(), restart ? 2 : 1);
  }
}

} // namespace
