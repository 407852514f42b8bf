// Host state loads that change the product's grid, against state loads of a
// grid that stays, on the product's VST2 effect as a host drives it: an
// audio thread at realtime priority (SCHED_FIFO, the level of the worker
// pools) runs 128-frame blocks at 48 kHz, paced as a device paces them
// (2.67 ms); the host's thread hands the effect a state (effSetChunk) every
// 3 to 15 ms. Before the run the effect saved 8 states, each a grid of 2
// rows of 3 cells filled at random from real Debian VST2 plug-ins (DPF's,
// the MDA ports) and built-in effects, and one more, the fixed grid, of
// built-in effects.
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
// any stays finite). The time is the mean block.
//
// The default run takes 20 s; --state_load_seconds=N runs for N seconds.
// Without the right to realtime scheduling the case is skipped (as root,
// or with an rtprio limit).
#include "BenchmarkMain.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/System/Threads/CThread.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionLayout.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace Definition = PluginsFilters::TrellionDefinition;
namespace Grid = PluginsFilters::Grid;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kFrames = 128;
constexpr int kRows = 2;
constexpr int kColumns = 3;
constexpr int kGridStates = 8;
const auto kBlockPeriod = std::chrono::nanoseconds(static_cast<long long>(kFrames / kRate * 1e9));

int g_seconds = 20;

const char* const kPlugins[] = {
    "/usr/lib/vst/3BandEQ-vst.so",       "/usr/lib/vst/PingPongPan-vst.so",  "/usr/lib/vst/SoulForce-vst.so",
    "/usr/lib/vst/MVerb-vst.so",         "/usr/lib/vst/CycleShifter-vst.so", "/usr/lib/vst/MaFreeverb-vst.so",
    "/usr/lib/vst/3BandSplitter-vst.so", "/usr/lib/vst/MaBitcrush-vst.so",   "/usr/lib/vst/AmplitudeImposer-vst.so",
};

// Chorus, EQ, Compressor, Echo and Reverb.
const char* const kBuiltIns[] = {
    "{CB42E04B-F771-4880-82AC-57A284CDB8D0}", "{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}",
    "{8062F711-6BE7-4F6A-85CD-C0A71794F225}", "{6D7CEC42-D610-4006-AAF3-71E446A82022}",
    "{74B23332-66DA-47B6-886D-74A832F21900}",
};

intptr_t BareHost(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == VST2::audioMasterVersion ? 2400 : 0;
}

void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

// What the audio thread saw on one side.
struct SBlockFigures
{
  std::atomic<long long> blocks{0};
  std::atomic<long long> nanoseconds{0};
  std::atomic<long long> overBudget{0};
  std::atomic<long long> worstNanoseconds{0};
  long long loads = 0; // the host's thread's
};

// The effect, its saved states and its blocks.
class CStateLoads
{
public:
  CStateLoads() : m_effect(KorvaExt::VSTPlugin::CreateVSTPlugInstance(&BareHost, 1, &FillRecord))
  {
    m_effect->dispatcher(m_effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    m_effect->dispatcher(m_effect, VST2::effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
    m_plug = KorvaExt::VSTPlugin::CVSTPlug::FromEffect(m_effect);
    m_in.assign(static_cast<size_t>(std::max(m_effect->numInputs, 2)), std::vector<float>(kFrames, 0.0f));
    m_out.assign(static_cast<size_t>(std::max(m_effect->numOutputs, 2)), std::vector<float>(kFrames, 0.0f));
    for (auto& channel : m_in)
      m_inPointers.push_back(channel.data());
    for (auto& channel : m_out)
      m_outPointers.push_back(channel.data());
  }
  ~CStateLoads() { m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f); }
  CStateLoads(const CStateLoads&) = delete;
  CStateLoads& operator=(const CStateLoads&) = delete;

  // The 8 grid states and the fixed one, saved after a few blocks installed
  // each grid (on this thread, before the audio thread starts).
  void SaveStates()
  {
    std::mt19937 random(211);
    SBlockFigures unused;
    for (int index = 0; index <= kGridStates; ++index)
    {
      const bool fixed = index == kGridStates;
      LoadGrid([&](int cell) -> std::pair<const char*, bool> {
        if (fixed)
          return {kBuiltIns[cell % std::size(kBuiltIns)], true};
        const size_t pick = random() % (std::size(kPlugins) + std::size(kBuiltIns));
        if (pick < std::size(kPlugins))
          return {kPlugins[pick], false};
        return {kBuiltIns[pick - std::size(kPlugins)], true};
      });
      for (int block = 0; block < 8; ++block)
        Block(unused, /*paced=*/false);
      (fixed ? m_fixedState : m_gridStates.emplace_back()) = SaveState();
    }
  }

  void LoadGridState(std::mt19937& random) { LoadState(m_gridStates[random() % m_gridStates.size()]); }
  void LoadFixedState() { LoadState(m_fixedState); }

  void Block(SBlockFigures& figures, bool paced = true)
  {
    for (auto& channel : m_in)
      for (int k = 0; k < kFrames; ++k)
        channel[static_cast<size_t>(k)] = 0.3f * std::sin(0.01f * static_cast<float>(m_position + k));
    m_position += kFrames;
    const auto start = Clock::now();
    m_effect->processReplacing(m_effect, m_inPointers.data(), m_outPointers.data(), kFrames);
    const long long took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    figures.blocks.fetch_add(1, std::memory_order_relaxed);
    figures.nanoseconds.fetch_add(took, std::memory_order_relaxed);
    if (took > kBlockPeriod.count())
      figures.overBudget.fetch_add(1, std::memory_order_relaxed);
    if (took > figures.worstNanoseconds.load(std::memory_order_relaxed))
      figures.worstNanoseconds.store(took, std::memory_order_relaxed);
    if (paced)
      std::this_thread::sleep_until(start + kBlockPeriod);
  }

private:
  template <class TPick>
  void LoadGrid(TPick pick)
  {
    Korva::Audio::Plugin::CAudioPluginInternalsBase& internals = m_plug->GetInternals();
    for (int index = 0; index < kRows * kColumns; ++index)
    {
      const int cell =
          Grid::GridCell(Grid::CRow(index / kColumns), Grid::CColumn(Grid::kFirstGridColumn + index % kColumns));
      const auto [name, builtIn] = pick(index);
      Korva::Audio::PluginHost::CAudioPluginPropertyValue* value = NewCellValue(name, builtIn);
      if (value == nullptr)
        continue;
      value->ConnectMetadata(const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(
          internals.GetCore().GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata()));
      value->InitAudio({kRate, kFrames, 2, 2, 0, 0, false});
      internals.GetInputCustomProperties().GetItem(cell).SetValueAdopt(value);
    }
  }
  static Korva::Audio::PluginHost::CAudioPluginPropertyValue* NewCellValue(const char* name, bool builtIn)
  {
    if (builtIn)
    {
      auto* value = new Korva::Audio::PluginHost::CBuiltInPluginPropertyValue();
      if (value->LoadPluginById(name))
        return value;
      delete value;
      return nullptr;
    }
    auto* value = new Korva::Audio::VSTHost::CVSTPluginPropertyValue();
    if (value->OpenPlugin(name, 0))
      return value;
    delete value;
    return nullptr;
  }
  std::vector<char> SaveState()
  {
    void* chunk = nullptr;
    const intptr_t size = m_effect->dispatcher(m_effect, VST2::effGetChunk, 0, 0, &chunk, 0.0f);
    if (size <= 0 || chunk == nullptr)
      return {};
    return {static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size};
  }
  void LoadState(std::vector<char>& state)
  {
    m_effect->dispatcher(m_effect, VST2::effSetChunk, 0, static_cast<intptr_t>(state.size()), state.data(), 0.0f);
  }

  VST2::AEffect* m_effect;
  KorvaExt::VSTPlugin::CVSTPlug* m_plug = nullptr;
  std::vector<std::vector<char>> m_gridStates;
  std::vector<char> m_fixedState;
  std::vector<std::vector<float>> m_in;
  std::vector<std::vector<float>> m_out;
  std::vector<float*> m_inPointers;
  std::vector<float*> m_outPointers;
  long long m_position = 0;
};

bool SetRealtime()
{
  sched_param realtime{};
  realtime.sched_priority = Korva::System::kRealtimeTopPriority;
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
    return static_cast<double>(figures.overBudget.load() + 1) / static_cast<double>(std::max<long long>(figures.loads, 1));
  };
  state.counters["ratio"] = perLoad(gridFigures) / perLoad(fixedFigures);
  state.counters["over_budget"] = static_cast<double>(own.overBudget.load());
  state.counters["over_budget_per_1000_loads"] = PerThousandLoads(own);
  state.counters["worst_block_us"] = static_cast<double>(own.worstNanoseconds.load()) / 1e3;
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
    if (std::strncmp(argv[i], kSeconds, sizeof kSeconds - 1) == 0)
      g_seconds = std::max(std::atoi(argv[i] + sizeof kSeconds - 1), 2);
    else
      kept.push_back(argv[i]);
  }
  int keptCount = static_cast<int>(kept.size());
  Korva::Benchmarking::CPairReporter reporter(
      "over-budget blocks per state load that changes the grid over those per load of a grid that stays, at "
      "realtime priority, in the same run (aim: 1.0)");
  return Korva::Benchmarking::RunBenchmarks(keptCount, kept.data(), reporter);
}
