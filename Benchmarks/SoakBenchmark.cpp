// The product's VST2 effect in a long session, as a host of our own drives
// it: an audio thread runs 128-frame blocks at 48 kHz, paced as a device
// paces them (2.67 ms); a second thread moves one of the host parameters
// every 1 to 4 ms (the indexes of rows, columns, mix, gains, power and a
// bypass, as far as the effect has them); the creating thread
// loads a new grid of real Debian VST2 plug-ins (DPF's and the MDA ports,
// 2 rows of 3), saves and restores the effect's state or picks one of its
// presets every 3 to 15 ms.
//
// The run alternates one second of that churn with one second of the same
// blocks and parameter moves without it: SoakBlocks/Korva is the mean block
// under churn, SoakBlocks/Std the mean block of the quiet seconds (the
// ideal: the same blocks with nothing else going on), in the same run.
// Counters: over_budget (blocks over the 2.67 ms period), worst_block_us,
// grids, states and presets (loads done), and the resident size's growth
// per hour over the second half of the run (rss_MB_per_hour; its start and
// end in rss_start_MB and rss_end_MB), and the same for the C heap's bytes
// in use (heap_MB_per_hour, heap_end_MB), which tells held memory from a
// heap's fragmentation.
//
// The default run takes 20 s; --soak_seconds=N runs for N seconds (the
// issue's session: 1290).
#include "BenchmarkMain.h"
#include "ProcessMemory.h"

#include "Common/KorvaExt/VSTPlugin/CFakeAudioMaster.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionLayout.h"

#include <malloc.h>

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
using KorvaExt::VSTPlugin::Testing::CFakeAudioMaster;
namespace Definition = PluginsFilters::TrellionDefinition;
namespace Grid = PluginsFilters::Grid;
namespace Param = PluginsFilters::Param;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kFrames = 128;
constexpr int kRows = 2;
constexpr int kColumns = 3;
const auto kBlockPeriod = std::chrono::nanoseconds(static_cast<long long>(kFrames / kRate * 1e9));

int g_soakSeconds = 20;

const char* const kPlugins[] = {
    "/usr/lib/vst/3BandEQ-vst.so",     "/usr/lib/vst/PingPongPan-vst.so", "/usr/lib/vst/SoulForce-vst.so",
    "/usr/lib/vst/MVerb-vst.so",       "/usr/lib/vst/CycleShifter-vst.so", "/usr/lib/vst/MaFreeverb-vst.so",
    "/usr/lib/vst/3BandSplitter-vst.so", "/usr/lib/vst/MaBitcrush-vst.so",
};

void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

VST2::AEffect* OpenEffect()
{
  static CFakeAudioMaster host;
  host.sendsTimeInfo = false;
  VST2::AEffect* effect = KorvaExt::VSTPlugin::CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillRecord);
  // The fake host records what it is called with and is no thread's but
  // the caller's: the effect's own timer stays off.
  KorvaExt::VSTPlugin::CVSTPlug::FromEffect(effect)->StopTimer();
  effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, VST2::effSetBlockSize, 0, kFrames, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  return effect;
}

double ResidentMegabytes()
{
  return static_cast<double>(Korva::Benchmarks::ResidentKilobytes()) / 1024.0;
}

// The C heap's bytes in use: beside the resident size, it tells memory
// still held (a leak, ours or a plug-in's) from pages a fragmented heap
// keeps.
double HeapInUseMegabytes()
{
  return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// What the audio thread saw, per phase (churn or quiet).
struct SBlockFigures
{
  std::atomic<long long> blocks{0};
  std::atomic<long long> nanoseconds{0};
  std::atomic<long long> overBudget{0};
  std::atomic<long long> worstNanoseconds{0};
};

class CSoak
{
public:
  CSoak() : m_effect(OpenEffect()), m_plug(KorvaExt::VSTPlugin::CVSTPlug::FromEffect(m_effect))
  {
    const int inputs = std::max(m_effect->numInputs, 2);
    const int outputs = std::max(m_effect->numOutputs, 2);
    m_in.assign(static_cast<size_t>(inputs), std::vector<float>(kFrames, 0.0f));
    m_out.assign(static_cast<size_t>(outputs), std::vector<float>(kFrames, 0.0f));
    for (auto& channel : m_in)
      m_inPointers.push_back(channel.data());
    for (auto& channel : m_out)
      m_outPointers.push_back(channel.data());
  }
  ~CSoak() { m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f); }

  // A grid of new instances, each cell a plug-in picked at random.
  void LoadGrid(std::mt19937& random)
  {
    Korva::Audio::Plugin::CAudioPluginInternalsBase& internals = m_plug->GetInternals();
    for (int index = 0; index < kRows * kColumns; ++index)
    {
      const int cell =
          Grid::GridCell(Grid::CRow(index / kColumns), Grid::CColumn(Grid::kFirstGridColumn + index % kColumns));
      const char* path = kPlugins[random() % std::size(kPlugins)];
      auto* value = new Korva::Audio::VSTHost::CVSTPluginPropertyValue();
      if (!value->OpenPlugin(path, 0))
      {
        delete value;
        continue;
      }
      value->ConnectMetadata(const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(
          internals.GetCore().GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata()));
      value->InitAudio({kRate, kFrames, 2, 2, 0, 0, false});
      internals.GetInputCustomProperties().GetItem(cell).SetValueAdopt(value);
    }
    ++grids;
  }
  // The effect's state out and back in, as a host saving and restoring.
  void SaveAndRestore()
  {
    void* chunk = nullptr;
    const intptr_t size = m_effect->dispatcher(m_effect, VST2::effGetChunk, 0, 0, &chunk, 0.0f);
    if (size <= 0 || chunk == nullptr)
      return;
    m_saved.assign(static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size);
    m_effect->dispatcher(m_effect, VST2::effSetChunk, 0, static_cast<intptr_t>(m_saved.size()), m_saved.data(), 0.0f);
    ++states;
  }
  // One of the effect's presets, as a host's program menu picks it.
  void PickPreset(std::mt19937& random)
  {
    if (m_effect->numPrograms <= 0)
      return;
    const auto program = static_cast<intptr_t>(random() % static_cast<unsigned>(m_effect->numPrograms));
    m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, program, nullptr, 0.0f);
    char name[64] = {};
    m_effect->dispatcher(m_effect, VST2::effGetProgramName, 0, 0, name, 0.0f);
    ++presets;
  }
  void SetParameter(int index, float value) { m_effect->setParameter(m_effect, index, value); }
  int ParameterCount() const { return m_effect->numParams; }

  void Block(SBlockFigures& figures)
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
    std::this_thread::sleep_until(start + kBlockPeriod);
  }

  int grids = 0;
  int states = 0;
  int presets = 0;

private:
  VST2::AEffect* m_effect;
  KorvaExt::VSTPlugin::CVSTPlug* m_plug;
  std::vector<std::vector<float>> m_in;
  std::vector<std::vector<float>> m_out;
  std::vector<float*> m_inPointers;
  std::vector<float*> m_outPointers;
  std::vector<char> m_saved;
  long long m_position = 0;
};

// The host parameters the second thread moves (the effect's index is the
// core's plus one, after the bypass).
int MovedParameter(std::mt19937& random)
{
  const int moved[] = {Param::kRows, Param::kColumns, Param::kMix, Param::kPreGain, Param::kPostGain + 1,
                       Param::kPower + 1, Param::kBypass + 2};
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
  double rssHalf = -1.0;
  double heapHalf = -1.0;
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
      if (rssHalf < 0.0 && Clock::now() >= half)
      {
        malloc_trim(0);
        rssHalf = ResidentMegabytes();
        heapHalf = HeapInUseMegabytes();
      }
    }
    const SBlockFigures& own = ours ? churnFigures : quietFigures;
    const long long blocks = std::max<long long>(own.blocks.load(), 1);
    state.SetIterationTime(static_cast<double>(own.nanoseconds.load()) / static_cast<double>(blocks) * 1e-9);
  }
  running.store(false);
  audio.join();
  parameters.join();
  malloc_trim(0);
  const double rssEnd = ResidentMegabytes();
  const double heapEnd = HeapInUseMegabytes();
  const double secondHalfHours = std::chrono::duration<double>(Clock::now() - half).count() / 3600.0;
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
  state.counters["rss_end_MB"] = rssEnd;
  const bool measured = rssHalf >= 0.0 && secondHalfHours > 0.0;
  state.counters["rss_MB_per_hour"] = measured ? (rssEnd - rssHalf) / secondHalfHours : 0.0;
  state.counters["heap_MB_per_hour"] = measured ? (heapEnd - heapHalf) / secondHalfHours : 0.0;
  state.counters["heap_end_MB"] = heapEnd;
}

} // namespace

BENCHMARK_CAPTURE(SoakBlocks, Korva, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SoakBlocks, Std, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  // --soak_seconds=N is ours; the rest goes to the benchmark library.
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i)
  {
    constexpr const char kOption[] = "--soak_seconds=";
    if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0)
      g_soakSeconds = std::max(std::atoi(argv[i] + sizeof kOption - 1), 4);
    else
      kept.push_back(argv[i]);
  }
  int keptCount = static_cast<int>(kept.size());
  Korva::Benchmarking::CPairReporter reporter(
      "the mean block under state and grid churn over the mean block of the quiet seconds between, in the same run "
      "(aim: 1.0)");
  return Korva::Benchmarking::RunBenchmarks(keptCount, kept.data(), reporter);
}
