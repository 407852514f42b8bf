// Zero-latency convolution of one channel in host blocks of 256 samples at
// 48 kHz, for impulse responses from 1024 samples to 2^19 (about 11 s).
//
// Counters: rtf is the real-time factor (seconds of audio convolved per
// second of processing; above 1 keeps up), us_per_block the time of one host
// block, and fft_floor_ratio our time over the time FFTW's estimate-mode
// plans need for just the transforms the convolver makes (r2c + c2r pairs of
// the same sizes): what the partitioning, the spectrum products and the
// buffer traffic add on top of the transforms.
#include "Korva/Audio/DSP/Convolution/CNonUniformConvolver.h"
#include "Korva/Audio/DSP/Convolution/FFTConvolver.h"
#include "Korva/Audio/DSP/Filters/Files/ConvolverImpulse.h"
#include "Korva/Audio/DSP/Convolution/TwoStageFFTConvolver.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHostBlock = 256;
constexpr size_t kTailBlock = 4096;
constexpr double kSampleRate = 48000;
constexpr size_t kBlocks = 400; // about 2.1 s of audio

std::vector<float> Noise(size_t n, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float& sample : x)
    sample = value(generator) * std::exp(-3.0f * float(&sample - x.data()) / float(n));
  return x;
}

// Seconds FFTW needs for `pairs` forward+inverse transforms of size n.
double FFTWPairSeconds(size_t n, double pairs)
{
  float* in = fftwf_alloc_real(n);
  fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
  for (size_t i = 0; i < n; ++i)
    in[i] = float(i % 7) - 3.0f;
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(int(n), in, spectrum, FFTW_ESTIMATE);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(int(n), spectrum, in, FFTW_ESTIMATE);
  const int repeats = 2000;
  const auto start = Clock::now();
  for (int i = 0; i < repeats; ++i)
  {
    fftwf_execute(forward);
    fftwf_execute(inverse);
  }
  const double perPair = std::chrono::duration<double>(Clock::now() - start).count() / repeats;
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(in);
  fftwf_free(spectrum);
  return perPair * pairs;
}

template <class Convolver>
double SecondsPerRun(Convolver& convolver, std::vector<float>& audio)
{
  const auto start = Clock::now();
  for (size_t b = 0; b < kBlocks; ++b)
  {
    if constexpr (std::is_same_v<Convolver, Korva::Audio::DSP::CNonUniformConvolver>)
      convolver.Process(audio.data() + b * kHostBlock, audio.data() + b * kHostBlock, kHostBlock);
    else
      convolver.process(audio.data() + b * kHostBlock, audio.data() + b * kHostBlock, kHostBlock);
  }
  benchmark::DoNotOptimize(audio.data());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& state, double seconds, double floor)
{
  const double audioSeconds = double(kBlocks * kHostBlock) / kSampleRate;
  state.counters["rtf"] = audioSeconds / seconds;
  state.counters["us_per_block"] = seconds / double(kBlocks) * 1e6;
  state.counters["fft_floor_ratio"] = seconds / floor;
}

void TwoStage(benchmark::State& state)
{
  const size_t irLen = size_t(state.range(0));
  const std::vector<float> ir = Noise(irLen, 1);
  std::vector<float> audio = Noise(kBlocks * kHostBlock, 2);
  fftconvolver::TwoStageFFTConvolver convolver;
  convolver.init(kHostBlock, kTailBlock, ir.data(), ir.size());
  // Per host block: the head's pair of 2H, the first tail's pair of 2H once
  // the response passes T, and 1/16 of the tail's pair of 2T past 2T.
  const double headPairs = double(kBlocks) * (irLen > kTailBlock ? 2 : 1);
  const double tailPairs = irLen > 2 * kTailBlock ? double(kBlocks) * kHostBlock / kTailBlock : 0;
  const double floor = FFTWPairSeconds(2 * kHostBlock, headPairs) + FFTWPairSeconds(2 * kTailBlock, tailPairs);
  for (auto _ : state)
    Report(state, SecondsPerRun(convolver, audio), floor);
}

// The convolver effect's partition for this host block, every stage run in
// the call (none on another thread): per host block the head's pair of 2H,
// and each stage's pair of 2B once per B samples.
void NonUniform(benchmark::State& state)
{
  using namespace Korva::Audio::DSP;
  const size_t irLen = size_t(state.range(0));
  const std::vector<float> ir = Noise(irLen, 1);
  std::vector<float> audio = Noise(kBlocks * kHostBlock, 2);
  const std::vector<SConvolverStage> stages = Filters::ChooseConvolverStages(int(kHostBlock), int64_t(irLen));
  CNonUniformConvolver convolver;
  convolver.Init(kHostBlock, stages, ir.data(), ir.size());
  double floor = FFTWPairSeconds(2 * kHostBlock, double(kBlocks));
  for (size_t k = 0; k < convolver.GetStageCount(); ++k)
  {
    const size_t block = convolver.GetStage(k).block;
    floor += FFTWPairSeconds(2 * block, double(kBlocks * kHostBlock) / double(block));
  }
  for (auto _ : state)
    Report(state, SecondsPerRun(convolver, audio), floor);
}

void Uniform(benchmark::State& state)
{
  const size_t irLen = size_t(state.range(0));
  const std::vector<float> ir = Noise(irLen, 1);
  std::vector<float> audio = Noise(kBlocks * kHostBlock, 2);
  fftconvolver::FFTConvolver convolver;
  convolver.init(kHostBlock, ir.data(), ir.size());
  const double floor = FFTWPairSeconds(2 * kHostBlock, double(kBlocks));
  for (auto _ : state)
    Report(state, SecondsPerRun(convolver, audio), floor);
}

} // namespace

BENCHMARK(TwoStage)->RangeMultiplier(4)->Range(1024, 1 << 19)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NonUniform)->RangeMultiplier(4)->Range(1024, 1 << 19)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Uniform)->RangeMultiplier(4)->Range(1024, 1 << 17)->Iterations(3)->Unit(benchmark::kMillisecond);

KORVA_BENCHMARK_MAIN("fft_floor_ratio = our block time over the time of FFTW doing only the transforms; rtf above 1 keeps up with real time.")
