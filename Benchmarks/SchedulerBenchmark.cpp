// Task-graph runs as the audio thread makes them: eight independent rows on
// the default (realtime) pool, once per block.
//
// Counters: median_us is the median wall time of one Run; for the working
// rows ideal_us is the work divided over the threads that can run it (the
// caller plus the pool threads, at most one per task) and ratio is
// median_us / ideal_us.
#include "Korva/System/CWorkerTasksScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Korva::System::CWorkerTasksScheduler;
using Korva::System::CWorkerThreadsPool;

constexpr int kTaskCount = 8;

// Keeps its thread busy for a fixed wall time, like a row of DSP would.
class CBusyCommand : public Korva::Core::ICommand
{
public:
  explicit CBusyCommand(std::chrono::microseconds work) : m_work(work) {}

  void Execute() override
  {
    if (m_work.count() == 0)
    {
      benchmark::ClobberMemory();
      return;
    }
    const auto end = Clock::now() + m_work;
    while (Clock::now() < end)
    {}
  }

private:
  std::chrono::microseconds m_work;
};

double Median(std::vector<double>& values)
{
  if (values.empty())
    return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// chained: task 2k + 1 depends on task 2k, so the graph is four chains of two
// and its critical path is two tasks long.
void RunGraph(benchmark::State& state, std::chrono::microseconds work, std::chrono::microseconds pause,
              bool chained = false)
{
  CWorkerThreadsPool& pool = CWorkerThreadsPool::GetDefaultPool();
  std::vector<std::unique_ptr<CBusyCommand>> commands;
  CWorkerTasksScheduler scheduler(&pool);
  std::vector<Korva::System::ScheduledWorkerTask*> tasks;
  for (int i = 0; i < kTaskCount; ++i)
  {
    commands.push_back(std::make_unique<CBusyCommand>(work));
    tasks.push_back(scheduler.AddTask(commands.back().get(), false));
  }
  scheduler.ReserveDependencies(kTaskCount - 1);
  if (chained)
  {
    for (int i = 0; i < kTaskCount; i += 2)
      scheduler.AddDependency(tasks[i], tasks[i + 1]);
  }
  for (int i = 0; i < 10; ++i)
    scheduler.Run();

  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state)
  {
    if (pause.count() > 0)
    {
      state.PauseTiming();
      std::this_thread::sleep_for(pause);
      state.ResumeTiming();
    }
    const auto start = Clock::now();
    scheduler.Run();
    const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (times.size() < times.capacity())
      times.push_back(elapsed);
  }
  const double median = Median(times);
  state.counters["median_us"] = median;
  if (work.count() > 0)
  {
    const int runners = std::min(chained ? kTaskCount / 2 : kTaskCount, pool.GetThreadCount() + 1);
    const double ideal = static_cast<double>(work.count()) * kTaskCount / runners;
    state.counters["ideal_us"] = ideal;
    state.counters["ratio"] = median / ideal;
  }
  state.counters["pool_threads"] = pool.GetThreadCount();
}

// Back to back: the pool threads are still awake from the previous run.
void BM_RunEightTasksOf50usWarm(benchmark::State& state)
{
  RunGraph(state, std::chrono::microseconds(50), std::chrono::microseconds(0));
}
BENCHMARK(BM_RunEightTasksOf50usWarm)->UseRealTime()->MinTime(1.0);

// A pause longer than the pool threads keep polling: every run wakes
// sleeping threads.
void BM_RunEightTasksOf50usCold(benchmark::State& state)
{
  RunGraph(state, std::chrono::microseconds(50), std::chrono::microseconds(3000));
}
BENCHMARK(BM_RunEightTasksOf50usCold)->UseRealTime()->Iterations(500);

// Dependent rows: each of four rows feeds one more.
void BM_RunFourChainsOfTwo50usTasksWarm(benchmark::State& state)
{
  RunGraph(state, std::chrono::microseconds(50), std::chrono::microseconds(0), true);
}
BENCHMARK(BM_RunFourChainsOfTwo50usTasksWarm)->UseRealTime()->MinTime(1.0);

// Dispatch and join alone.
void BM_RunEightTrivialTasks(benchmark::State& state)
{
  RunGraph(state, std::chrono::microseconds(0), std::chrono::microseconds(0));
}
BENCHMARK(BM_RunEightTrivialTasks)->UseRealTime()->MinTime(1.0);

void BM_RunEightTrivialTasksCold(benchmark::State& state)
{
  RunGraph(state, std::chrono::microseconds(0), std::chrono::microseconds(3000));
}
BENCHMARK(BM_RunEightTrivialTasksCold)->UseRealTime()->Iterations(500);

} // namespace

BENCHMARK_MAIN();
