#pragma once

// Pairs whose two sides must see the same machine: both run in every
// iteration, one after the other, so the load of a shared machine falls on
// both alike, and which runs first alternates, so neither always finds the
// caches as the other left them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <vector>

namespace Korva::Benchmarks {

// Runs blocks calls of work and answers the seconds they took.
template <class Work>
double SecondsOf(int blocks, Work&& work)
{
  const auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < blocks; ++b)
    work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of the iterations' ratios: a stretch the scheduler cut into
// (on a loaded machine, one side's stretch often is) moves a total by all
// its lost time, the median not at all.
inline double MedianOf(std::vector<double>& values)
{
  if (values.empty())
    return 0.0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 != 0)
    return *middle;
  return 0.5 * (*middle + *std::max_element(values.begin(), middle));
}

// The same for single-threaded work, in the calling thread's processor
// time: a stretch the scheduler cut into is not charged the time the thread
// waited, which on a machine with more runnable threads than processors is
// most of what moves a wall-clock ratio between runs.
template <class Work>
double ThreadSecondsOf(int blocks, Work&& work)
{
  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (int b = 0; b < blocks; ++b)
    work();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// timeOurs and timeTheirs each run a stretch of one side and answer its
// seconds. The case reports its own side's time (a case registered with
// UseManualTime) and, as the counter "ratio", the median over the
// iterations of our stretch's time over theirs.
template <class Ours, class Theirs>
void Interleave(benchmark::State& state, bool ours, Ours&& timeOurs, Theirs&& timeTheirs)
{
  std::vector<double> ratios;
  ratios.reserve(size_t(std::min<benchmark::IterationCount>(state.max_iterations, 1 << 16)));
  bool oursFirst = true;
  for (auto _ : state)
  {
    double mine = 0.0;
    double other = 0.0;
    if (oursFirst)
    {
      mine = timeOurs();
      other = timeTheirs();
    }
    else
    {
      other = timeTheirs();
      mine = timeOurs();
    }
    oursFirst = !oursFirst;
    if (other > 0.0)
      ratios.push_back(mine / other);
    state.SetIterationTime(ours ? mine : other);
  }
  state.counters["ratio"] = MedianOf(ratios);
}

// Interleave over two runs that each say with Error() whether they are
// ready (null) or why not, and run one block with Block(): blocks of each
// side a stretch. The counter block_us gives the case's own side's time a
// block, to read beside other cases' times. False, the case skipped with
// the first error, when one is not ready.
template <class Ours, class Theirs>
bool InterleaveBlocks(benchmark::State& state, bool ours, int blocks, Ours& oursRun, Theirs& theirsRun)
{
  for (const char* error : {oursRun.Error(), theirsRun.Error()})
    if (error != nullptr)
    {
      state.SkipWithError(error);
      return false;
    }
  double ownSeconds = 0.0;
  const auto stretch = [&](auto& run, bool own) {
    const double seconds = SecondsOf(blocks, [&] { run.Block(); });
    if (own)
      ownSeconds += seconds;
    return seconds;
  };
  Interleave(
      state, ours, [&] { return stretch(oursRun, ours); }, [&] { return stretch(theirsRun, !ours); });
  state.counters["block_us"] = benchmark::Counter(ownSeconds * 1e6 / blocks, benchmark::Counter::kAvgIterations);
  return true;
}

} // namespace Korva::Benchmarks
