// Host state loads that change the product's grid, against state loads of a
// grid that stays, on the product's VST2 effect as a host drives it: an
// audio thread at realtime priority (SCHED_FIFO) runs 128-frame blocks at
// 48 kHz, paced as a device paces them (2.67 ms); the host's thread hands
// the effect a state (effSetChunk) every 3 to 15 ms. Before the run the
// effect saved 8 states, each a grid of 2 rows of 3 cells filled at random
// from real Debian VST2 plug-ins (DPF's, the MDA ports, LSP's and amsynth)
// and built-in effects, and one more, the fixed grid, of built-in effects.
//
// The run alternates a second of loads of the 8 grids, picked at random
// (each load replaces the grid), with a second of loads of the fixed grid
// over itself (the same state calls, no cell changes): StateLoads/Korva
// reports the grid loads' side, StateLoads/Std the fixed grid's, each from
// a run of its own with both sides interleaved (the two runs are the two
// measurements of each figure). Counters: over_budget (blocks longer than
// the 2.67 ms period), over_budget_per_1000_loads, worst_block_us, loads,
// blocks, and ratio: the over-budget blocks per load of the grid loads over
// those of the fixed grid (each side counted one more, so a side without
// any stays finite); and, to tell where the time goes,
// over_budget_in_state_call (those of the blocks over budget that ran while
// the host's thread was inside its state call), page_faults_per_1000_loads
// (the audio thread's own page faults inside its blocks), and of the blocks
// over budget page_faults_over_budget, off_processor_over_budget_us (their
// time off the processor, summed), waits_over_budget and
// preemptions_over_budget (the times they gave the processor up waiting, or
// were preempted). The time is the mean block.
//
// The default run takes 20 s; --state_load_seconds=N runs for N seconds.
// The audio thread runs at SCHED_FIFO 70 (the worker pools' level);
// --state_load_priority=N runs it at N (1, the lowest, as some hosts do).
// Without the right to realtime scheduling the case is skipped (as root,
// or with an rtprio limit).
#include "BenchmarkMain.h"
#include "GridEffectDriver.h"

#include "Korva/System/Threads/CThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
using Korva::Benchmarks::kGridBuiltIns;
using Korva::Benchmarks::SBlockFigures;
using Korva::Benchmarks::SCellKind;
using Clock = std::chrono::steady_clock;

constexpr int kGridStates = 8;

int g_seconds = 20;
int g_priority = Korva::System::kRealtimeTopPriority;

const char* const kPlugins[] = {
    "/usr/lib/vst/3BandEQ-vst.so",
    "/usr/lib/vst/PingPongPan-vst.so",
    "/usr/lib/vst/SoulForce-vst.so",
    "/usr/lib/vst/MVerb-vst.so",
    "/usr/lib/vst/CycleShifter-vst.so",
    "/usr/lib/vst/MaFreeverb-vst.so",
    "/usr/lib/vst/3BandSplitter-vst.so",
    "/usr/lib/vst/MaBitcrush-vst.so",
    "/usr/lib/vst/AmplitudeImposer-vst.so",
    "/usr/lib/vst/lsp-plugins/compressor-stereo.so",
    "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so",
    "/usr/lib/vst/lsp-plugins/limiter-stereo.so",
    "/usr/lib/vst/lsp-plugins/slap-delay-stereo.so",
    "/usr/lib/vst/lsp-plugins/mb-compressor-stereo.so",
    "/usr/lib/vst/amsynth_vst.so",
};

// The effect, its saved states and its blocks.
class CStateLoads
{
public:
  // The 8 grid states and the fixed one, saved after a few blocks installed
  // each grid (on this thread, before the audio thread starts).
  void SaveStates()
  {
    std::mt19937 random(211);
    SBlockFigures unused;
    for (int index = 0; index <= kGridStates; ++index)
    {
      const bool fixed = index == kGridStates;
      m_effect.LoadGrid([&](int cell) -> SCellKind {
        if (fixed)
          return {kGridBuiltIns[cell % std::size(kGridBuiltIns)], true};
        const size_t pick = random() % (std::size(kPlugins) + std::size(kGridBuiltIns));
        if (pick < std::size(kPlugins))
          return {kPlugins[pick], false};
        return {kGridBuiltIns[pick - std::size(kPlugins)], true};
      });
      for (int block = 0; block < 8; ++block)
        m_effect.Block(unused, /*paced=*/false);
      (fixed ? m_fixedState : m_gridStates.emplace_back()) = m_effect.SaveState();
    }
  }

  void LoadGridState(std::mt19937& random) { m_effect.LoadState(m_gridStates[random() % m_gridStates.size()]); }
  void LoadFixedState() { m_effect.LoadState(m_fixedState); }
  void Block(SBlockFigures& figures) { m_effect.Block(figures); }

private:
  Korva::Benchmarks::CGridEffect m_effect;
  std::vector<std::vector<char>> m_gridStates;
  std::vector<char> m_fixedState;
};

bool SetRealtime()
{
  sched_param realtime{};
  realtime.sched_priority = g_priority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
}

double PerThousandLoads(const SBlockFigures& figures)
{
  return static_cast<double>(figures.overBudget.load()) * 1000.0 /
         static_cast<double>(std::max<long long>(figures.loads, 1));
}

void StateLoads(benchmark::State& state, bool ours)
{
  for (const char* path : kPlugins)
    if (!std::filesystem::exists(path))
    {
      state.SkipWithError((std::string(path) + " is not installed").c_str());
      return;
    }
  CStateLoads loads;
  loads.SaveStates();
  loads.LoadFixedState();
  SBlockFigures gridFigures;
  SBlockFigures fixedFigures;
  // Blocks between the phases (the settling of a phase's last load) count
  // on neither side.
  SBlockFigures between;
  std::atomic<SBlockFigures*> side{&between};
  std::atomic<bool> running{true};
  std::atomic<int> realtime{-1};
  std::thread audio([&] {
    realtime.store(SetRealtime() ? 1 : 0);
    while (running.load())
      loads.Block(*side.load());
  });
  while (realtime.load() < 0)
    std::this_thread::yield();
  if (realtime.load() == 0)
  {
    running.store(false);
    audio.join();
    state.SkipWithError("realtime scheduling (SCHED_FIFO) is not allowed here");
    return;
  }
  std::mt19937 random(93);
  const auto phase = [&](SBlockFigures& figures, bool grids) {
    side.store(&figures);
    const auto phaseEnd = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < phaseEnd)
    {
      if (grids)
        loads.LoadGridState(random);
      else
        loads.LoadFixedState();
      ++figures.loads;
      std::this_thread::sleep_for(std::chrono::milliseconds(3 + random() % 13));
    }
    // The grid in force goes back to the fixed one as a grid load of this
    // side, and its last blocks run before the other side counts.
    if (grids)
    {
      loads.LoadFixedState();
      ++figures.loads;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    side.store(&between);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  for (auto _ : state)
  {
    const auto end = Clock::now() + std::chrono::seconds(g_seconds);
    while (Clock::now() < end)
    {
      phase(gridFigures, /*grids=*/true);
      phase(fixedFigures, /*grids=*/false);
    }
    const SBlockFigures& own = ours ? gridFigures : fixedFigures;
    state.SetIterationTime(static_cast<double>(own.nanoseconds.load()) /
                           static_cast<double>(std::max<long long>(own.blocks.load(), 1)) * 1e-9);
  }
  running.store(false);
  audio.join();
  const SBlockFigures& own = ours ? gridFigures : fixedFigures;
  const auto perLoad = [](const SBlockFigures& figures) {
    return static_cast<double>(figures.overBudget.load() + 1) /
           static_cast<double>(std::max<long long>(figures.loads, 1));
  };
  state.counters["ratio"] = perLoad(gridFigures) / perLoad(fixedFigures);
  state.counters["over_budget"] = static_cast<double>(own.overBudget.load());
  state.counters["over_budget_per_1000_loads"] = PerThousandLoads(own);
  state.counters["over_budget_in_state_call"] = static_cast<double>(own.overBudgetInStateCall.load());
  state.counters["worst_block_us"] = static_cast<double>(own.worstNanoseconds.load()) / 1e3;
  state.counters["page_faults_per_1000_loads"] = static_cast<double>(own.pageFaults.load()) * 1000.0 /
                                                 static_cast<double>(std::max<long long>(own.loads, 1));
  state.counters["page_faults_over_budget"] = static_cast<double>(own.pageFaultsOverBudget.load());
  state.counters["off_processor_over_budget_us"] =
      static_cast<double>(own.offProcessorOverBudgetNanoseconds.load()) / 1e3;
  state.counters["waits_over_budget"] = static_cast<double>(own.waitsOverBudget.load());
  state.counters["preemptions_over_budget"] = static_cast<double>(own.preemptionsOverBudget.load());
  state.counters["loads"] = static_cast<double>(own.loads);
  state.counters["blocks"] = static_cast<double>(own.blocks.load());
}

} // namespace

BENCHMARK_CAPTURE(StateLoads, Korva, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StateLoads, Std, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  // --state_load_seconds is ours; the rest goes to the benchmark library.
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i)
  {
    constexpr const char kSeconds[] = "--state_load_seconds=";
    constexpr const char kPriority[] = "--state_load_priority=";
    if (std::strncmp(argv[i], kSeconds, sizeof kSeconds - 1) == 0)
      g_seconds = std::max(std::atoi(argv[i] + sizeof kSeconds - 1), 2);
    else if (std::strncmp(argv[i], kPriority, sizeof kPriority - 1) == 0)
      g_priority = std::clamp(std::atoi(argv[i] + sizeof kPriority - 1), 1, 99);
    else
      kept.push_back(argv[i]);
  }
  int keptCount = static_cast<int>(kept.size());
  Korva::Benchmarking::CPairReporter reporter(
      "over-budget blocks per state load that changes the grid over those per load of a grid that stays, at "
      "realtime priority, in the same run (aim: 1.0)");
  return Korva::Benchmarking::RunBenchmarks(keptCount, kept.data(), reporter);
}
