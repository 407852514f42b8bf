#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include "Korva/System/Locks/CEvent.h"
#include "Korva/System/Threads/CThread.h"
#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Testing::kPatienceMs;
using Korva::Testing::WaitUntil;

class CCountingCommand : public Korva::Core::ICommand
{
public:
  void Execute() override { ++Runs; }
  std::atomic<int> Runs{0};
};

TEST(CWorkerThreadsPoolTest, ThreadsFollowTheRegisteredTasksUpToThePoolSize)
{
  CWorkerThreadsPool pool(3, -1.0f);
  CCountingCommand command;
  std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
  for (int i = 0; i < 5; ++i)
  {
    tasks.emplace_back(pool.CreateTask(&command, false));
    EXPECT_EQ(pool.GetThreadCount(), std::min(i + 1, 3));
  }
  tasks.clear();
  EXPECT_EQ(pool.GetThreadCount(), 0);
  tasks.emplace_back(pool.CreateTask(&command, false));
  EXPECT_EQ(pool.GetThreadCount(), 1);
  EXPECT_EQ(pool.CreateTask(nullptr, false), nullptr);
}

TEST(CWorkerThreadsPoolTest, TaskWokenTwiceBeforeItRunsRunsOnce)
{
  // No pool thread: only the waker runs tasks, so the pending flag is seen
  // exactly.
  CWorkerThreadsPool pool(0, -1.0f);
  CCountingCommand command;
  std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&command, false));
  EXPECT_EQ(pool.GetThreadCount(), 0);
  EXPECT_FALSE(task->RunIfPending());
  task->Wake();
  task->Wake();
  EXPECT_TRUE(task->RunIfPending());
  EXPECT_FALSE(task->RunIfPending());
  EXPECT_EQ(command.Runs.load(), 1);
}

TEST(CWorkerThreadsPoolTest, EveryWakeOfManyTasksRunsExactlyOnce)
{
  CWorkerThreadsPool pool(3, -1.0f);
  constexpr int kTasks = 6;
  CCountingCommand commands[kTasks];
  std::vector<std::unique_ptr<IWaitablePoolWorkerTask>> tasks;
  for (CCountingCommand& command : commands)
    tasks.emplace_back(pool.CreateWaitableTask(&command, false));
  constexpr int kRounds = 200;
  int helped = 0;
  for (int round = 0; round < kRounds; ++round)
  {
    for (auto& task : tasks)
      task->Wake();
    // Help with every other task, as the scheduler does.
    for (int i = 0; i < kTasks; i += 2)
      helped += tasks[i]->RunIfPending() ? 1 : 0;
    for (auto& task : tasks)
      task->Wait();
  }
  for (CCountingCommand& command : commands)
    EXPECT_EQ(command.Runs.load(), kRounds);
  EXPECT_LE(helped, kRounds * kTasks / 2);
}

class CBlockingCommand : public Korva::Core::ICommand
{
public:
  void Execute() override
  {
    Started.Signal();
    Release.Wait(kPatienceMs);
    Finished = true;
  }
  CEvent Started{false};
  CEvent Release{false};
  std::atomic<bool> Finished{false};
};

TEST(CWorkerThreadsPoolTest, DeletingARunningTaskWaitsForItToFinish)
{
  CWorkerThreadsPool pool(1, -1.0f);
  CBlockingCommand command;
  IPoolWorkerTask* task = pool.CreateTask(&command, false);
  task->Wake();
  ASSERT_TRUE(command.Started.Wait(kPatienceMs));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    command.Release.Signal();
  });
  delete task;
  EXPECT_TRUE(command.Finished.load());
  releaser.join();
  EXPECT_EQ(pool.GetThreadCount(), 0);
}

// Deleting a running task waits for it; its command may meanwhile create
// and delete tasks of the same pool without waiting for the deleter.
TEST(CWorkerThreadsPoolTest, DeletingATaskWhoseCommandCreatesTasksDoesNotDeadlock)
{
  CWorkerThreadsPool pool(2, -1.0f);
  struct CCreatingCommand : Korva::Core::ICommand
  {
    explicit CCreatingCommand(CWorkerThreadsPool& pool) : Pool(pool) {}
    void Execute() override
    {
      Started.Signal();
      // Gives the owner time to be inside the delete.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      CCountingCommand nothing;
      delete Pool.CreateTask(&nothing, false);
      Finished = true;
    }
    CWorkerThreadsPool& Pool;
    CEvent Started{false};
    std::atomic<bool> Finished{false};
  } command(pool);
  IPoolWorkerTask* task = pool.CreateTask(&command, false);
  task->Wake();
  ASSERT_TRUE(command.Started.Wait(kPatienceMs));
  delete task;
  EXPECT_TRUE(command.Finished.load());
  EXPECT_EQ(pool.GetThreadCount(), 0);
}

class CSignallingCommand : public Korva::Core::ICommand
{
public:
  void Execute() override
  {
    ++Runs;
    Ran.Signal();
  }
  std::atomic<int> Runs{0};
  CEvent Ran{false};
};

class CBlockingOnceCommand : public Korva::Core::ICommand
{
public:
  void Execute() override
  {
    if (++Runs == 1)
    {
      Started.Signal();
      Release.Wait(kPatienceMs);
    }
  }
  std::atomic<int> Runs{0};
  CEvent Started{false};
  CEvent Release{false};
};

TEST(CWorkerThreadsPoolTest, TaskWokenWhileItRunsDoesNotHoldUpTheOtherTasks)
{
  CWorkerThreadsPool pool(2, -1.0f);
  CBlockingOnceCommand slow;
  CSignallingCommand quick;
  std::unique_ptr<IWaitablePoolWorkerTask> slowTask(pool.CreateWaitableTask(&slow, false));
  std::unique_ptr<IPoolWorkerTask> quickTask(pool.CreateTask(&quick, false));
  slowTask->Wake();
  ASSERT_TRUE(slow.Started.Wait(kPatienceMs));
  // Woken again while it runs: the free pool thread must leave it for later
  // rather than wait for it (and block every other task meanwhile).
  slowTask->Wake();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  quickTask->Wake();
  EXPECT_TRUE(quick.Ran.Wait(2000)) << "the quick task waited for the slow one";
  slow.Release.Signal();
  slowTask->Wait();
  ASSERT_TRUE(WaitUntil([&] { return slow.Runs.load() == 2; })) << "the second wake is not lost";
}

// The waker that runs a task itself (an offline render waiting for its
// worker) must not run it beside a pool thread that is still in an earlier
// run: the task's body runs on one thread at a time.
TEST(CWorkerThreadsPoolTest, WakerDoesNotRunATaskThatAPoolThreadIsRunning)
{
  CWorkerThreadsPool pool(1, -1.0f);
  struct CConcurrencyCommand : CBlockingOnceCommand
  {
    void Execute() override
    {
      const int running = ++Running;
      Most.store(std::max(Most.load(), running));
      CBlockingOnceCommand::Execute();
      --Running;
    }
    std::atomic<int> Running{0};
    std::atomic<int> Most{0};
  } command;
  std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(&command, false));
  task->Wake();
  ASSERT_TRUE(command.Started.Wait(kPatienceMs));
  task->Wake();
  EXPECT_FALSE(task->RunIfPending()) << "a pool thread runs it";
  command.Release.Signal();
  ASSERT_TRUE(WaitUntil([&] { return command.Runs.load() == 2; })) << "the second wake is not lost";
  EXPECT_EQ(command.Most.load(), 1);
}

// Two tasks woken back to back while one pool thread polls and the other
// sleeps: the poller takes the first, whose command then waits for the
// second. The second's release must wake the sleeper, however far the
// poller has got in taking the first (still looking, just taken, leaving
// its poll); counted as a poller still, it would leave the second pending
// until the first is done.
TEST(CWorkerThreadsPoolTest, ATaskWokenRightAfterAnotherReachesTheSleepingThread)
{
  CWorkerThreadsPool pool(2, -1.0f);
  CCountingCommand warmUp;
  CSignallingCommand second;
  struct CAwaitingCommand : Korva::Core::ICommand
  {
    void Execute() override { SawSecond = Second->Ran.Wait(kPatienceMs); }
    CSignallingCommand* Second = nullptr;
    std::atomic<bool> SawSecond{false};
  } first;
  first.Second = &second;
  std::unique_ptr<IWaitablePoolWorkerTask> warmUpTask(pool.CreateWaitableTask(&warmUp, false));
  std::unique_ptr<IWaitablePoolWorkerTask> firstTask(pool.CreateWaitableTask(&first, false));
  std::unique_ptr<IPoolWorkerTask> secondTask(pool.CreateTask(&second, false));
  for (int round = 0; round < 40; ++round)
  {
    // Both threads asleep, then one of them runs a task and polls a while
    // after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    warmUpTask->Wake();
    warmUpTask->Wait();
    firstTask->Wake();
    secondTask->Wake();
    firstTask->Wait();
    ASSERT_TRUE(first.SawSecond.load()) << "round " << round << ": the second task waited for the first";
  }
}

TEST(CWorkerThreadsPoolTest, SharedPoolsAreSizedFromTheProcessorCount)
{
  const int processors = GetLogicalProcessorCount();
  EXPECT_EQ(CWorkerThreadsPool::GetDefaultPool().GetMaxThreadCount(), processors < 2 ? 0 : processors - 1);
  EXPECT_FLOAT_EQ(CWorkerThreadsPool::GetDefaultPool().GetPriority(), 1.0f);
  EXPECT_EQ(CWorkerThreadsPool::GetBackgroundPool().GetMaxThreadCount(), processors);
  EXPECT_FLOAT_EQ(CWorkerThreadsPool::GetBackgroundPool().GetPriority(), 0.5f);
  EXPECT_EQ(&CWorkerThreadsPool::GetDefaultPool(), &CWorkerThreadsPool::GetDefaultPool());
  EXPECT_EQ(CWorkerThreadsPool(-1, 0.0f).GetMaxThreadCount(), processors);
}

TEST(CWorkerThreadsPoolTest, TasksStillRunAfterTheWorkGroupChanges)
{
  CWorkerThreadsPool pool(2, -1.0f);
  CCountingCommand command;
  std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(&command, false));
  int standIn = 0;
  for (const CWorkGroupRef& group :
       {CWorkGroupRef(), CWorkGroupRef(&standIn), CWorkGroupRef(&standIn), CWorkGroupRef::GetCurrent()})
  {
    pool.SetWorkGroup(group);
    task->Wake();
    task->Wait();
  }
  EXPECT_EQ(command.Runs.load(), 4);
}

} // namespace
