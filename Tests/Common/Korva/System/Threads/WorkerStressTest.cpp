// Stress over the scheduler, the pool and the waitable event: many short
// runs with independent oracles (a reachability table, counters, ping-pong),
// meant to be run under ThreadSanitizer as well. Each test stays short in the
// normal suite.

#include "Korva/System/Threads/CThread.h"
#include "Korva/System/Locks/CWaitableEvent.h"
#include "Korva/System/Threads/CWorkerTasksScheduler.h"
#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Testing::kPatienceMs;
using Korva::Testing::WaitUntil;

void BusyMicroseconds(int microseconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  while (std::chrono::steady_clock::now() < end)
  {}
}

class CRandom
{
public:
  explicit CRandom(unsigned seed) : m_seed(seed) {}
  int Next(int range)
  {
    m_seed = m_seed * 1664525u + 1013904223u;
    return static_cast<int>((m_seed >> 8) % static_cast<unsigned>(range));
  }

private:
  unsigned m_seed;
};

// Stamps its start and end on a clock shared by the graph; may spin a little
// so that runs overlap on several threads.
class CStampCommand : public Korva::Core::ICommand
{
public:
  explicit CStampCommand(std::atomic<int>& clock) : m_clock(clock) {}
  void Execute() override
  {
    Started.store(++m_clock, std::memory_order_relaxed);
    if (WorkMicroseconds > 0)
      BusyMicroseconds(WorkMicroseconds);
    Ended.store(++m_clock, std::memory_order_relaxed);
    Runs.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<int> Started{0};
  std::atomic<int> Ended{0};
  std::atomic<int> Runs{0};
  int WorkMicroseconds = 0;

private:
  std::atomic<int>& m_clock;
};

// A random graph over a scheduler, with the test's own transitive closure as
// the oracle for the order.
class CRandomGraph
{
public:
  CRandomGraph(CWorkerTasksScheduler& scheduler, std::atomic<int>& clock) : m_scheduler(scheduler), m_clock(clock) {}

  void AddTasks(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      m_commands.push_back(std::make_unique<CStampCommand>(m_clock));
      m_tasks.push_back(m_scheduler.AddTask(m_commands.back().get(), false));
    }
    m_scheduler.ReserveDependencies(-1);
  }

  void RemoveAll()
  {
    m_scheduler.RemoveAllTasks();
    m_tasks.clear();
    m_commands.clear();
  }

  int Size() const { return static_cast<int>(m_tasks.size()); }
  // Tasks of the scheduler the graph does not know of (they run every time).
  void SetOtherTasks(int count) { m_otherTasks = count; }

  void Rebuild(CRandom& random, int edges, int maxWork)
  {
    const int n = Size();
    m_reaches.assign(static_cast<size_t>(n * n), false);
    m_enabled.assign(static_cast<size_t>(n), true);
    m_scheduler.ClearDependencies();
    for (int e = 0; e < edges && n > 1; ++e)
    {
      const int from = random.Next(n);
      const int to = random.Next(n);
      const bool closesCycle = from == to || Reaches(to, from);
      ASSERT_EQ(m_scheduler.AddDependency(m_tasks[from], m_tasks[to]), !closesCycle);
      if (closesCycle)
        continue;
      for (int a = 0; a < n; ++a)
        if (a == from || Reaches(a, from))
          for (int b = 0; b < n; ++b)
            if (b == to || Reaches(to, b))
              m_reaches[static_cast<size_t>(a * n + b)] = true;
    }
    for (int i = 0; i < n; ++i)
    {
      m_enabled[i] = random.Next(6) != 0;
      m_scheduler.SetTaskEnabled(m_tasks[i], m_enabled[i]);
      m_commands[i]->WorkMicroseconds = maxWork > 0 ? random.Next(maxWork + 1) : 0;
    }
  }

  // Runs once and checks every run count and every transitive order.
  void RunAndCheck()
  {
    for (auto& command : m_commands)
    {
      command->Started = 0;
      command->Ended = 0;
      command->Runs = 0;
    }
    int expectedRan = m_otherTasks;
    for (int i = 0; i < Size(); ++i)
      expectedRan += m_enabled[i] ? 1 : 0;
    const int ran = m_scheduler.Run();
    ASSERT_LE(ran, expectedRan);
    const int n = Size();
    for (int a = 0; a < n; ++a)
    {
      ASSERT_EQ(m_commands[a]->Runs.load(), m_enabled[a] ? 1 : 0) << "task " << a;
      for (int b = 0; b < n; ++b)
      {
        if (Reaches(a, b) && m_enabled[a] && m_enabled[b])
        {
          ASSERT_LT(m_commands[a]->Ended.load(), m_commands[b]->Started.load()) << a << " before " << b;
        }
      }
    }
  }

private:
  bool Reaches(int a, int b) const { return m_reaches[static_cast<size_t>(a * Size() + b)]; }

  CWorkerTasksScheduler& m_scheduler;
  std::atomic<int>& m_clock;
  std::vector<std::unique_ptr<CStampCommand>> m_commands;
  std::vector<ScheduledWorkerTask*> m_tasks;
  std::vector<bool> m_reaches;
  std::vector<bool> m_enabled;
  int m_otherTasks = 0;
};

class CSchedulerStress : public ::testing::TestWithParam<int>
{};

// Graphs of every shape and weight, rebuilt, grown and emptied between runs.
TEST_P(CSchedulerStress, RandomGraphsGrowingAndShrinkingKeepEveryOrder)
{
  CWorkerThreadsPool pool(GetParam(), -1.0f);
  CWorkerTasksScheduler scheduler(&pool);
  std::atomic<int> clock{0};
  CRandomGraph graph(scheduler, clock);
  CRandom random(1234u + static_cast<unsigned>(GetParam()));
  graph.AddTasks(12);
  for (int round = 0; round < 250; ++round)
  {
    const int action = random.Next(20);
    if (action == 0)
    {
      graph.RemoveAll();
      graph.AddTasks(1 + random.Next(24));
    }
    else if (action == 1 && graph.Size() < 48)
      graph.AddTasks(1 + random.Next(6));
    // Alternately light graphs (the caller alone) and heavier ones (helpers).
    const int maxWork = (round / 25) % 2 == 0 ? 0 : 30;
    graph.Rebuild(random, random.Next(3 * graph.Size() + 1), maxWork);
    graph.RunAndCheck();
    if (HasFatalFailure())
      FAIL() << "round " << round;
  }
}

// Schedulers and pools made, run and destroyed at once, so that helpers
// still on their way meet a scheduler or pool being destroyed.
TEST_P(CSchedulerStress, DestroyingRightAfterARunLeavesNothingBehind)
{
  std::atomic<int> clock{0};
  CRandom random(77u);
  for (int life = 0; life < 40; ++life)
  {
    CWorkerThreadsPool pool(GetParam(), -1.0f);
    for (int scheduler = 0; scheduler < 2; ++scheduler)
    {
      CWorkerTasksScheduler tasks(&pool);
      CRandomGraph graph(tasks, clock);
      graph.AddTasks(2 + random.Next(16));
      for (int round = 0; round < 3; ++round)
      {
        graph.Rebuild(random, 2 * graph.Size(), 40);
        graph.RunAndCheck();
        ASSERT_FALSE(HasFatalFailure());
      }
    }
  }
}

// Two owners run their graphs on one pool at the same time, and one graph's
// tasks run a graph of their own (a nested Run on a pool thread).
TEST_P(CSchedulerStress, SchedulersSharingAPoolAndNestedRunsFinishEveryTask)
{
  CWorkerThreadsPool pool(GetParam(), -1.0f);
  constexpr int kRounds = 150;
  std::atomic<int> innerRuns{0};
  auto owner = [&](unsigned seed, bool nested) {
    CWorkerTasksScheduler scheduler(&pool);
    CWorkerTasksScheduler inner(&pool);
    std::atomic<int> clock{0};
    std::atomic<int> innerClock{0};
    CRandomGraph graph(scheduler, clock);
    CRandomGraph innerGraph(inner, innerClock);
    CRandom random(seed);
    graph.AddTasks(16);
    innerGraph.AddTasks(6);
    innerGraph.Rebuild(random, 6, 5);
    // One outer task runs the inner graph; only it touches the inner one.
    Korva::Core::ICommand* nestedCommand = nullptr;
    struct CNested : Korva::Core::ICommand
    {
      CNested(CWorkerTasksScheduler& s, std::atomic<int>& runs) : Scheduler(s), Runs(runs) {}
      void Execute() override
      {
        Scheduler.Run();
        ++Runs;
      }
      CWorkerTasksScheduler& Scheduler;
      std::atomic<int>& Runs;
    } nestedRun(inner, innerRuns);
    if (nested)
    {
      nestedCommand = &nestedRun;
      scheduler.AddTask(nestedCommand, false);
      graph.SetOtherTasks(1);
    }
    for (int round = 0; round < kRounds; ++round)
    {
      graph.Rebuild(random, 24, round % 2 == 0 ? 0 : 20);
      graph.RunAndCheck();
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
  };
  std::thread first(owner, 5u, true);
  owner(9u, false);
  first.join();
  EXPECT_EQ(innerRuns.load(), kRounds);
}

// Helpers woken ahead of runs that come at once, a little later, after the
// helpers gave up waiting, after the graph grew or was replaced, or not at
// all (a block without a parallel run), with graphs alternately heavy
// (helpers used, so woken ahead) and light.
// A helper lost between the ahead wake and the run, or one still waiting
// when the scheduler goes, hangs or fails the run.
TEST_P(CSchedulerStress, HelpersWokenAheadOfRunsMissNoRun)
{
  std::atomic<int> clock{0};
  CRandom random(4321u + static_cast<unsigned>(GetParam()));
  for (int life = 0; life < 6; ++life)
  {
    CWorkerThreadsPool pool(GetParam(), -1.0f);
    CWorkerTasksScheduler scheduler(&pool);
    CRandomGraph graph(scheduler, clock);
    graph.AddTasks(4 + random.Next(12));
    for (int round = 0; round < 60; ++round)
    {
      scheduler.WakeHelpersAhead();
      const int gap = random.Next(8);
      if (gap == 0)
        continue; // no run this time
      if (gap == 1)
        BusyMicroseconds(random.Next(50));
      else if (gap == 2)
        std::this_thread::sleep_for(std::chrono::microseconds(random.Next(1500)));
      // The graph changes while woken helpers may still look at it.
      else if (gap == 3 && graph.Size() < 24)
        graph.AddTasks(1 + random.Next(3));
      else if (gap == 4)
      {
        graph.RemoveAll();
        graph.AddTasks(2 + random.Next(12));
      }
      graph.Rebuild(random, random.Next(2 * graph.Size() + 1), (round / 10) % 2 == 0 ? 40 : 0);
      graph.RunAndCheck();
      if (HasFatalFailure())
        FAIL() << "life " << life << ", round " << round;
    }
    // Destroyed right after an ahead wake: the waiting helpers must leave.
    scheduler.WakeHelpersAhead();
  }
}

INSTANTIATE_TEST_SUITE_P(PoolSizes, CSchedulerStress, ::testing::Values(0, 1, 3, 15),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

// Every wake made after a task's run began leads to one more run: wakers on
// several threads, each waiting to see its wake served (a lost wake-up of
// the pool's semaphore ends the test by patience). In the second pass the
// wakers keep announcing work due soon, late or already past, from more
// sources than the pool keeps expectations for, so that the wakes also meet
// threads sleeping until such a time or polling for it.
TEST(CWorkerPoolStress, EveryWakeFromManyThreadsIsServed)
{
  for (const bool expecting : {false, true})
  for (const int threads : {1, 3, 15})
  {
    CWorkerThreadsPool pool(threads, -1.0f);
    struct CCount : Korva::Core::ICommand
    {
      void Execute() override { Runs.fetch_add(1, std::memory_order_acq_rel); }
      std::atomic<int> Runs{0};
    };
    constexpr int kWakers = 4;
    CCount counts[kWakers];
    std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
    for (CCount& count : counts)
      tasks.emplace_back(pool.CreateTask(&count, false));
    std::atomic<bool> lost{false};
    std::vector<std::thread> wakers;
    for (int w = 0; w < kWakers; ++w)
    {
      wakers.emplace_back([&, w] {
        for (int i = 0; i < 400 && !lost; ++i)
        {
          const int before = counts[w].Runs.load(std::memory_order_acquire);
          if (expecting)
          {
            // Every waker a source of its own, the first one two: more
            // sources than the pool keeps expectations for.
            const void* source = w == 0 && i % 2 == 1 ? static_cast<const void*>(&lost) : &counts[w];
            const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(300 * ((i + w) % 7) - 300);
            pool.ExpectWork(source, std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count(),
                            1 + i % threads);
          }
          tasks[w]->Wake();
          if (!WaitUntil([&] { return counts[w].Runs.load(std::memory_order_acquire) > before; }))
            lost = true;
        }
      });
    }
    for (std::thread& waker : wakers)
      waker.join();
    EXPECT_FALSE(lost.load()) << threads << " threads" << (expecting ? ", work expected" : "");
  }
}

// Pool tasks whose commands create and delete other pool tasks, while the
// owner deletes and recreates the running tasks themselves.
TEST(CWorkerPoolStress, TasksThatCreateAndDeleteTasksWhileBeingDeleted)
{
  CWorkerThreadsPool pool(3, -1.0f);
  struct CSpawner : Korva::Core::ICommand
  {
    explicit CSpawner(CWorkerThreadsPool& pool) : Pool(pool) {}
    void Execute() override
    {
      struct CNothing : Korva::Core::ICommand
      {
        void Execute() override {}
      };
      IPoolWorkerTask* child = Pool.CreateTask(new CNothing, true);
      child->Wake();
      BusyMicroseconds(20);
      delete child;
      Runs.fetch_add(1, std::memory_order_relaxed);
    }
    CWorkerThreadsPool& Pool;
    std::atomic<int> Runs{0};
  };
  CSpawner spawner(pool);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(300);
  // On a busy machine the workers may not reach a task before it is deleted
  // for a while: the lives go on until some spawner has run (within the
  // patience), so the deletions do meet running tasks.
  const auto patience = start + std::chrono::milliseconds(kPatienceMs);
  int lives = 0;
  while (std::chrono::steady_clock::now() < deadline || lives < 20 ||
         (spawner.Runs.load() == 0 && std::chrono::steady_clock::now() < patience))
  {
    std::unique_ptr<IPoolWorkerTask> first(pool.CreateTask(&spawner, false));
    std::unique_ptr<IPoolWorkerTask> second(pool.CreateTask(&spawner, false));
    first->Wake();
    second->Wake();
    // Deleted while they may be running (and creating tasks). Past the
    // deadline with nothing run yet (workers starved by a loaded machine),
    // the tasks get a longer life to be reached in.
    const bool starved = spawner.Runs.load() == 0 && std::chrono::steady_clock::now() >= deadline;
    BusyMicroseconds(starved ? 2000 : lives % 3 * 10);
    first.reset();
    second.reset();
    ++lives;
  }
  EXPECT_GT(spawner.Runs.load(), 0);
}

// Two threads pass a token back and forth through two events; a lost
// wake-up stops the exchange, which the patience turns into a failure.
TEST(CWaitableEventStress, PingPongNeverLosesAWakeUp)
{
  CWaitableEvent ping;
  CWaitableEvent pong;
  constexpr int kExchanges = 2000;
  std::atomic<bool> lost{false};
  std::thread partner([&] {
    for (int i = 0; i < kExchanges && !lost; ++i)
    {
      // Alternate untimed, timed and polling waits.
      const bool got = i % 3 == 0   ? ping.Wait(kPatienceMs)
                       : i % 3 == 1 ? ping.Wait(static_cast<double>(kPatienceMs))
                                    : WaitUntil([&] { return ping.Wait(0); });
      if (!got)
        lost = true;
      pong.Signal();
    }
  });
  for (int i = 0; i < kExchanges && !lost; ++i)
  {
    ping.Signal();
    if (!pong.Wait(kPatienceMs))
      lost = true;
  }
  partner.join();
  EXPECT_FALSE(lost.load());
}

// Several waiters with short time-outs and several signallers: every signal
// is consumed by at most one wait, and no waiter sleeps through a signal
// left standing (each signaller waits until its signal is taken).
TEST(CWaitableEventStress, SignalsAreConsumedOnceAmongTimedWaiters)
{
  CWaitableEvent event;
  constexpr int kSignals = 3000;
  std::atomic<int> consumed{0};
  std::atomic<int> left{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> waiters;
  for (int w = 0; w < 3; ++w)
  {
    waiters.emplace_back([&, w] {
      while (!done.load())
        if (event.Wait(w == 0 ? -1 : w))
          consumed.fetch_add(1);
      left.fetch_add(1);
    });
  }
  bool stuck = false;
  for (int i = 0; i < kSignals && !stuck; ++i)
  {
    event.Signal();
    stuck = !WaitUntil([&] { return consumed.load() == i + 1; });
  }
  done = true;
  // The untimed waiter leaves on one more signal.
  while (left.load() < 3)
  {
    event.Signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::thread& waiter : waiters)
    waiter.join();
  EXPECT_FALSE(stuck) << "a signal stayed unconsumed with waiters sleeping";
  EXPECT_GE(consumed.load(), kSignals);
  EXPECT_LE(consumed.load(), kSignals + 3);
}

// Threads destroyed while they run, at once or a little later, from several
// owners: each destruction stops and joins.
TEST(CThreadStress, DestroyingRunningThreadsStopsAndJoinsThem)
{
  std::atomic<int> finished{0};
  auto body = [](void* data) {
    while (!CThread::IsCurrentThreadStopRequested())
      std::this_thread::yield();
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
  };
  auto owner = [&](int seed) {
    for (int i = 0; i < 60; ++i)
    {
      CThread thread(&finished, body, false);
      thread.Start((i + seed) % 2 == 0 ? -1.0f : 0.5f);
      if (i % 3 == 0)
        std::this_thread::yield();
    }
  };
  std::thread a(owner, 0);
  std::thread b(owner, 1);
  owner(2);
  a.join();
  b.join();
  EXPECT_EQ(finished.load(), 180);
}

} // namespace
