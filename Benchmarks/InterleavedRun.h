#pragma once

// Pairs whose two sides must see the same machine: both run in every
// iteration, one after the other, so the load of a shared machine falls on
// both alike, and which runs first alternates, so neither always finds the
// caches as the other left them.
#include <benchmark/benchmark.h>

#include <chrono>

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

// timeOurs and timeTheirs each run a stretch of one side and answer its
// seconds. The case reports its own side's time (a case registered with
// UseManualTime) and, as the counter "ratio", our total over theirs.
template <class Ours, class Theirs>
void Interleave(benchmark::State& state, bool ours, Ours&& timeOurs, Theirs&& timeTheirs)
{
  double oursTotal = 0.0;
  double theirsTotal = 0.0;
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
    oursTotal += mine;
    theirsTotal += other;
    state.SetIterationTime(ours ? mine : other);
  }
  state.counters["ratio"] = theirsTotal > 0.0 ? oursTotal / theirsTotal : 0.0;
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
