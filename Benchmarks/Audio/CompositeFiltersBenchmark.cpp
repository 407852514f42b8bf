// The composite and per-sample machinery of the DSP library against the
// ideal doing the same work on the same buffers: the mid/side encoder
// through the per-sample I/O against a plain loop, a chain of three coders
// against the three coders called directly (the chain's own cost), and the
// hand-over of a block to a background worker against a bare copy into a
// preallocated queue.
//
// EQ9Bands<N>ch pairs the equaliser with nine active bands (a low cut and a
// high cut of 12 dB/oct, two shelves, five peaks) on N channels against the
// ideal cascade: the same sections, designed by the same stages, run per
// sample one after the other in one pass over the block, the channels side by
// side, in double with the state flushed once per block under the denormals
// guard, floats in and out (aim: within 1.3x).

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Composites/CFilterChain.h"
#include "Korva/Audio/DSP/Streams/CMSDecoder.h"
#include "Korva/Audio/DSP/Streams/CMSEncoder.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"
#include "Korva/Audio/DSP/Filters/EQ/CSimpleEQ.h"
#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "BenchmarkMain.h"

namespace {

using namespace Korva::Audio::DSP;

constexpr int kSamples = 256;

struct CStereoBlock
{
  CStereoBlock()
  {
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(2);
      for (int channel = 0; channel < 2; ++channel)
      {
        streams->GetItem(channel).SetSize(kSamples);
        float* data = streams->GetItem(channel).GetWriteData();
        for (int index = 0; index < kSamples; ++index)
          data[index] = std::sin(index * 0.01f + channel);
      }
    }
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kSamples;
  }

  float* In(int channel) { return inputs.GetItem(channel).GetWriteData(); }
  float* Out(int channel) { return outputs.GetItem(channel).GetWriteData(); }

  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  FilterProcessRecord record;
};

void Encode(const float* left, const float* right, float* mid, float* side)
{
  for (int index = 0; index < kSamples; ++index)
  {
    const float l = left[index];
    const float r = right[index];
    mid[index] = (l + r) * 0.5f;
    side[index] = (r - l) * 0.5f;
  }
}

void EncodeKorva(benchmark::State& state)
{
  CStereoBlock block;
  Filters::CMSEncoder encoder;
  for (auto _ : state)
  {
    encoder.Process(block.record);
    benchmark::ClobberMemory();
  }
}

void EncodeStd(benchmark::State& state)
{
  CStereoBlock block;
  for (auto _ : state)
  {
    Encode(block.In(0), block.In(1), block.Out(0), block.Out(1));
    benchmark::ClobberMemory();
  }
}

void ChainKorva(benchmark::State& state)
{
  CStereoBlock block;
  CFilterChain chain(3);
  chain.AddFilter(new Filters::CMSEncoder(), true);
  chain.AddFilter(new Filters::CMSDecoder(), true);
  chain.AddFilter(new Filters::CMSEncoder(), true);
  FilterInitRecord init;
  init.maxBlockSize = kSamples;
  chain.Initialize(init, 48000.0);
  for (auto _ : state)
  {
    chain.Process(block.record);
    benchmark::ClobberMemory();
  }
}

// The same three coders called one after the other, without the chain.
void ChainStd(benchmark::State& state)
{
  CStereoBlock block;
  Filters::CMSEncoder first;
  Filters::CMSDecoder second;
  Filters::CMSEncoder third;
  FilterProcessRecord inPlace = block.record;
  inPlace.inputs = &block.outputs;
  for (auto _ : state)
  {
    first.Process(block.record);
    second.Process(inPlace);
    third.Process(inPlace);
    benchmark::ClobberMemory();
  }
}

void HandOverKorva(benchmark::State& state)
{
  CStereoBlock block;
  CBackgroundProcessBuffer buffer;
  buffer.Prepare(2, kSamples, 8);
  for (auto _ : state)
  {
    (void)buffer.PushBlock(block.record);
    state.PauseTiming();
    buffer.PullBlock(kSamples);
    state.ResumeTiming();
  }
}

void HandOverStd(benchmark::State& state)
{
  CStereoBlock block;
  std::vector<float> queue(2 * kSamples * 8);
  for (auto _ : state)
  {
    std::memcpy(queue.data(), block.In(0), sizeof(float) * kSamples);
    std::memcpy(queue.data() + kSamples * 8, block.In(1), sizeof(float) * kSamples);
    benchmark::ClobberMemory();
    state.PauseTiming();
    state.ResumeTiming();
  }
}

// The nine bands: frequency, then slope or bandwidth and gain, in the order
// of the equaliser's parameters (low cut, low shelf, five peaks, high shelf,
// high cut), then the output gain.
constexpr int kPeaks = 5;
const std::vector<std::pair<int, double>>& EQSettings()
{
  static const std::vector<std::pair<int, double>> settings = {
      {0, 40.0},   {1, 2.0},  {2, 120.0}, {3, 4.0},  {4, 200.0}, {5, 1.0},  {6, -6.0},   {7, 500.0},
      {8, 0.5},    {9, 5.0},  {10, 1200.0}, {11, 2.0}, {12, -3.0}, {13, 3000.0}, {14, 0.3}, {15, 8.0},
      {16, 6000.0}, {17, 1.5}, {18, -4.0}, {19, 8000.0}, {20, -2.0}, {21, 15000.0}, {22, 2.0}};
  return settings;
}

void SetValues(IFilter& filter, const std::vector<std::pair<int, double>>& values)
{
  CFilterProperties properties;
  properties.InitFromFilter(filter);
  properties.ClearAllDirty();
  for (const auto& [index, value] : values)
  {
    properties.GetInputParamsValues().SetValue(index, value);
    properties.GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
  }
  filter.SetProperties(properties);
}

void Prepare(IFilter& filter, int channels)
{
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = kSamples;
  init.inputsCount = channels;
  init.outputsCount = channels;
  filter.Initialize(init, 48000.0);
}

struct CNoiseBlock
{
  explicit CNoiseBlock(int channels)
  {
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(channels);
      for (int channel = 0; channel < channels; ++channel)
        streams->GetItem(channel).SetSize(kSamples);
    }
    for (int channel = 0; channel < channels; ++channel)
      for (int index = 0; index < kSamples; ++index)
        inputs.GetItem(channel).GetWriteData()[index] = noise(engine);
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kSamples;
  }

  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  FilterProcessRecord record;
};

void EQKorva(benchmark::State& state, int channels)
{
  Filters::CSimpleEQ::Create create;
  create.channelsCount = channels;
  create.bandsCount = kPeaks;
  create.convolver = false;
  create.analysis = false;
  Filters::CSimpleEQ eq(create);
  Prepare(eq, channels);
  SetValues(eq, EQSettings());
  CNoiseBlock block(channels);
  for (auto _ : state)
  {
    eq.Process(block.record);
    benchmark::ClobberMemory();
  }
}

// One section of the ideal cascade: its coefficients and the gain after it.
struct CIdealSection
{
  Algorithm::BiquadCoefficients<double> c;
  double gain = 1.0;
};

// The sections the equaliser's own stages design for the same settings.
std::vector<CIdealSection> DesignEQSections()
{
  const std::vector<std::pair<int, double>>& settings = EQSettings();
  const auto valuesFrom = [&](int first, int count) {
    std::vector<std::pair<int, double>> values;
    for (int index = 0; index < count; ++index)
      values.emplace_back(index, settings[static_cast<size_t>(first + index)].second);
    return values;
  };
  std::vector<CIdealSection> sections;
  const auto addCascade = [&](Filters::CButterworthFilter&& filter, int first) {
    Prepare(filter, 1);
    SetValues(filter, valuesFrom(first, 2));
    for (const auto& c : filter.GetCascade().GetSections())
      sections.push_back({c, 1.0});
  };
  const auto addBiquad = [&](Filters::CBiquadFilter&& filter, int first, int count) {
    Prepare(filter, 1);
    SetValues(filter, valuesFrom(first, count));
    sections.push_back({filter.GetCoefficients(), filter.GetOutputGain()});
  };
  addCascade(Filters::CButterworthHighPassFilter({1, 20}), 0);
  addBiquad(Filters::CLowShelfFilter({1}), 2, 2);
  for (int peak = 0; peak < kPeaks; ++peak)
    addBiquad(Filters::CPeakFilter({1}), 4 + 3 * peak, 3);
  addBiquad(Filters::CHighShelfFilter({1}), 19, 2);
  addCascade(Filters::CButterworthLowPassFilter({1, 20}), 21);
  return sections;
}

// The block through the sections, sample after sample, the channels side
// by side in the innermost loop; the counts fixed, so that the compiler may
// keep the history in registers and run the channels in one vector.
template <int TSections, int TChannels>
void RunIdealCascade(const CIdealSection* sections, Algorithm::BiquadSectionState<double> (*states)[TChannels],
                     const float* const* in, float* const* out)
{
  double c[TSections][5];
  double x1[TSections][TChannels], x2[TSections][TChannels], y1[TSections][TChannels], y2[TSections][TChannels];
  for (int k = 0; k < TSections; ++k)
  {
    const auto& section = sections[k].c;
    const double values[5] = {section.b0, section.b1, section.b2, section.a1, section.a2};
    std::copy(values, values + 5, c[k]);
    for (int channel = 0; channel < TChannels; ++channel)
    {
      x1[k][channel] = states[k][channel].x1;
      x2[k][channel] = states[k][channel].x2;
      y1[k][channel] = states[k][channel].y1;
      y2[k][channel] = states[k][channel].y2;
    }
  }
  for (int index = 0; index < kSamples; ++index)
  {
    double x[TChannels];
    for (int channel = 0; channel < TChannels; ++channel)
      x[channel] = in[channel][index];
    for (int k = 0; k < TSections; ++k)
      for (int channel = 0; channel < TChannels; ++channel)
      {
        // The history's part first: only the last product waits for x.
        const double past =
            c[k][1] * x1[k][channel] + c[k][2] * x2[k][channel] + c[k][3] * y1[k][channel] + c[k][4] * y2[k][channel];
        const double y = past + c[k][0] * x[channel];
        x2[k][channel] = x1[k][channel];
        x1[k][channel] = x[channel];
        y2[k][channel] = y1[k][channel];
        y1[k][channel] = y;
        x[channel] = y;
      }
    for (int channel = 0; channel < TChannels; ++channel)
    {
      const float sample = static_cast<float>(x[channel]);
      out[channel][index] = std::fabs(sample) < 1.17549435e-38f ? 0.0f : sample;
    }
  }
  // The state flush once per block, inside which the denormals guard
  // serves.
  const auto flush = [](double value) { return std::fabs(value) < 0x1p-1021 ? 0.0 : value; };
  for (int k = 0; k < TSections; ++k)
    for (int channel = 0; channel < TChannels; ++channel)
      states[k][channel] = {flush(x1[k][channel]), flush(x2[k][channel]), flush(y1[k][channel]),
                            flush(y2[k][channel])};
}

template <int TChannels>
void EQStd(benchmark::State& state)
{
  const std::vector<CIdealSection> sections = DesignEQSections();
  constexpr int kSections = 9;
  if (sections.size() != kSections)
  {
    state.SkipWithError("the bands design another number of sections");
    return;
  }
  Algorithm::BiquadSectionState<double> states[kSections][TChannels] = {};
  CNoiseBlock block(TChannels);
  const float* in[TChannels];
  float* out[TChannels];
  for (int channel = 0; channel < TChannels; ++channel)
  {
    in[channel] = block.inputs.GetItem(channel).GetReadData();
    out[channel] = block.outputs.GetItem(channel).GetWriteData();
  }
  for (auto _ : state)
  {
    const Filters::CDenormalsGuard denormals;
    RunIdealCascade<kSections, TChannels>(sections.data(), states, in, out);
    benchmark::ClobberMemory();
  }
}

} // namespace

BENCHMARK(EncodeKorva)->Name("Encode/Korva");
BENCHMARK(EncodeStd)->Name("Encode/Std");
BENCHMARK(ChainKorva)->Name("ChainOfThree/Korva");
BENCHMARK(ChainStd)->Name("ChainOfThree/Std");
BENCHMARK(HandOverKorva)->Name("HandOver/Korva");
BENCHMARK(HandOverStd)->Name("HandOver/Std");
BENCHMARK_CAPTURE(EQKorva, 2ch, 2)->Name("EQ9Bands2ch/Korva");
BENCHMARK(EQStd<2>)->Name("EQ9Bands2ch/Std");
BENCHMARK_CAPTURE(EQKorva, 8ch, 8)->Name("EQ9Bands8ch/Korva");
BENCHMARK(EQStd<8>)->Name("EQ9Bands8ch/Std");

KORVA_PAIRED_BENCHMARK_MAIN("our time over the ideal doing the same work on the same blocks of 256 samples (a "
                            "plain loop, the stages called directly, memcpy, the fused cascade); the machinery costs the "
                            "ratio above 1")
