// The composite and per-sample machinery of the DSP library against the
// ideal doing the same work on the same buffers: the mid/side encoder
// through the per-sample I/O against a plain loop, a chain of three coders
// against the three coders called directly (the chain's own cost), and the
// hand-over of a block to a background worker against a bare copy into a
// preallocated queue.

#include "Korva/Audio/DSP/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/CFilterChain.h"
#include "Korva/Audio/DSP/CMSDecoder.h"
#include "Korva/Audio/DSP/CMSEncoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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

} // namespace

BENCHMARK(EncodeKorva)->Name("Encode/Korva");
BENCHMARK(EncodeStd)->Name("Encode/Std");
BENCHMARK(ChainKorva)->Name("ChainOfThree/Korva");
BENCHMARK(ChainStd)->Name("ChainOfThree/Std");
BENCHMARK(HandOverKorva)->Name("HandOver/Korva");
BENCHMARK(HandOverStd)->Name("HandOver/Std");

KORVA_PAIRED_BENCHMARK_MAIN("our time over the ideal doing the same work on the same 2 x 256 samples (a plain "
                            "loop, the stages called directly, memcpy); the machinery costs the ratio above 1")
