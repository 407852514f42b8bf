// A stereo null plug-in run oversampled through the wrapper, block by block,
// at 2x and 4x in the medium quality mode.
//
// Counters: msamples_per_s is host-rate samples per channel per second
// through the wrapper; ratio is its time over the two resamplers alone
// converting the same block up and back down (the cost of the wrapper's
// buffering, MIDI and plug-in call over the conversion it cannot avoid).
#include "Korva/Audio/DSP/Buffers/CResampler.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/PluginHost/Values/CAudioPluginWrapper.h"

#include "Support/CTestCellPlugin.h"
#include "Support/TestAudioStreams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include "BenchmarkMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using Korva::Audio::DSP::CResampler;
using Korva::Audio::PluginHost::CAudioPluginWrapper;
using Korva::Testing::CTestAudioStreams;

constexpr int kBlocks = 20;

void Wrapped(benchmark::State& state, double ratio)
{
  const int frames = int(state.range(0));
  const int high = int(std::ceil(frames * ratio)) + 16;
  CTestAudioStreams inputs(2, frames), outputs(2, frames), upStreams(2, high), downStreams(2, frames + 16);
  inputs.Fill([](int channel, int k) { return float(std::sin(0.01 * k + channel)); });

  CAudioPluginWrapper wrapper(
      new Korva::Testing::CTestCellPlugin({}, std::make_shared<Korva::Testing::STestPluginLog>()), 1, ratio);
  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = frames;
  wrapper.GetAudioProcessor().Initialize(settings, 48000.0);
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = frames;

  CResampler up(2, 1), down(2, 1);
  up.Prime(ratio);
  down.Prime(1.0 / ratio);

  for (auto _ : state)
  {
    auto start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
      wrapper.GetAudioProcessor().Process(record);
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
    {
      const int made = up.Process(inputs.Streams(), upStreams.Streams(), frames, ratio);
      benchmark::DoNotOptimize(down.Process(upStreams.Streams(), downStreams.Streams(), made, 1.0 / ratio));
    }
    const double reference = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["msamples_per_s"] = double(frames) * kBlocks / ours / 1e6;
    state.counters["ratio"] = ours / reference;
  }
}

void Twice(benchmark::State& state)
{
  Wrapped(state, 2.0);
}

void FourTimes(benchmark::State& state)
{
  Wrapped(state, 4.0);
}

} // namespace

BENCHMARK(Twice)->RangeMultiplier(4)->Range(64, 4096)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FourTimes)->RangeMultiplier(4)->Range(64, 4096)->Iterations(3)->Unit(benchmark::kMillisecond);

KORVA_BENCHMARK_MAIN("ratio = the oversampling wrapper around a null plug-in over its two resamplers alone; near 1 means the wrapper adds little.")
