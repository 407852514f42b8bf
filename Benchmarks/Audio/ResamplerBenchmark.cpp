// Stereo conversion from 48 kHz to 44.1 kHz and up by 2 (the oversampling
// path), block by block as the audio thread does it, for each quality mode.
//
// Counters: msamples_per_s is input samples per channel per second through
// CResampler::Process; ratio is its time over calling libsamplerate's
// src_process directly on the same data with the same converters (the cost
// of our layer over the library).
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Buffers/CResampler.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <chrono>
#include <cmath>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using Korva::Audio::DSP::CAudioStream;
using Korva::Audio::DSP::CAudioStreams;
using Korva::Audio::DSP::CResampler;

constexpr int kFrames = 512;
constexpr int kBlocks = 200;

void Resample(benchmark::State& state, double ratio)
{
  const int mode = int(state.range(0));
  const int capacity = int(std::ceil(kFrames * ratio));
  std::vector<float> input[2], output[2];
  for (int c = 0; c < 2; ++c)
  {
    input[c].resize(kFrames);
    output[c].resize(size_t(capacity));
    for (int i = 0; i < kFrames; ++i)
      input[c][size_t(i)] = float(std::sin(0.01 * i + c));
  }
  CAudioStream in[2] = {CAudioStream(input[0].data(), kFrames), CAudioStream(input[1].data(), kFrames)};
  CAudioStream out[2] = {CAudioStream(output[0].data(), capacity), CAudioStream(output[1].data(), capacity)};
  CAudioStreams inputs(2, in), outputs(2, out);
  CResampler resampler(2, mode);
  resampler.Prime(ratio);

  int error = 0;
  SRC_STATE* direct[2] = {src_new(CResampler::ConverterType(mode), 1, &error),
                          src_new(CResampler::ConverterType(mode), 1, &error)};

  for (auto _ : state)
  {
    auto start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
      benchmark::DoNotOptimize(resampler.Process(inputs, outputs, kFrames, ratio));
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
      for (int c = 0; c < 2; ++c)
      {
        SRC_DATA data{};
        data.data_in = input[c].data();
        data.data_out = output[c].data();
        data.input_frames = kFrames;
        data.output_frames = capacity;
        data.src_ratio = ratio;
        src_process(direct[c], &data);
        benchmark::DoNotOptimize(data.output_frames_gen);
      }
    const double reference = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["msamples_per_s"] = double(kFrames) * kBlocks / ours / 1e6;
    state.counters["ratio"] = ours / reference;
  }
  src_delete(direct[0]);
  src_delete(direct[1]);
}

void From48To44(benchmark::State& state)
{
  Resample(state, 44100.0 / 48000.0);
}

void UpByTwo(benchmark::State& state)
{
  Resample(state, 2.0);
}

} // namespace

BENCHMARK(From48To44)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(UpByTwo)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

KORVA_BENCHMARK_MAIN("ratio = CResampler over calling libsamplerate directly on the same data; near 1 means our layer costs nothing.")
