// The stream functions on contiguous blocks against the ideal doing the same
// work on the same buffers: memcpy for a copy, a plain loop for an add and a
// crossfade. The table counts samples per second; the ratios follow it.

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "RatioReporter.h"

namespace {

using namespace Korva::Audio::DSP;

// Two channels of source and destination samples, the streams over them.
struct CBuffers
{
  // Members are initialised in the order they are declared, whatever the order of this list: first
  // the sample vectors, then the streams that take their data pointers, then the CAudioStreams
  // that take the streams' addresses.
  explicit CBuffers(int samples)
      : a(samples), b(samples), out(samples), streamA(a.data(), samples), streamB(b.data(), samples),
        streamOut(out.data(), samples), vectorA(1, &streamA), vectorB(1, &streamB), vectorOut(1, &streamOut)
  {
    for (int index = 0; index < samples; ++index)
    {
      // Index 0 gives a = 0 and b = 1, so the two sources differ from the first sample on and a
      // crossfade has a real distance to cover.
      a[index] = std::sin(index * 0.01f);
      b[index] = std::cos(index * 0.013f);
      out[index] = 0.25f;
    }
  }
  // These must stay above the streams: a stream declared first would call data() on a vector that
  // is not constructed yet.
  std::vector<float> a, b, out;
  CAudioStream streamA, streamB, streamOut;
  CAudioStreams vectorA, vectorB, vectorOut;
};

void CopyKorva(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    CopyStream(buffers.streamA, buffers.streamOut, static_cast<int>(state.range(0)));
    // Makes the compiler treat the written samples as read by someone, so it cannot drop the work
    // or merge it across iterations.
    benchmark::ClobberMemory();
  }
  // The rate is per sample, not per call: 1000 iterations of a 256-sample block count as 256000
  // items, which makes the block sizes comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CopyMemcpy(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    // The size is in bytes, so a block of 64 samples copies 256 bytes.
    std::memcpy(buffers.out.data(), buffers.a.data(), sizeof(float) * state.range(0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void AddKorva(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    AddStream(buffers.streamA, buffers.streamOut, static_cast<int>(state.range(0)));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void AddLoop(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  const int samples = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    float* out = buffers.out.data();
    const float* a = buffers.a.data();
    // out is not refilled between iterations, so each pass adds a onto the sums left by the one
    // before.
    for (int index = 0; index < samples; ++index)
      out[index] += a[index];
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each run fades across a quarter of the block and holds the end gain, the
// shape of a bypass crossfade that lands inside the block.
void CrossFadeKorva(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  const int samples = static_cast<int>(state.range(0));
  // The gain covers 0 to 1 in samples / 4 steps: for 64 samples the step is 0.0625 and the end is
  // reached after 16 samples.
  const float step = 4.0f / samples;
  for (auto _ : state)
  {
    float gain = 0.0f;
    CrossFadeStreams(buffers.vectorA, buffers.vectorB, buffers.vectorOut, samples, gain, -1, step);
    benchmark::DoNotOptimize(gain);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CrossFadeLoop(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  const int samples = static_cast<int>(state.range(0));
  const float step = 4.0f / samples;
  for (auto _ : state)
  {
    // Starts over for each block; a gain carried over would stay at 1 and leave only the held part
    // to measure.
    float gain = 0.0f;
    float* out = buffers.out.data();
    const float* a = buffers.a.data();
    const float* b = buffers.b.data();
    for (int index = 0; index < samples; ++index)
    {
      // Gain 0 gives a and gain 1 gives b: with a = 0.2, b = 0.6 and gain 0.25 the result is 0.3.
      const float value = a[index] + (b[index] - a[index]) * gain;
      // The limit is the smallest normal float, so a denormal result is written as zero.
      out[index] = std::fabs(value) < 1.1754944e-38f ? 0.0f : value;
      // The gain moves after its sample is written, so index 0 is pure a. In a 64-sample block
      // index 16 is the first at full gain, and the clamp holds it there.
      gain = std::min(1.0f, std::max(0.0f, gain + step));
    }
    benchmark::DoNotOptimize(gain);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both sides of a case share the name before the slash and the same block sizes, so each Korva row
// has a Std row to be divided by.
BENCHMARK(CopyKorva)->Name("Copy/Korva")->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(CopyMemcpy)->Name("Copy/Std")->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(AddKorva)->Name("Add/Korva")->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(AddLoop)->Name("Add/Std")->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(CrossFadeKorva)->Name("CrossFade/Korva")->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(CrossFadeLoop)->Name("CrossFade/Std")->Arg(64)->Arg(256)->Arg(4096);

} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std, our stream functions over memcpy (copies) or a plain loop doing the same arithmetic (adds, "
      "crossfades) on the same buffers; 1.5 or below against memcpy is the aim for copies.");
}
