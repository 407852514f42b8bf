#include "Korva/System/Threads/CWorkerTasksScheduler.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;

// Records when it started and ended on a clock shared by all tasks of a
// graph, so that tests can check the order in which the tasks ran.
class CRecordingCommand : public Korva::Core::ICommand
{
public:
  CRecordingCommand(std::atomic<int>& clock, std::atomic<int>* destroyed = nullptr)
      : m_clock(clock), m_destroyed(destroyed)
  {}
  ~CRecordingCommand() override
  {
    if (m_destroyed)
      ++*m_destroyed;
  }

  void Execute() override
  {
    Started = ++m_clock;
    if (WorkMicroseconds > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(WorkMicroseconds));
    // Work that keeps the thread busy (a sleep would let it go).
    const auto busyEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(BusyMicroseconds);
    while (std::chrono::steady_clock::now() < busyEnd)
    {}
    Ended = ++m_clock;
    ++Runs;
  }

  void Forget()
  {
    Started = 0;
    Ended = 0;
    Runs = 0;
  }

  std::atomic<int> Started{0};
  std::atomic<int> Ended{0};
  std::atomic<int> Runs{0};
  int WorkMicroseconds = 0;
  int BusyMicroseconds = 0;

private:
  std::atomic<int>& m_clock;
  std::atomic<int>* m_destroyed;
};

// A scheduler over a pool of the given thread count, with n recorded tasks.
class CSchedulerFixture : public ::testing::TestWithParam<int>
{
protected:
  void Build(int taskCount, int workMicroseconds = 0)
  {
    m_pool = std::make_unique<CWorkerThreadsPool>(GetParam(), -1.0f);
    m_scheduler = std::make_unique<CWorkerTasksScheduler>(m_pool.get());
    for (int i = 0; i < taskCount; ++i)
    {
      m_commands.push_back(std::make_unique<CRecordingCommand>(m_clock));
      m_commands.back()->WorkMicroseconds = workMicroseconds;
      m_tasks.push_back(m_scheduler->AddTask(m_commands.back().get(), false));
    }
    m_scheduler->ReserveDependencies(-1);
  }

  void TearDown() override
  {
    // Tasks go before the pool they are registered with.
    m_scheduler.reset();
    m_pool.reset();
  }

  int RunOnce()
  {
    for (auto& command : m_commands)
      command->Forget();
    return m_scheduler->Run();
  }

  bool RanBefore(int first, int second) const { return m_commands[first]->Ended < m_commands[second]->Started; }
  int Runs(int task) const { return m_commands[task]->Runs; }

  std::atomic<int> m_clock{0};
  std::unique_ptr<CWorkerThreadsPool> m_pool;
  std::unique_ptr<CWorkerTasksScheduler> m_scheduler;
  std::vector<std::unique_ptr<CRecordingCommand>> m_commands;
  std::vector<ScheduledWorkerTask*> m_tasks;
};

TEST_P(CSchedulerFixture, TaskStartsOnlyAfterAllItsPredecessors)
{
  Build(3, 500);
  ASSERT_TRUE(m_scheduler->AddDependency(m_tasks[0], m_tasks[2]));
  ASSERT_TRUE(m_scheduler->AddDependency(m_tasks[1], m_tasks[2]));
  for (int round = 0; round < 5; ++round)
  {
    const int helped = RunOnce();
    EXPECT_TRUE(RanBefore(0, 2));
    EXPECT_TRUE(RanBefore(1, 2));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Runs(i), 1);
    if (GetParam() == 0)
      EXPECT_EQ(helped, 3) << "without pool threads the caller runs every task";
    else
      EXPECT_LE(helped, 3);
  }
}

TEST_P(CSchedulerFixture, DisabledTasksDoNotRunButReleaseTheirSuccessors)
{
  Build(4, 200);
  // 0 -> 1 -> 2, and 3 (disabled, no predecessor) -> 2.
  m_scheduler->AddDependency(m_tasks[0], m_tasks[1]);
  m_scheduler->AddDependency(m_tasks[1], m_tasks[2]);
  m_scheduler->AddDependency(m_tasks[3], m_tasks[2]);
  m_scheduler->SetTaskEnabled(m_tasks[1], false);
  m_scheduler->SetTaskEnabled(m_tasks[3], false);
  m_scheduler->SetTaskEnabled(nullptr, false);
  RunOnce();
  EXPECT_EQ(Runs(1), 0);
  EXPECT_EQ(Runs(3), 0);
  EXPECT_EQ(Runs(2), 1);
  EXPECT_TRUE(RanBefore(0, 2));

  m_scheduler->SetTaskEnabled(m_tasks[1], true);
  RunOnce();
  EXPECT_TRUE(RanBefore(0, 1));
  EXPECT_TRUE(RanBefore(1, 2));
}

TEST_P(CSchedulerFixture, RepeatedRunsRebuildingTheGraphKeepEveryOrder)
{
  // A diamond 0 -> {1, 2} -> 3 plus a chain 4 -> 5, with enable flags and
  // edges changing between runs as the owner does before every block.
  Build(6);
  unsigned seed = 12345;
  for (int round = 0; round < 300; ++round)
  {
    m_scheduler->ClearDependencies();
    m_scheduler->AddDependency(m_tasks[0], m_tasks[1]);
    m_scheduler->AddDependency(m_tasks[0], m_tasks[2]);
    m_scheduler->AddDependency(m_tasks[1], m_tasks[3]);
    m_scheduler->AddDependency(m_tasks[2], m_tasks[3]);
    m_scheduler->AddDependency(m_tasks[4], m_tasks[5]);
    bool enabled[6];
    for (int i = 0; i < 6; ++i)
    {
      seed = seed * 1103515245u + 12345u;
      enabled[i] = (seed >> 16) % 4 != 0;
      m_scheduler->SetTaskEnabled(m_tasks[i], enabled[i]);
    }
    RunOnce();
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(Runs(i), enabled[i] ? 1 : 0) << "round " << round << " task " << i;
    const int edges[][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 3}, {4, 5}};
    for (const auto& edge : edges)
    {
      if (enabled[edge[0]] && enabled[edge[1]])
      {
        ASSERT_TRUE(RanBefore(edge[0], edge[1])) << "round " << round;
      }
    }
  }
}

// Random graphs checked against the test's own reachability: an edge is
// refused exactly when it would close a cycle, and every enabled task runs
// once, after every enabled task it depends on, also through disabled ones.
TEST_P(CSchedulerFixture, RandomGraphsKeepEveryTransitiveOrder)
{
  constexpr int kTasks = 10;
  Build(kTasks);
  unsigned seed = 987654321u;
  auto next = [&seed](unsigned range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  for (int round = 0; round < 100; ++round)
  {
    bool reaches[kTasks][kTasks] = {};
    m_scheduler->ClearDependencies();
    for (int e = 0; e < 20; ++e)
    {
      const int from = static_cast<int>(next(kTasks));
      const int to = static_cast<int>(next(kTasks));
      const bool closesCycle = from == to || reaches[to][from];
      ASSERT_EQ(m_scheduler->AddDependency(m_tasks[from], m_tasks[to]), !closesCycle) << from << " -> " << to;
      if (closesCycle)
        continue;
      // Everything that reaches from (and from itself) now reaches all that
      // to reaches (and to itself).
      for (int a = 0; a < kTasks; ++a)
        if (a == from || reaches[a][from])
          for (int b = 0; b < kTasks; ++b)
            if (b == to || reaches[to][b])
              reaches[a][b] = true;
    }
    bool enabled[kTasks];
    for (int i = 0; i < kTasks; ++i)
    {
      enabled[i] = next(5) != 0;
      m_scheduler->SetTaskEnabled(m_tasks[i], enabled[i]);
    }
    RunOnce();
    for (int a = 0; a < kTasks; ++a)
    {
      ASSERT_EQ(Runs(a), enabled[a] ? 1 : 0) << "round " << round << " task " << a;
      for (int b = 0; b < kTasks; ++b)
      {
        if (reaches[a][b] && enabled[a] && enabled[b])
        {
          ASSERT_TRUE(RanBefore(a, b)) << "round " << round << ": " << a << " before " << b;
        }
      }
    }
  }
}

TEST_P(CSchedulerFixture, EdgesThatWouldCloseACycleAreRefused)
{
  Build(4);
  struct SEdge
  {
    int from;
    int to;
    bool accepted;
  };
  const SEdge edges[] = {
      {0, 1, true},  {1, 2, true}, {2, 0, false}, // would close 0 -> 1 -> 2 -> 0
      {2, 2, false},                              // a task cannot wait for itself
      {1, 0, false}, {0, 2, true}, {2, 3, true},  {3, 1, false}, {0, 3, true},
  };
  for (const SEdge& edge : edges)
    EXPECT_EQ(m_scheduler->AddDependency(m_tasks[edge.from], m_tasks[edge.to]), edge.accepted)
        << edge.from << " -> " << edge.to;
  EXPECT_FALSE(m_scheduler->AddDependency(nullptr, m_tasks[0]));
  EXPECT_FALSE(m_scheduler->AddDependency(m_tasks[0], nullptr));
  EXPECT_EQ(m_tasks[3]->GetPredecessorCount(), 2);

  // The refused edges left the graph runnable.
  RunOnce();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Runs(i), 1);
  EXPECT_TRUE(RanBefore(0, 1));
  EXPECT_TRUE(RanBefore(1, 2));
  EXPECT_TRUE(RanBefore(2, 3));
}

TEST_P(CSchedulerFixture, DuplicateEdgesCountTwice)
{
  Build(2);
  EXPECT_TRUE(m_scheduler->AddDependency(m_tasks[0], m_tasks[1]));
  EXPECT_TRUE(m_scheduler->AddDependency(m_tasks[0], m_tasks[1]));
  EXPECT_EQ(m_tasks[1]->GetPredecessorCount(), 2);
  RunOnce();
  EXPECT_EQ(Runs(1), 1);
  EXPECT_TRUE(RanBefore(0, 1));
}

TEST_P(CSchedulerFixture, RunAndRebuildingTheEdgesAllocateNothing)
{
  Build(8);
  RunOnce(); // the first run may start pool threads lazily in the system
  Korva::Testing::CAllocationCounter counter;
  for (int round = 0; round < 20; ++round)
  {
    m_scheduler->ClearDependencies();
    for (int i = 1; i < 8; ++i)
      m_scheduler->AddDependency(m_tasks[i - 1], m_tasks[i]);
    m_scheduler->SetTaskEnabled(m_tasks[round % 8], round % 3 != 0);
    m_scheduler->Run();
  }
  EXPECT_EQ(counter.GetAllocations(), 0);
}

// The same with work heavy enough that the runs call helpers, which wake
// pool threads and each other.
TEST_P(CSchedulerFixture, RunsWithHelpersAllocateNothing)
{
  Build(16);
  for (auto& command : m_commands)
    command->BusyMicroseconds = 40;
  for (int i = 0; i < 16; ++i)
    if (i % 4 != 0)
      m_scheduler->AddDependency(m_tasks[i - 1], m_tasks[i]);
  for (int round = 0; round < 3; ++round)
    RunOnce();
  Korva::Testing::CAllocationCounter counter;
  for (int round = 0; round < 20; ++round)
    m_scheduler->Run();
  EXPECT_EQ(counter.GetAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(PoolSizes, CSchedulerFixture, ::testing::Values(0, 1, 3, 15),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

double ProcessCpuMilliseconds()
{
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// An owner whose runs stop (its rows went back to one thread, the host
// stopped) after a series of paced runs and a last wake ahead lets the
// helpers sleep again soon: the process spends a few milliseconds of CPU,
// not the whole wait on every pool thread.
TEST(CWorkerTasksSchedulerTest, HelpersWokenAheadSleepWhenNoRunComes)
{
  constexpr int kHelpers = 7;
  CWorkerThreadsPool pool(kHelpers, -1.0f);
  CWorkerTasksScheduler scheduler(&pool);
  std::atomic<int> clock{0};
  std::vector<std::unique_ptr<CRecordingCommand>> commands;
  for (int i = 0; i <= kHelpers; ++i)
  {
    commands.push_back(std::make_unique<CRecordingCommand>(clock));
    commands.back()->BusyMicroseconds = 100;
    scheduler.AddTask(commands.back().get(), false);
  }
  // Runs every 2 ms, each 1 ms after its ahead wake: the pool expects the
  // next run 2 ms after the last, and the ahead wakes pay off.
  for (int round = 0; round < 5; ++round)
  {
    scheduler.WakeHelpersAhead();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scheduler.Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double before = ProcessCpuMilliseconds();
  scheduler.WakeHelpersAhead();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const double spent = ProcessCpuMilliseconds() - before;
  // Polling on until woken again would take 150 ms per helper.
  EXPECT_LT(spent, 40.0);
  // And the helpers still serve the next run.
  scheduler.WakeHelpersAhead();
  scheduler.Run();
  for (auto& command : commands)
    EXPECT_EQ(command->Runs.load(), 6);
}

// Two heavy tasks, each followed by light ones (a step that joins or meters
// what they made): the work is sampled one task in a few per thread, and a
// run whose samples were all light would take the graph for one lighter
// than a wake-up, so the next run would start on the caller alone, which
// calls for help only once its heavy task is through. Light tasks are never
// sampled: after the first run (solo, as any first run is, and taken for as
// heavy as it was long although it timed no task) the two heavy tasks run
// side by side in every run.
TEST(CWorkerTasksSchedulerTest, LightTasksLeaveTheHeavyOnesTheirHelpers)
{
  constexpr int kHeavy = 2;
  constexpr int kLight = 30;
  CWorkerThreadsPool pool(3, -1.0f);
  CWorkerTasksScheduler scheduler(&pool);
  std::atomic<int> clock{0};
  std::vector<std::unique_ptr<CRecordingCommand>> commands;
  std::vector<ScheduledWorkerTask*> tasks;
  for (int i = 0; i < kHeavy + kLight; ++i)
  {
    commands.push_back(std::make_unique<CRecordingCommand>(clock));
    tasks.push_back(scheduler.AddTask(commands.back().get(), false));
  }
  scheduler.ReserveDependencies(-1);
  for (int i = 0; i < kHeavy; ++i)
    commands[static_cast<size_t>(i)]->BusyMicroseconds = 10000;
  for (int i = kHeavy; i < kHeavy + kLight; ++i)
  {
    scheduler.SetTaskLight(tasks[static_cast<size_t>(i)], true);
    ASSERT_TRUE(scheduler.AddDependency(tasks[static_cast<size_t>(i % kHeavy)], tasks[static_cast<size_t>(i)]));
  }
  EXPECT_TRUE(tasks[kHeavy]->IsLight());
  EXPECT_FALSE(tasks[0]->IsLight());
  (void)scheduler.Run();
  int serialRuns = 0;
  for (int run = 0; run < 20; ++run)
  {
    for (auto& command : commands)
      command->Forget();
    (void)scheduler.Run();
    const bool firstBeforeSecond = commands[0]->Ended < commands[1]->Started;
    const bool secondBeforeFirst = commands[1]->Ended < commands[0]->Started;
    serialRuns += firstBeforeSecond || secondBeforeFirst ? 1 : 0;
    for (auto& command : commands)
      EXPECT_EQ(command->Runs.load(), 1);
  }
  // A run whose helper woke later than the other task's 10 ms (a loaded
  // machine) may be serial; sampling the light tasks made every other run
  // so.
  EXPECT_LE(serialRuns, 4);
}

TEST(CWorkerTasksSchedulerTest, EmptyGraphRunsAtOnce)
{
  CWorkerThreadsPool pool(2, -1.0f);
  CWorkerTasksScheduler scheduler(&pool);
  EXPECT_EQ(scheduler.Run(), 0);
}

TEST(CWorkerTasksSchedulerTest, RemovingTasksDeletesOwnedCommandsOnly)
{
  std::atomic<int> clock{0};
  std::atomic<int> destroyed{0};
  CWorkerThreadsPool pool(2, -1.0f);
  CRecordingCommand borrowed(clock, &destroyed);
  {
    CWorkerTasksScheduler scheduler(&pool);
    scheduler.AddTask(new CRecordingCommand(clock, &destroyed), true);
    scheduler.AddTask(&borrowed, false);
    scheduler.Run();
    scheduler.RemoveAllTasks();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(scheduler.GetTaskCount(), 0);
    EXPECT_EQ(pool.GetThreadCount(), 0) << "the pool tasks went with them";
    scheduler.AddTask(new CRecordingCommand(clock, &destroyed), true);
  }
  EXPECT_EQ(destroyed.load(), 2);
  EXPECT_EQ(borrowed.Runs.load(), 1);

  CWorkerTasksScheduler withoutPool(nullptr);
  EXPECT_EQ(withoutPool.AddTask(new CRecordingCommand(clock, &destroyed), true), nullptr);
  EXPECT_EQ(destroyed.load(), 3) << "a refused owned command is deleted";
}

} // namespace
