// The product's VST2 effect in a long session, as a host of our own drives
// it: an audio thread runs 128-frame blocks at 48 kHz, paced as a device
// paces them (2.67 ms); a second thread moves one of the host parameters
// every 1 to 4 ms (the indexes of rows, columns, mix, gains, power and a
// bypass, as far as the effect has them); the creating thread
// loads a new grid (2 rows of 3, each cell one of 12 real Debian VST2
// plug-ins, DPF's, the MDA ports and amsynth, or one of 5 built-in effects),
// saves and restores the effect's state or picks one of its presets every 3
// to 15 ms. The host answers its callback from any thread and lets the
// effect's own timer run, as a host's session does.
//
// The run alternates one second of that churn with one second of the same
// blocks and parameter moves without it: SoakBlocks/Korva is the mean block
// under churn, SoakBlocks/Std the mean block of the quiet seconds (the
// ideal: the same blocks with nothing else going on), in the same run.
// Counters: over_budget (blocks over the 2.67 ms period), worst_block_us,
// grids, states and presets (loads done), and the resident size's growth
// per hour over the second half of the run (rss_MB_per_hour, the slope over
// readings at each tenth of the run; its start and end in rss_start_MB and
// rss_end_MB), and the same for the C heap's bytes in use (heap_MB_per_hour,
// heap_end_MB), which tells held memory from a heap's fragmentation. Each
// reading is taken on the same fixed grid of built-ins, so that the
// plug-ins the last random grid happens to hold do not count.
//
// The default run takes 20 s; --soak_seconds=N runs for N seconds (a
// long session: 1290 s). --soak_cells=plugins or =builtins fills the cells
// from one kind only, and --soak_leave_out=TEXT leaves out the plug-ins
// whose path holds TEXT: growth that goes with one plug-in is then seen.
// amsynth is the one to leave out: it leaks on each open and on each chunk
// it hands out (SoakBareHost measures both), and the product asks every
// hosted plug-in for its chunk once when it saves its state and once when
// it loads one (what it goes back to if the document proves corrupt).
//
// SoakBareHost is the check on the plug-ins themselves: no product code,
// each Debian plug-in opened and closed as a grid load does (entry point,
// effOpen, rate, block size, mains on, a few blocks, mains off, effClose)
// a few hundred times after a warm-up; <name>_KB_per_open is the C heap
// each cycle leaves behind, the plug-in's own leak.
#include "BenchmarkMain.h"
#include "GridEffectDriver.h"
#include "ProcessMemory.h"

#include "Products/Trellion/TrellionLayout.h"

#include <dlfcn.h>
#include <malloc.h>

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
namespace Param = PluginsFilters::Param;
using Korva::Benchmarks::kGridBuiltIns;
using Korva::Benchmarks::kGridFrames;
using Korva::Benchmarks::kGridRate;
using Korva::Benchmarks::SBlockFigures;
using Korva::Benchmarks::SCellKind;
using Clock = std::chrono::steady_clock;

int g_soakSeconds = 20;
std::string g_soakCells = "all";
std::string g_leaveOut;

const char* const kPlugins[] = {
    "/usr/lib/vst/3BandEQ-vst.so",       "/usr/lib/vst/PingPongPan-vst.so",  "/usr/lib/vst/SoulForce-vst.so",
    "/usr/lib/vst/MVerb-vst.so",         "/usr/lib/vst/CycleShifter-vst.so", "/usr/lib/vst/MaFreeverb-vst.so",
    "/usr/lib/vst/3BandSplitter-vst.so", "/usr/lib/vst/MaBitcrush-vst.so",   "/usr/lib/vst/AmplitudeImposer-vst.so",
    "/usr/lib/vst/MaGigaverb-vst.so",    "/usr/lib/vst/MaPitchshift-vst.so", "/usr/lib/vst/amsynth_vst.so",
};

std::vector<SCellKind> SoakCellKinds()
{
  std::vector<SCellKind> kinds;
  if (g_soakCells != "builtins")
    for (const char* path : kPlugins)
      if (g_leaveOut.empty() || std::strstr(path, g_leaveOut.c_str()) == nullptr)
        kinds.push_back({path, false});
  if (g_soakCells != "plugins")
    for (const char* id : kGridBuiltIns)
      kinds.push_back({id, true});
  return kinds;
}

double ResidentMegabytes()
{
  return static_cast<double>(Korva::Benchmarks::ResidentKilobytes()) / 1024.0;
}

// The C heap's bytes in use, the blocks malloc maps on their own included:
// beside the resident size, it tells memory still held (a leak, ours or a
// plug-in's) from pages a fragmented heap keeps.
double HeapInUseMegabytes()
{
  return Korva::Benchmarks::HeapKilobytes() / 1024.0;
}

class CSoak
{
public:
  CSoak() : m_kinds(SoakCellKinds()) {}

  // A grid of new instances, each cell a plug-in or built-in picked at
  // random.
  void LoadGrid(std::mt19937& random)
  {
    m_effect.LoadGrid([&](int) { return m_kinds[random() % m_kinds.size()]; });
    ++grids;
  }
  // The same grid each time (a built-in in every cell), loaded before the
  // memory is measured: what the random grid of the moment holds (MVerb
  // alone takes 6 MB) does not count as growth then.
  void LoadMeasuringGrid()
  {
    m_effect.LoadGrid([](int) { return SCellKind{kGridBuiltIns[1], true}; });
    ++grids;
  }
  // The effect's state out and back in, as a host saving and restoring.
  void SaveAndRestore()
  {
    m_saved = m_effect.SaveState();
    if (m_saved.empty())
      return;
    m_effect.LoadState(m_saved);
    ++states;
  }
  // One of the effect's presets, as a host's program menu picks it.
  void PickPreset(std::mt19937& random)
  {
    const int programs = m_effect.Effect().numPrograms;
    if (programs <= 0)
      return;
    m_effect.Dispatch(VST2::effSetProgram, static_cast<intptr_t>(random() % static_cast<unsigned>(programs)), nullptr);
    char name[64] = {};
    m_effect.Dispatch(VST2::effGetProgramName, 0, name);
    ++presets;
  }
  void SetParameter(int index, float value) { m_effect.Effect().setParameter(&m_effect.Effect(), index, value); }
  int ParameterCount() { return m_effect.Effect().numParams; }
  void Block(SBlockFigures& figures) { m_effect.Block(figures); }

  int grids = 0;
  int states = 0;
  int presets = 0;

private:
  Korva::Benchmarks::CGridEffect m_effect;
  const std::vector<SCellKind> m_kinds;
  std::vector<char> m_saved;
};

struct SMemorySample
{
  double hours;
  double rssMegabytes;
  double heapMegabytes;
};

// The least-squares slope of a figure over the samples, in MB per hour: a
// single pair of readings moves with what one state or grid happened to
// hold at that moment.
double GrowthPerHour(const std::vector<SMemorySample>& samples, double SMemorySample::*figure)
{
  const auto count = static_cast<double>(samples.size());
  if (samples.size() < 2)
    return 0.0;
  double hours = 0.0;
  double megabytes = 0.0;
  for (const SMemorySample& sample : samples)
  {
    hours += sample.hours;
    megabytes += sample.*figure;
  }
  const double meanHours = hours / count;
  const double meanMegabytes = megabytes / count;
  double covariance = 0.0;
  double variance = 0.0;
  for (const SMemorySample& sample : samples)
  {
    covariance += (sample.hours - meanHours) * (sample.*figure - meanMegabytes);
    variance += (sample.hours - meanHours) * (sample.hours - meanHours);
  }
  return variance > 0.0 ? covariance / variance : 0.0;
}

// The host parameters the second thread moves (the effect's index is the
// core's plus one, after the bypass).
int MovedParameter(std::mt19937& random)
{
  const int moved[] = {Param::kRows,         Param::kColumns,   Param::kMix,       Param::kPreGain,
                       Param::kPostGain + 1, Param::kPower + 1, Param::kBypass + 2};
  return 1 + moved[random() % std::size(moved)];
}

void SoakBlocks(benchmark::State& state, bool ours)
{
  for (const char* path : kPlugins)
    if (!std::filesystem::exists(path))
    {
      state.SkipWithError((std::string(path) + " is not installed").c_str());
      return;
    }
  CSoak soak;
  std::mt19937 random(93);
  soak.LoadGrid(random);
  SBlockFigures churnFigures;
  SBlockFigures quietFigures;
  std::atomic<bool> churning{false};
  std::atomic<bool> running{true};
  std::thread audio([&] {
    while (running.load())
      soak.Block(churning.load() ? churnFigures : quietFigures);
  });
  std::thread parameters([&] {
    std::mt19937 moves(7);
    while (running.load())
    {
      const int index = MovedParameter(moves);
      if (index < soak.ParameterCount())
        soak.SetParameter(index, static_cast<float>(moves() % 1000) / 1000.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(1000 + moves() % 3000));
    }
  });
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(g_soakSeconds);
  const auto half = start + std::chrono::seconds(g_soakSeconds) / 2;
  const double rssStart = ResidentMegabytes();
  // Memory read on the fixed grid, once the cells it replaced are released
  // (the quiet second gives the release task and the flush timer their
  // time), at each tenth of the run from its half on.
  std::vector<SMemorySample> samples;
  const auto measure = [&] {
    soak.LoadMeasuringGrid();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    malloc_trim(0);
    samples.push_back({std::chrono::duration<double>(Clock::now() - start).count() / 3600.0, ResidentMegabytes(),
                       HeapInUseMegabytes()});
  };
  auto nextSample = half;
  for (auto _ : state)
  {
    // Phases of a second: churn, then quiet.
    while (Clock::now() < end)
    {
      churning.store(true);
      const auto phaseEnd = Clock::now() + std::chrono::seconds(1);
      while (Clock::now() < phaseEnd)
      {
        const unsigned pick = random() % 6;
        if (pick < 2)
          soak.LoadGrid(random);
        else if (pick < 5)
          soak.SaveAndRestore();
        else
          soak.PickPreset(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + random() % 13));
      }
      churning.store(false);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (Clock::now() >= nextSample)
      {
        measure();
        nextSample += std::chrono::seconds(g_soakSeconds) / 10;
      }
    }
    measure();
    const SBlockFigures& own = ours ? churnFigures : quietFigures;
    const long long blocks = std::max<long long>(own.blocks.load(), 1);
    state.SetIterationTime(static_cast<double>(own.nanoseconds.load()) / static_cast<double>(blocks) * 1e-9);
  }
  running.store(false);
  audio.join();
  parameters.join();
  const auto mean = [](const SBlockFigures& f) {
    return static_cast<double>(f.nanoseconds.load()) / static_cast<double>(std::max<long long>(f.blocks.load(), 1));
  };
  const SBlockFigures& own = ours ? churnFigures : quietFigures;
  state.counters["ratio"] = mean(quietFigures) > 0.0 ? mean(churnFigures) / mean(quietFigures) : 0.0;
  state.counters["blocks"] = static_cast<double>(own.blocks.load());
  state.counters["over_budget"] = static_cast<double>(own.overBudget.load());
  state.counters["worst_block_us"] = static_cast<double>(own.worstNanoseconds.load()) / 1e3;
  state.counters["grids"] = soak.grids;
  state.counters["states"] = soak.states;
  state.counters["presets"] = soak.presets;
  state.counters["rss_start_MB"] = rssStart;
  state.counters["rss_end_MB"] = samples.back().rssMegabytes;
  state.counters["rss_MB_per_hour"] = GrowthPerHour(samples, &SMemorySample::rssMegabytes);
  state.counters["heap_MB_per_hour"] = GrowthPerHour(samples, &SMemorySample::heapMegabytes);
  state.counters["heap_end_MB"] = samples.back().heapMegabytes;
}

// An instance of a plug-in opened as a grid load opens it.
VST2::AEffect* OpenBare(VST2::EntryProc entry)
{
  VST2::AEffect* effect = entry(&Korva::Benchmarks::CGridEffect::BareHost);
  if (effect == nullptr || effect->magic != VST2::kEffectMagic)
    return nullptr;
  effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  return effect;
}

// One open and close of a plug-in's instance, as a grid load and the release
// of the grid it replaced do it, with no product code between.
void OpenAndCloseBare(VST2::EntryProc entry, std::vector<float*>& inputs, std::vector<float*>& outputs)
{
  VST2::AEffect* effect = OpenBare(entry);
  if (effect == nullptr)
    return;
  effect->dispatcher(effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kGridRate));
  effect->dispatcher(effect, VST2::effSetBlockSize, 0, kGridFrames, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  if (effect->numInputs <= static_cast<int>(inputs.size()) && effect->numOutputs <= static_cast<int>(outputs.size()))
    for (int block = 0; block < 4; ++block)
      effect->processReplacing(effect, inputs.data(), outputs.data(), kGridFrames);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
}

// What one effGetChunk leaves on the heap, as the product's state saves ask
// each hosted plug-in for its chunk; 0 for a plug-in without chunks.
double ChunkLeakKilobytes(VST2::EntryProc entry)
{
  constexpr int kChunks = 300;
  VST2::AEffect* effect = OpenBare(entry);
  if (effect == nullptr)
    return 0.0;
  double leaked = 0.0;
  if ((effect->flags & VST2::effFlagsProgramChunks) != 0)
  {
    void* chunk = nullptr;
    (void)effect->dispatcher(effect, VST2::effGetChunk, 0, 0, &chunk, 0.0f);
    malloc_trim(0);
    const double before = HeapInUseMegabytes();
    for (int k = 0; k < kChunks; ++k)
      (void)effect->dispatcher(effect, VST2::effGetChunk, 0, 0, &chunk, 0.0f);
    malloc_trim(0);
    leaked = (HeapInUseMegabytes() - before) * 1024.0 / kChunks;
  }
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
  return leaked;
}

void SoakBareHost(benchmark::State& state)
{
  constexpr int kWarmUpOpens = 20;
  constexpr int kMeasuredOpens = 300;
  constexpr int kChannels = 16;
  std::vector<std::vector<float>> channels(2 * kChannels, std::vector<float>(kGridFrames, 0.0f));
  std::vector<float*> inputs;
  std::vector<float*> outputs;
  for (int channel = 0; channel < kChannels; ++channel)
  {
    inputs.push_back(channels[static_cast<size_t>(channel)].data());
    outputs.push_back(channels[static_cast<size_t>(kChannels + channel)].data());
  }
  for (auto _ : state)
    for (const char* path : kPlugins)
    {
      // Loaded for the rest of the process, as the product keeps its
      // modules.
      void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr)
        continue;
      auto entry = reinterpret_cast<VST2::EntryProc>(dlsym(module, "VSTPluginMain"));
      if (entry == nullptr)
        entry = reinterpret_cast<VST2::EntryProc>(dlsym(module, "main"));
      if (entry == nullptr)
        continue;
      for (int open = 0; open < kWarmUpOpens; ++open)
        OpenAndCloseBare(entry, inputs, outputs);
      malloc_trim(0);
      const double before = HeapInUseMegabytes();
      for (int open = 0; open < kMeasuredOpens; ++open)
        OpenAndCloseBare(entry, inputs, outputs);
      malloc_trim(0);
      const double leaked = (HeapInUseMegabytes() - before) * 1024.0 / kMeasuredOpens;
      const std::string name = std::filesystem::path(path).stem().string();
      state.counters[name + "_KB_per_open"] = leaked;
      state.counters[name + "_KB_per_chunk"] = ChunkLeakKilobytes(entry);
    }
}

} // namespace

BENCHMARK(SoakBareHost)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoakBlocks, Korva, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SoakBlocks, Std, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  // The --soak_ options are ours; the rest goes to the benchmark library.
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i)
  {
    constexpr const char kOption[] = "--soak_seconds=";
    constexpr const char kCells[] = "--soak_cells=";
    constexpr const char kLeaveOut[] = "--soak_leave_out=";
    if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0)
      g_soakSeconds = std::max(std::atoi(argv[i] + sizeof kOption - 1), 4);
    else if (std::strncmp(argv[i], kCells, sizeof kCells - 1) == 0)
      g_soakCells = argv[i] + sizeof kCells - 1;
    else if (std::strncmp(argv[i], kLeaveOut, sizeof kLeaveOut - 1) == 0)
      g_leaveOut = argv[i] + sizeof kLeaveOut - 1;
    else
      kept.push_back(argv[i]);
  }
  int keptCount = static_cast<int>(kept.size());
  Korva::Benchmarking::CPairReporter reporter(
      "the mean block under state and grid churn over the mean block of the quiet seconds between, in the same run "
      "(aim: 1.0)");
  return Korva::Benchmarking::RunBenchmarks(keptCount, kept.data(), reporter);
}
