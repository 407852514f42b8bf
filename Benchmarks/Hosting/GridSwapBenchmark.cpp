// The first blocks of a new grid against the steady blocks of the grid it
// replaced: 2 rows of 3 real Debian VST2 plug-ins (DPF's 3 Band EQ, Ping
// Pong Pan, Soul Force, MVerb and Cycle Shifter, the Freeverb port) in the
// product's core, stereo, 128 frames at 48 kHz, blocks paced as a device
// paces them (2.67 ms). Each iteration prepares a new grid of freshly opened
// instances as the model does (open, audio set-up; untimed, off the block's
// thread), runs 4 steady blocks of the current grid, then hands over the
// new grid and runs its first 4 blocks; the retired plug-ins are released
// afterwards, untimed. The benchmark keeps a reference to each grid's values
// until then, as the plug-in internals keep theirs until their flush timer:
// the block's own property sets (committed by this thread) never drop the
// last one, whenever the release task runs. The argument 1 also runs one block of silence
// through each new plug-in while it is prepared (see RunSilentBlock).
//
// GridSwapFirstBlocks/Korva times the 4 blocks after the hand-over,
// GridSwapFirstBlocks/Std the 4 steady blocks before it, in the same
// iterations (the ratio: aim 1.0, the first blocks cost what the others
// do). Counters: first_block_us, the mean of the block that takes the new
// grid, and swap_block_ratio, that mean over the mean steady block; worst_first_us and worst_steady_us, the worst
// single block of each side; over_budget, the blocks after a hand-over that took longer than a block's period.
#include "BenchmarkMain.h"

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Products/Trellion/CTrellion.h"
#include "Support/TestAudioStreams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Korva::Audio::DSP;
using PluginsFilters::CTrellion;
namespace Grid = PluginsFilters::Grid;
namespace Param = PluginsFilters::Param;

constexpr int kFrames = 128;
constexpr double kRate = 48000.0;
constexpr int kRows = 2;
constexpr int kColumns = 3;
constexpr int kSteadyBlocks = 4;
constexpr int kFirstBlocks = 4;
const auto kBlockPeriod = std::chrono::nanoseconds(static_cast<long long>(kFrames / kRate * 1e9));

const char* const kPlugins[] = {
    "/usr/lib/vst/3BandEQ-vst.so",  "/usr/lib/vst/PingPongPan-vst.so",  "/usr/lib/vst/SoulForce-vst.so",
    "/usr/lib/vst/MVerb-vst.so",    "/usr/lib/vst/CycleShifter-vst.so", "/usr/lib/vst/MaFreeverb-vst.so",
};

int CellOf(int index)
{
  return Grid::GridCell(Grid::CRow(index / kColumns), Grid::CColumn(Grid::kFirstGridColumn + index % kColumns));
}

// One block of silence through a plug-in, on the preparing thread: what
// the variant /1 does to each new plug-in before the hand-over, to show
// how much of the first blocks' cost is the plug-ins' own first block.
void RunSilentBlock(Korva::Audio::Plugin::IAudioPlugin& plugin)
{
  Korva::Testing::CTestAudioStreams silence(2, kFrames);
  silence.Fill([](int, int) { return 0.0f; });
  FilterProcessRecord record;
  record.inputs = &silence.Streams();
  record.outputs = &silence.Streams();
  record.samplesCount = kFrames;
  plugin.GetAudioProcessor().Process(record);
}

// The product's core driven as the plug-in internals drive it.
class CSwapGrid
{
public:
  CSwapGrid() : core(2, 2), input(2, kFrames), output(2, kFrames)
  {
    FilterInitRecord init;
    init.maxBlockSize = kFrames;
    init.variationReserve = 2;
    init.ioConfigurationIndex = 1;
    core.Initialize(init, kRate);
    variations.PrepareForFilter(core, 2);
    variations.ResetForFilter(core, 2);
    input.Fill([](int channel, int k) { return 0.5f * std::sin(0.01f * static_cast<float>(k) + channel); });
    record.inputs = &input.Streams();
    record.outputs = &output.Streams();
    record.samplesCount = kFrames;
    record.variations = &variations;
    record.hostValue = 1;
    Param(Param::kRows, kRows);
    Param(Param::kColumns, kColumns + 2);
    Param(Param::kLevelMeters, 0.0);
  }
  void Param(int index, double value)
  {
    variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
  }
  // A new instance of path set up for the cell as the model sets up a new
  // cell value; null when it does not open.
  CustomPropertyItem* Prepare(int cell, const char* path, bool warmUp)
  {
    auto* value = new Korva::Audio::VSTHost::CVSTPluginPropertyValue();
    if (!value->OpenPlugin(path, 0))
    {
      delete value;
      return nullptr;
    }
    value->ConnectMetadata(
        const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(core.GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata()));
    value->InitAudio({kRate, kFrames, 2, 2, 0, 0, false});
    if (warmUp)
      RunSilentBlock(*value->GetPlugin()->Get());
    return new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
  }
  // Takes over the caller's reference.
  void Property(int cell, CustomPropertyItem* item)
  {
    variations.GetEnd().GetInputCustomProperties().SetValue(cell, item);
    variations.GetEnd().GetFlags(kInputCustomPropertiesGroup).GetItem(cell).SetDirty();
    item->Release();
  }
  // One block, paced: its time in microseconds.
  double Block()
  {
    const auto start = std::chrono::steady_clock::now();
    variations.ComputeVariations(kFrames, nullptr, nullptr);
    core.Process(record);
    variations.Commit(true);
    const auto end = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(start + kBlockPeriod);
    return std::chrono::duration<double, std::micro>(end - start).count();
  }

  CTrellion core;
  Korva::Testing::CTestAudioStreams input;
  Korva::Testing::CTestAudioStreams output;
  CFilterPropertiesVariations variations;
  FilterProcessRecord record;
};

// A new grid's values, one per cell; empty when a plug-in is missing.
std::vector<CustomPropertyItem*> PrepareGrid(CSwapGrid& grid, bool warmUp)
{
  std::vector<CustomPropertyItem*> items;
  for (int index = 0; index < kRows * kColumns; ++index)
  {
    CustomPropertyItem* item = grid.Prepare(CellOf(index), kPlugins[index], warmUp);
    if (item == nullptr)
    {
      for (CustomPropertyItem* made : items)
        made->Release();
      return {};
    }
    items.push_back(item);
  }
  return items;
}

void GridSwapFirstBlocks(benchmark::State& state, bool ours)
{
  for (const char* path : kPlugins)
    if (!std::filesystem::exists(path))
    {
      state.SkipWithError((std::string(path) + " is not installed (Debian's dpf-plugins and mda-lv2? see README)").c_str());
      return;
    }
  const bool warmUp = state.range(0) != 0;
  CSwapGrid grid;
  std::vector<CustomPropertyItem*> first = PrepareGrid(grid, warmUp);
  if (first.empty())
  {
    state.SkipWithError("a plug-in did not open");
    return;
  }
  auto install = [&grid](const std::vector<CustomPropertyItem*>& items) {
    for (int index = 0; index < kRows * kColumns; ++index)
    {
      items[static_cast<size_t>(index)]->AddRef();
      grid.Property(CellOf(index), items[static_cast<size_t>(index)]);
    }
  };
  auto release = [](std::vector<CustomPropertyItem*>& items) {
    for (CustomPropertyItem* item : items)
      item->Release();
    items.clear();
  };
  install(first);
  std::vector<CustomPropertyItem*> current = std::move(first);
  for (int block = 0; block < 16; ++block)
    (void)grid.Block();
  double firstTotal = 0.0;
  double steadyTotal = 0.0;
  double takingTotal = 0.0;
  double worstFirst = 0.0;
  double worstSteady = 0.0;
  int overBudget = 0;
  const double budget = std::chrono::duration<double, std::micro>(kBlockPeriod).count();
  for (auto _ : state)
  {
    std::vector<CustomPropertyItem*> next = PrepareGrid(grid, warmUp);
    if (next.empty())
    {
      release(current);
      state.SkipWithError("a plug-in did not open");
      return;
    }
    double steady = 0.0;
    for (int block = 0; block < kSteadyBlocks; ++block)
    {
      const double time = grid.Block();
      steady += time;
      worstSteady = std::max(worstSteady, time);
    }
    install(next);
    double after = 0.0;
    for (int block = 0; block < kFirstBlocks; ++block)
    {
      const double time = grid.Block();
      if (block == 0)
        takingTotal += time;
      after += time;
      worstFirst = std::max(worstFirst, time);
      overBudget += time > budget ? 1 : 0;
    }
    grid.core.ReleaseRetiredValues();
    release(current);
    current = std::move(next);
    firstTotal += after;
    steadyTotal += steady;
    state.SetIterationTime((ours ? after : steady) * 1e-6);
  }
  release(current);
  state.counters["ratio"] = steadyTotal > 0.0 ? firstTotal / steadyTotal : 0.0;
  state.counters["swap_block_ratio"] = steadyTotal > 0.0 ? takingTotal * kSteadyBlocks / steadyTotal : 0.0;
  state.counters["first_block_us"] = benchmark::Counter(takingTotal, benchmark::Counter::kAvgIterations);
  state.counters["worst_first_us"] = worstFirst;
  state.counters["worst_steady_us"] = worstSteady;
  state.counters["over_budget"] = overBudget;
}

} // namespace

BENCHMARK_CAPTURE(GridSwapFirstBlocks, Korva, true)->Arg(0)->Arg(1)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GridSwapFirstBlocks, Std, false)->Arg(0)->Arg(1)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);

KORVA_PAIRED_BENCHMARK_MAIN("the first 4 blocks of a new grid over 4 steady blocks of the grid before, in the same "
                            "iterations (aim: 1.0)")
