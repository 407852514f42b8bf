// A stereo cell holding a null test plug-in (unit gain, no latency) held by a
// hosted plug-in value, block by block, 64 to 4096 frames.
//
// Counters: ratio is the cell's time over calling the plug-in's processor
// directly with the same buffers (the cost of the cell: its channel views,
// caps and pass-through over the plug-in's own work).
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Products/Trellion/CCellSlot.h"

#include "Support/CTestCellPlugin.h"
#include "Support/TestAudioStreams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include "BenchmarkMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using Korva::Testing::CTestAudioStreams;
using Korva::Testing::CTestCellValue;

constexpr int kBlocks = 2000;

void NullCell(benchmark::State& state)
{
  const int frames = int(state.range(0));
  CTestAudioStreams inputs(2, frames), outputs(2, frames);
  inputs.Fill([](int channel, int k) { return float(std::sin(0.01 * k + channel)); });
  Korva::Audio::DSP::CustomPropertyItem* item = CTestCellValue::MakeItem({});
  PluginsFilters::CCellSlot slot;
  PluginsFilters::CCellSlot::CustomPropertyItem* previous = nullptr;
  (void)slot.Assign(item, previous);
  item->Release();
  slot.SetProcessingChannels(2);
  Korva::Audio::Plugin::IAudioProcessor& processor = *slot.GetProcessor();
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = frames;

  for (auto _ : state)
  {
    auto start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
      slot.Process(record, nullptr);
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
      processor.Process(record);
    const double reference = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(outputs.Get(0, 0));
    state.counters["ratio"] = ours / reference;
  }
  slot.Reset()->Release();
}

} // namespace

BENCHMARK(NullCell)->RangeMultiplier(4)->Range(64, 4096)->Iterations(5)->Unit(benchmark::kMillisecond);

KORVA_BENCHMARK_MAIN("ratio = a cell holding a null plug-in over calling the plug-in's processor directly; near 1 means the cell costs nothing.")
