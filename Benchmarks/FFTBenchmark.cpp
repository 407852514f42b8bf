// Our real FFTs against FFTW's estimate-mode plans of the same size, in the
// same run: the double transform against fftw_plan_dft_r2c_1d, the float
// transforms against fftwf_plan_dft_r2c_1d, and the split-complex round trip
// of the convolvers against an r2c plus c2r pair.
//
// Counters: ours_ns and fftw_ns are the time of one transform (or round
// trip) in the fastest of alternating batches; ratio is ours_ns / fftw_ns (aim: 1.5 or
// below).
#include "Korva/Audio/DSP/AudioFFT.h"
#include "Korva/Audio/DSP/RealFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class T>
std::vector<T> Noise(int n)
{
  // Seeding with the size gives a transform length the same samples in every run and in each
  // benchmark of the same sample type.
  std::mt19937 generator(static_cast<unsigned>(n));
  std::uniform_real_distribution<T> value(-1, 1);
  std::vector<T> x(static_cast<size_t>(n));
  for (T& sample : x)
    sample = value(generator);
  return x;
}

// The fastest batch of each of two calls, in ns per call. Batches of the two
// alternate, so that a busy machine slows both alike; the fastest batch is
// the one least disturbed.
struct Times
{
  double ours;
  double reference;
};

Times BestNs(const std::function<void()>& ours, const std::function<void()>& reference, int n)
{
  // A batch covers about 2^20 samples whatever the size: 4096 calls at n = 256, 128 calls at n =
  // 8192. The floor of 8 takes effect only above n = 131072.
  const int repeats = std::max(8, (1 << 20) / n);
  // The time of a batch divided by its calls. The cost of calling through std::function is
  // included, equally for both sides.
  const auto time = [repeats](const std::function<void()>& call) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
      call();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / repeats;
  };
  // Larger than any real time, so the first batch always replaces it.
  Times best{1e300, 1e300};
  for (int batch = 0; batch < 15; ++batch)
  {
    best.ours = std::min(best.ours, time(ours));
    best.reference = std::min(best.reference, time(reference));
  }
  return best;
}

void Report(benchmark::State& state, Times times)
{
  const double ours = times.ours, reference = times.reference;
  state.counters["ours_ns"] = ours;
  state.counters["fftw_ns"] = reference;
  state.counters["ratio"] = ours / reference;
}

void RealFFTDouble(benchmark::State& state)
{
  const int n = int(state.range(0));
  const std::vector<double> input = Noise<double>(n);
  std::vector<double> a = input;
  // Both work arrays are sized from n: for 256 that is 16 + 2 = 18 indices and 129 table entries.
  std::vector<int> workIndex(static_cast<size_t>(std::sqrt(n)) + 2, 0);
  std::vector<double> table(static_cast<size_t>(n / 2 + 1));
  // An untimed call on the same work arrays, so whatever the first call has to set up in them
  // stays out of the measure.
  Korva::Audio::DSP::RealFFT(n, 1, a.data(), workIndex.data(), table.data());

  double* in = fftw_alloc_real(size_t(n));
  fftw_complex* out = fftw_alloc_complex(size_t(n / 2 + 1));
  std::copy(input.begin(), input.end(), in);
  // Planning with FFTW_ESTIMATE leaves the arrays untouched, so in can be filled before the plan
  // is made.
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);

  for (auto _ : state)
  {
    // The measure is taken inside this one iteration. The time the benchmark library prints covers
    // all batches of both sides; the counters hold the result.
    Report(state, BestNs([&] {
      // The transform overwrites a, so each call needs the input restored, or it would transform
      // the previous result. The FFTW side makes the same copy to carry the same cost.
      std::copy(input.begin(), input.end(), a.begin());
      Korva::Audio::DSP::RealFFT(n, 1, a.data(), workIndex.data(), table.data());
      benchmark::DoNotOptimize(a.data());
    }, [&] {
      std::copy(input.begin(), input.end(), in);
      fftw_execute(plan);
      benchmark::DoNotOptimize(out);
    }, n));
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}

void RealFFTSingle(benchmark::State& state)
{
  const int n = int(state.range(0));
  const std::vector<float> input = Noise<float>(n);
  std::vector<float> a = input;

  float* in = fftwf_alloc_real(size_t(n));
  // The spectrum of n real samples is symmetric, so n / 2 + 1 complex bins hold all of it: 129 for
  // n = 256.
  fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
  std::copy(input.begin(), input.end(), in);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);

  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      std::copy(input.begin(), input.end(), a.begin());
      Korva::Audio::DSP::RealFFTFloat(n, 1, a.data());
      benchmark::DoNotOptimize(a.data());
    }, [&] {
      std::copy(input.begin(), input.end(), in);
      fftwf_execute(plan);
      benchmark::DoNotOptimize(out);
    }, n));
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}

void SplitForward(benchmark::State& state)
{
  const int n = int(state.range(0));
  const std::vector<float> input = Noise<float>(n);
  audiofft::AudioFFT fft;
  fft.init(size_t(n));
  std::vector<float> re(size_t(n / 2 + 1)), im(size_t(n / 2 + 1));

  float* in = fftwf_alloc_real(size_t(n));
  fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
  std::copy(input.begin(), input.end(), in);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);

  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      // The input is only read here and the result goes to re and im, so neither side copies its
      // input inside the timed call.
      fft.fft(input.data(), re.data(), im.data());
      benchmark::DoNotOptimize(re.data());
    }, [&] {
      fftwf_execute(plan);
      benchmark::DoNotOptimize(out);
    }, n));
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}

void SplitRoundTrip(benchmark::State& state)
{
  const int n = int(state.range(0));
  const std::vector<float> input = Noise<float>(n);
  audiofft::AudioFFT fft;
  fft.init(size_t(n));
  std::vector<float> re(static_cast<size_t>(n / 2 + 1)), im(re.size()), back(static_cast<size_t>(n));

  float* in = fftwf_alloc_real(size_t(n));
  float* back2 = fftwf_alloc_real(size_t(n));
  fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
  std::copy(input.begin(), input.end(), in);
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  // A c2r plan may destroy its input, here out. That is harmless only because the forward plan
  // rewrites out before every inverse.
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, out, back2, FFTW_ESTIMATE);

  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      fft.fft(input.data(), re.data(), im.data());
      fft.ifft(back.data(), re.data(), im.data());
      benchmark::DoNotOptimize(back.data());
    }, [&] {
      fftwf_execute(forward);
      // FFTW does not scale the inverse, so back2 holds n times the input; the values are never
      // compared, only the time.
      fftwf_execute(inverse);
      benchmark::DoNotOptimize(back2);
    }, n));
  }
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(in);
  fftwf_free(back2);
  fftwf_free(out);
}

} // namespace

// Six sizes, doubling from 256 to 8192. A single iteration is enough because BestNs repeats the
// work itself: 15 batches of 128 calls per side at 8192.
BENCHMARK(RealFFTDouble)->RangeMultiplier(2)->Range(256, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RealFFTSingle)->RangeMultiplier(2)->Range(256, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitForward)->RangeMultiplier(2)->Range(256, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitRoundTrip)->RangeMultiplier(2)->Range(256, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
