// The built-in effects at 48 kHz in blocks of 256 frames, on 2 and 8
// channels, with and without a parameter ramp in every block: the
// "s/sample/ch" counter (shown with an SI prefix, e.g. "14n") is the cost per sample and channel.
//
// Pairs for the ratio table:
// - Biquad<N>ch/Korva is the low-pass effect, Biquad<N>ch/Std a plain loop
//   doing the same arithmetic (one double-precision section per channel with
//   the same flush of tiny state values and float outputs) on the same
//   buffers; aim: within 1.3x.
// - Tail<Effect>/Korva is the effect on the silence after a loud signal,
//   Tail<Effect>/Std the same effect on the loud signal; a ratio near 1
//   shows the recursion never runs on denormals (aim: at most 1.2).

#include "Korva/Audio/DSP/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterInitRecord.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleBitCrusher.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleFrequencyShifter.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimplePan.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleStereoStrip.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "BenchmarkMain.h"

namespace {

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

constexpr int kFrames = 256;
constexpr double kRate = 48000.0;
using ParamValues = std::vector<std::pair<int, double>>;

struct EffectCase
{
  const char* name;
  std::function<IFilter*(int channels)> make;
  ParamValues start;
  ParamValues end;
  bool stereoOnly = false;
};

void Apply(IFilter& filter, CFilterProperties& properties, const ParamValues& values)
{
  properties.InitFromFilter(filter);
  for (const auto& [index, value] : values)
    properties.GetInputParamsValues().SetValue(index, value);
}

// A prepared effect with its streams and a ramp record, built outside the
// timed loop.
struct CBench
{
  CBench(const EffectCase& effect, int channels) : filter(effect.make(channels))
  {
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kFrames;
    init.variationReserve = 2;
    filter->Initialize(init, kRate);
    CFilterProperties properties;
    Apply(*filter, properties, effect.start);
    properties.SetAllDirty();
    filter->SetProperties(properties);
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(channels);
      for (int channel = 0; channel < channels; ++channel)
        streams->GetItem(channel).SetSize(kFrames);
    }
    for (int channel = 0; channel < channels; ++channel)
      for (int index = 0; index < kFrames; ++index)
        inputs.GetItem(channel).GetWriteData()[index] = uniform(engine);
    variations.PrepareForFilter(*filter, 2);
    Apply(*filter, variations.GetStart(), effect.start);
    Apply(*filter, variations.GetEnd(), effect.start);
    for (const auto& [index, value] : effect.end)
      variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    variations.GetStart().ClearAllDirty();
    variations.GetEnd().ClearAllDirty();
    for (const auto& [index, value] : effect.end)
      variations.GetEnd().GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
    (void)variations.ComputeVariations(kFrames, nullptr, nullptr);
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kFrames;
  }

  std::unique_ptr<IFilter> filter;
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  CFilterPropertiesVariations variations;
  FilterProcessRecord record;
};

void SetCounters(benchmark::State& state, int channels)
{
  state.counters["s/sample/ch"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * channels,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunEffect(benchmark::State& state, const EffectCase& effect, int channels, bool ramp)
{
  CBench bench(effect, channels);
  for (auto _ : state)
  {
    // The ramp runs there and back, so parameters stay in range.
    bench.record.variations = ramp ? &bench.variations : nullptr;
    bench.filter->Process(bench.record);
    benchmark::ClobberMemory();
  }
  SetCounters(state, channels);
}

// The silence after a loud block: every 512 blocks the effect is excited
// again, outside the timing, so the tail keeps passing through the range
// where values would be denormal.
void RunTail(benchmark::State& state, const EffectCase& effect, bool silent)
{
  const int channels = 2;
  CBench bench(effect, channels);
  CDynamicAudioStreams silence;
  silence.SetSize(channels);
  for (int channel = 0; channel < channels; ++channel)
  {
    silence.GetItem(channel).SetSize(kFrames);
    std::fill(silence.GetItem(channel).GetWriteData(), silence.GetItem(channel).GetWriteData() + kFrames, 0.0f);
  }
  FilterProcessRecord quiet = bench.record;
  quiet.inputs = &silence;
  int64_t blocks = 0;
  for (auto _ : state)
  {
    if (silent && (blocks++ % 512) == 0)
    {
      state.PauseTiming();
      for (int repeat = 0; repeat < 8; ++repeat)
        bench.filter->Process(bench.record);
      state.ResumeTiming();
    }
    bench.filter->Process(silent ? quiet : bench.record);
    benchmark::ClobberMemory();
  }
  SetCounters(state, channels);
}

const std::vector<EffectCase>& EffectCases()
{
  static const std::vector<EffectCase> cases = {
      {"LowPass", [](int n) { return new CResonantLowPassFilter({n}); }, {{0, 800.0}, {1, 12.0}}, {{0, 4000.0}}},
      {"Peak", [](int n) { return new CPeakFilter({n}); }, {{0, 1000.0}, {1, 0.2}, {2, 12.0}}, {{2, -12.0}}},
      {"MultiMode", [](int n) { return new CSimpleMultiModeFilter({n}); }, {{2, 90.0}}, {{1, 5000.0}}},
      {"Butterworth8", [](int n) { return new CButterworthLowPassFilter({n, 8}); }, {{0, 300.0}, {1, 8.0}},
       {{0, 3000.0}, {1, 7.0}}},
      {"AllPass100", [](int n) { return new CButterworthAllPassFilter({n, 100}); }, {{0, 700.0}, {1, 40.0}},
       {{0, 900.0}}},
      {"Level", [](int n) { return new CLevel(n); }, {{0, 70.0}}, {{0, 20.0}}},
      {"Comb", [](int n) { return new CCombFilter({n}); }, {{0, 300.0}, {1, 70.0}}, {{0, 900.0}}},
      {"Pan", [](int) { return new CSimplePan(); }, {{0, 40.0}}, {{0, -60.0}}, true},
      {"StereoStrip", [](int) { return new CSimpleStereoStrip(); }, {{0, 20.0}, {1, 150.0}}, {{3, 40.0}}, true},
      {"BitCrusher", [](int n) { return new CSimpleBitCrusher(n); }, {{0, 8.0}, {1, 2.0}, {2, 6.0}}, {{0, 12.0}}},
      {"WaveShaper", [](int n) { return new CSimpleWaveShaper(n); }, {{3, 4.0}}, {{3, 8.0}}},
      {"FreqShifter", [](int n) { return new CSimpleFrequencyShifter(n); }, {{1, 150.0}, {2, 50.0}},
       {{1, -150.0}}},
  };
  return cases;
}

// The same arithmetic as the biquad effect without the framework: one
// section per channel over the streams, double state, tiny values flushed.
void BiquadReference(benchmark::State& state, int channels)
{
  CBench bench(EffectCases()[0], channels);
  const auto& c = dynamic_cast<CBiquadFilter&>(*bench.filter).GetCoefficients();
  struct State
  {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  std::vector<State> states(channels);
  for (auto _ : state)
  {
    for (int channel = 0; channel < channels; ++channel)
    {
      const float* in = bench.inputs.GetItem(channel).GetReadData();
      float* out = bench.outputs.GetItem(channel).GetWriteData();
      State s = states[channel];
      for (int index = 0; index < kFrames; ++index)
      {
        const double x = in[index];
        double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2;
        y = std::fabs(y) < 0x1p-1021 ? 0.0 : y;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        // Floats with a zero exponent field are written as 0, as the effect does.
        const float sample = static_cast<float>(y);
        out[index] = std::fabs(sample) < 1.17549435e-38f ? 0.0f : sample;
      }
      states[channel] = s;
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, channels);
}

void Register()
{
  for (const EffectCase& effect : EffectCases())
    for (int channels : {2, 8})
    {
      if (effect.stereoOnly && channels != 2)
        continue;
      for (bool ramp : {false, true})
      {
        const std::string name = std::string(effect.name) + "/" + std::to_string(channels) + "ch" + (ramp ? "/ramp" : "");
        benchmark::RegisterBenchmark(name.c_str(), [&effect, channels, ramp](benchmark::State& state) {
          RunEffect(state, effect, channels, ramp);
        });
      }
    }
  for (int channels : {2, 8})
  {
    const std::string prefix = "Biquad" + std::to_string(channels) + "ch";
    benchmark::RegisterBenchmark((prefix + "/Korva").c_str(), [channels](benchmark::State& state) {
      RunEffect(state, EffectCases()[0], channels, false);
    });
    benchmark::RegisterBenchmark((prefix + "/Std").c_str(),
                                 [channels](benchmark::State& state) { BiquadReference(state, channels); });
  }
  for (const EffectCase& effect : EffectCases())
  {
    const std::string name = effect.name;
    if (name == "Level" || name == "Pan" || name == "StereoStrip")
      continue;
    benchmark::RegisterBenchmark(("Tail" + name + "/Korva").c_str(),
                                 [&effect](benchmark::State& state) { RunTail(state, effect, true); });
    benchmark::RegisterBenchmark(("Tail" + name + "/Std").c_str(),
                                 [&effect](benchmark::State& state) { RunTail(state, effect, false); });
  }
}

} // namespace

int main(int argc, char** argv)
{
  Register();
  Korva::Benchmarking::CPairReporter reporter(
      "Biquad: our effect over a plain loop of the same arithmetic (aim: within 1.3); Tail: silence after a loud "
      "signal over the loud signal (aim: at most 1.2)");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}
