// Task-graph runs as the audio thread makes them, once per block, side by
// side with the same graphs run by oneTBB (tbb::flow::graph in an arena of
// the same thread count) and by OpenMP (a parallel loop over the chains).
//
// Counters: median_us and p99_us are the median and the worst 1 % of one
// run's wall time; tbb_median_us / omp_median_us and tbb_p99_us / omp_p99_us
// are the peers' figures for the same graph and pacing, and the ratios are
// ours over theirs. The chain cases give ns_per_task, with the peer's
// figure beside it.
#include "BenchmarkMain.h"

#include "Korva/System/Threads/CWorkerTasksScheduler.h"

#include <oneapi/tbb/flow_graph.h>
#include <oneapi/tbb/task_arena.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Korva::System::CWorkerTasksScheduler;
using Korva::System::CWorkerThreadsPool;
using Korva::System::ScheduledWorkerTask;

// Keeps its thread busy for a fixed wall time, like a row of DSP would; a
// trivial task only touches memory.
void Work(std::chrono::nanoseconds work)
{
  if (work.count() == 0)
  {
    benchmark::ClobberMemory();
    return;
  }
  const auto end = Clock::now() + work;
  while (Clock::now() < end)
  {}
}

class CWorkCommand : public Korva::Core::ICommand
{
public:
  explicit CWorkCommand(std::chrono::nanoseconds work) : m_work(work) {}
  void Execute() override { Work(m_work); }

private:
  std::chrono::nanoseconds m_work;
};

// A graph: chains of equal length, plus optional fan-out/fan-in tasks.
struct SGraphShape
{
  int chains = 4;
  int length = 8;
  std::chrono::nanoseconds work{0};
  int TaskCount() const { return chains * length; }
};

struct SFigures
{
  double median = 0;
  double p99 = 0;
};

SFigures Summarise(std::vector<double>& times)
{
  SFigures figures;
  if (times.empty())
    return figures;
  std::sort(times.begin(), times.end());
  figures.median = times[times.size() / 2];
  figures.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  return figures;
}

// Times rounds runs of run, each after a pause of pace (none: back to back).
SFigures TimeRuns(const std::function<void()>& run, std::chrono::microseconds pace, int rounds)
{
  for (int i = 0; i < 20; ++i)
    run();
  std::vector<double> times;
  times.reserve(static_cast<size_t>(rounds));
  auto next = Clock::now();
  for (int i = 0; i < rounds; ++i)
  {
    if (pace.count() > 0)
    {
      next += pace;
      std::this_thread::sleep_until(next);
    }
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return Summarise(times);
}

// Ours: the scheduler on a pool of threadCount threads (the default pool
// when threadCount is negative).
SFigures TimeOurs(const SGraphShape& shape, int threadCount, std::chrono::microseconds pace, int rounds)
{
  std::unique_ptr<CWorkerThreadsPool> ownPool;
  CWorkerThreadsPool* pool = &CWorkerThreadsPool::GetDefaultPool();
  if (threadCount >= 0)
  {
    ownPool = std::make_unique<CWorkerThreadsPool>(threadCount, 1.0f);
    pool = ownPool.get();
  }
  CWorkerTasksScheduler scheduler(pool);
  std::vector<ScheduledWorkerTask*> tasks;
  for (int i = 0; i < shape.TaskCount(); ++i)
    tasks.push_back(scheduler.AddTask(new CWorkCommand(shape.work), true));
  scheduler.ReserveDependencies(1);
  for (int chain = 0; chain < shape.chains; ++chain)
    for (int step = 1; step < shape.length; ++step)
      scheduler.AddDependency(tasks[chain * shape.length + step - 1], tasks[chain * shape.length + step]);
  return TimeRuns([&] { scheduler.Run(); }, pace, rounds);
}

// oneTBB: one continue_node per task, sources started by the caller.
SFigures TimeTbb(const SGraphShape& shape, int threads, std::chrono::microseconds pace, int rounds)
{
  oneapi::tbb::task_arena arena(threads);
  SFigures figures;
  arena.execute([&] {
    using Node = oneapi::tbb::flow::continue_node<oneapi::tbb::flow::continue_msg>;
    oneapi::tbb::flow::graph graph;
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < shape.TaskCount(); ++i)
      nodes.push_back(std::make_unique<Node>(graph, [&shape](const oneapi::tbb::flow::continue_msg&) { Work(shape.work); }));
    for (int chain = 0; chain < shape.chains; ++chain)
      for (int step = 1; step < shape.length; ++step)
        oneapi::tbb::flow::make_edge(*nodes[chain * shape.length + step - 1], *nodes[chain * shape.length + step]);
    figures = TimeRuns(
        [&] {
          for (int chain = 0; chain < shape.chains; ++chain)
            nodes[chain * shape.length]->try_put(oneapi::tbb::flow::continue_msg());
          graph.wait_for_all();
        },
        pace, rounds);
  });
  return figures;
}

// OpenMP: the chains as iterations of a parallel loop.
SFigures TimeOpenMp(const SGraphShape& shape, int threads, std::chrono::microseconds pace, int rounds)
{
  return TimeRuns(
      [&] {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (int chain = 0; chain < shape.chains; ++chain)
          for (int step = 0; step < shape.length; ++step)
            Work(shape.work);
      },
      pace, rounds);
}

int DefaultThreads()
{
  // The default pool's threads plus the caller.
  return CWorkerThreadsPool::GetDefaultPool().GetMaxThreadCount() + 1;
}

// Our graph against both peers; one benchmark iteration is a whole series of
// paced runs, so the counters carry the figures.
void ComparePaced(benchmark::State& state, SGraphShape shape, int poolThreads, std::chrono::microseconds pace)
{
  const int rounds = pace.count() >= 5000 ? 400 : 1000;
  const int threads = poolThreads < 0 ? DefaultThreads() : poolThreads + 1;
  SFigures ours, tbb, omp;
  for (auto _ : state)
  {
    ours = TimeOurs(shape, poolThreads, pace, rounds);
    tbb = TimeTbb(shape, threads, pace, rounds);
    omp = TimeOpenMp(shape, threads, pace, rounds);
  }
  state.counters["median_us"] = ours.median;
  state.counters["p99_us"] = ours.p99;
  state.counters["tbb_median_us"] = tbb.median;
  state.counters["tbb_p99_us"] = tbb.p99;
  state.counters["omp_median_us"] = omp.median;
  state.counters["omp_p99_us"] = omp.p99;
  state.counters["ratio_tbb"] = tbb.median > 0 ? ours.median / tbb.median : 0;
  state.counters["ratio_omp"] = omp.median > 0 ? ours.median / omp.median : 0;
  state.counters["threads"] = threads;
}

constexpr std::chrono::microseconds kBlock128At96k{1333}; // 128 samples at 96 kHz
constexpr std::chrono::microseconds kBlock256At48k{5333}; // 256 samples at 48 kHz

void BM_Paced8TrivialTasks(benchmark::State& state)
{
  ComparePaced(state, {4, 2, std::chrono::nanoseconds(0)}, static_cast<int>(state.range(0)),
               std::chrono::microseconds(state.range(1)));
}
void BM_Paced32TrivialTasks(benchmark::State& state)
{
  ComparePaced(state, {4, 8, std::chrono::nanoseconds(0)}, static_cast<int>(state.range(0)),
               std::chrono::microseconds(state.range(1)));
}
// Arguments: pool threads (-1: the default pool), pace in microseconds.
BENCHMARK(BM_Paced8TrivialTasks)
    ->ArgNames({"pool", "pace_us"})
    ->ArgsProduct({{-1, 3}, {kBlock128At96k.count(), kBlock256At48k.count()}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paced32TrivialTasks)
    ->ArgNames({"pool", "pace_us"})
    ->ArgsProduct({{-1, 3}, {kBlock128At96k.count(), kBlock256At48k.count()}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Tasks with work: 64 independent tasks of 1 us, and 4 chains of 2 tasks of
// 50 us, on 4 threads and on the default pool. More threads must never be
// slower.
void BM_Paced64TasksOf1us(benchmark::State& state)
{
  ComparePaced(state, {64, 1, std::chrono::microseconds(1)}, static_cast<int>(state.range(0)), kBlock128At96k);
}
BENCHMARK(BM_Paced64TasksOf1us)->ArgName("pool")->Arg(3)->Arg(-1)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);
void BM_PacedFourChainsOfTwo50usTasks(benchmark::State& state)
{
  ComparePaced(state, {4, 2, std::chrono::microseconds(50)}, static_cast<int>(state.range(0)), kBlock128At96k);
}
BENCHMARK(BM_PacedFourChainsOfTwo50usTasks)->ArgName("pool")->Arg(3)->Arg(-1)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

// Eight independent tasks of 100 us at the pace of 256-frame blocks at
// 48 kHz: the shape of eight heavy rows of a grid, where every pool thread
// that the run needs must be up at once.
void BM_PacedEightTasksOf100us(benchmark::State& state)
{
  ComparePaced(state, {8, 1, std::chrono::microseconds(100)}, -1, kBlock256At48k);
}
BENCHMARK(BM_PacedEightTasksOf100us)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One chain, back to back: the cost per task must not grow with the length.
void BM_ChainCostPerTask(benchmark::State& state)
{
  const SGraphShape shape{1, static_cast<int>(state.range(0)), std::chrono::nanoseconds(0)};
  const int rounds = std::max(20, 200000 / shape.length);
  SFigures ours, tbb;
  for (auto _ : state)
  {
    ours = TimeOurs(shape, -1, std::chrono::microseconds(0), rounds);
    tbb = TimeTbb(shape, DefaultThreads(), std::chrono::microseconds(0), rounds);
  }
  state.counters["ns_per_task"] = ours.median * 1000.0 / shape.length;
  state.counters["tbb_ns_per_task"] = tbb.median * 1000.0 / shape.length;
  state.counters["ratio_tbb"] = tbb.median > 0 ? ours.median / tbb.median : 0;
}
BENCHMARK(BM_ChainCostPerTask)
    ->ArgName("tasks")
    ->Arg(32)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The caller runs as an audio thread would: realtime, at the level our
// realtime threads take. Threads that the peers create inherit it, so all
// three run realtime.
bool RunCallerAsAudioThread()
{
  sched_param parameters{};
  parameters.sched_priority = Korva::System::kRealtimeTopPriority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
}

} // namespace

int main(int argc, char** argv)
{
  const bool realtime = RunCallerAsAudioThread();
  std::printf("Caller: %s\n", realtime ? "SCHED_FIFO, as an audio thread" : "normal scheduling (realtime refused)");
  return Korva::Benchmarking::RunBenchmarks(
      argc, argv,
      "ours / peer for the same graph in the same run (ratio_tbb: oneTBB flow graph, ratio_omp: OpenMP); below 1 "
      "is faster than the peer, about 1 is on par. Goal for the paced 32-task graph on the default pool: median "
      "under 30 us, p99 under 100 us.");
}
