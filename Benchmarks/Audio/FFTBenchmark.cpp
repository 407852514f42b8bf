// Our real FFTs against FFTW's estimate-mode plans of the same size, in the
// same run: the double transform against fftw_plan_dft_r2c_1d, the float
// transforms against fftwf_plan_dft_r2c_1d, the split-complex transform of
// the convolvers (float throughout) against the float plans in estimate and
// in measure mode, and its round trip against an r2c plus c2r pair.
//
// Both sides read and write buffers from FFTW's allocator, so that they meet
// the same alignment.
//
// Counters: ours_ns and fftw_ns are the time of one transform (or round
// trip) in the fastest of alternating batches; ratio is ours_ns / fftw_ns.
// The split-complex transform of the convolvers aims at 1.0 or below against
// estimate-mode plans from 16 points up; the "Measured" cases show the gap to
// FFTW's measured plans.
#include "Korva/Audio/DSP/Convolution/AudioFFT.h"
#include "Korva/Audio/DSP/Convolution/RealFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class T>
std::vector<T> Noise(int n)
{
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
  const int repeats = std::max(8, (1 << 20) / n);
  const auto time = [repeats](const std::function<void()>& call) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
      call();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / repeats;
  };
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

// Floats from FFTW's allocator, aligned as FFTW aligns its own buffers.
class CAlignedFloats
{
public:
  explicit CAlignedFloats(size_t count) : m_data(fftwf_alloc_real(count)) { std::fill(m_data, m_data + count, 0.0f); }
  explicit CAlignedFloats(const std::vector<float>& values) : CAlignedFloats(values.size())
  {
    std::copy(values.begin(), values.end(), m_data);
  }
  CAlignedFloats(const CAlignedFloats&) = delete;
  CAlignedFloats& operator=(const CAlignedFloats&) = delete;
  ~CAlignedFloats() { fftwf_free(m_data); }

  float* data() { return m_data; }

private:
  float* m_data;
};

// FFTW's double-precision estimate-mode r2c plan of one size over the given
// input.
class CFFTWDouble
{
public:
  template <class T>
  CFFTWDouble(int n, const std::vector<T>& input)
      : m_in(fftw_alloc_real(size_t(n))), m_spectrum(fftw_alloc_complex(size_t(n / 2 + 1)))
  {
    std::copy(input.begin(), input.end(), m_in);
    m_forward = fftw_plan_dft_r2c_1d(n, m_in, m_spectrum, FFTW_ESTIMATE);
  }
  CFFTWDouble(const CFFTWDouble&) = delete;
  CFFTWDouble& operator=(const CFFTWDouble&) = delete;
  ~CFFTWDouble()
  {
    fftw_destroy_plan(m_forward);
    fftw_free(m_in);
    fftw_free(m_spectrum);
  }

  double* Input() { return m_in; }
  void Forward()
  {
    fftw_execute(m_forward);
    benchmark::DoNotOptimize(m_spectrum);
  }

private:
  double* m_in;
  fftw_complex* m_spectrum;
  fftw_plan m_forward;
};

void RealFFTDouble(benchmark::State& state)
{
  const int n = int(state.range(0));
  const std::vector<double> input = Noise<double>(n);
  std::vector<double> a = input;
  std::vector<int> workIndex(static_cast<size_t>(std::sqrt(n)) + 2, 0);
  std::vector<double> table(static_cast<size_t>(n / 2 + 1));
  Korva::Audio::DSP::RealFFT(n, 1, a.data(), workIndex.data(), table.data());
  CFFTWDouble fftw(n, input);
  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      std::copy(input.begin(), input.end(), a.begin());
      Korva::Audio::DSP::RealFFT(n, 1, a.data(), workIndex.data(), table.data());
      benchmark::DoNotOptimize(a.data());
    }, [&] {
      // The same copy as ours, since FFTW's plan does not work in place.
      std::copy(input.begin(), input.end(), fftw.Input());
      fftw.Forward();
    }, n));
  }
}

// FFTW's single-precision plans of one size over the given input, estimate
// mode unless asked otherwise: r2c into a spectrum and c2r back.
class CFFTWFloat
{
public:
  CFFTWFloat(int n, const std::vector<float>& input, unsigned flags = FFTW_ESTIMATE)
      : m_in(fftwf_alloc_real(size_t(n))), m_back(fftwf_alloc_real(size_t(n))),
        m_spectrum(fftwf_alloc_complex(size_t(n / 2 + 1)))
  {
    // Measure-mode planning overwrites the arrays: the input comes after.
    m_forward = fftwf_plan_dft_r2c_1d(n, m_in, m_spectrum, flags);
    m_inverse = fftwf_plan_dft_c2r_1d(n, m_spectrum, m_back, flags);
    std::copy(input.begin(), input.end(), m_in);
  }
  CFFTWFloat(const CFFTWFloat&) = delete;
  CFFTWFloat& operator=(const CFFTWFloat&) = delete;
  ~CFFTWFloat()
  {
    fftwf_destroy_plan(m_forward);
    fftwf_destroy_plan(m_inverse);
    fftwf_free(m_in);
    fftwf_free(m_back);
    fftwf_free(m_spectrum);
  }

  float* Input() { return m_in; }
  void Forward()
  {
    fftwf_execute(m_forward);
    benchmark::DoNotOptimize(m_spectrum);
  }
  void RoundTrip()
  {
    fftwf_execute(m_forward);
    fftwf_execute(m_inverse);
    benchmark::DoNotOptimize(m_back);
  }

private:
  float* m_in;
  float* m_back;
  fftwf_complex* m_spectrum;
  fftwf_plan m_forward;
  fftwf_plan m_inverse;
};

void RealFFTSingle(benchmark::State& state)
{
  const int n = int(state.range(0));
  const std::vector<float> input = Noise<float>(n);
  std::vector<float> a = input;
  CFFTWFloat fftw(n, input);
  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      std::copy(input.begin(), input.end(), a.begin());
      Korva::Audio::DSP::RealFFTFloat(n, 1, a.data());
      benchmark::DoNotOptimize(a.data());
    }, [&] {
      // The same copy as ours, since FFTW's plan does not work in place.
      std::copy(input.begin(), input.end(), fftw.Input());
      fftw.Forward();
    }, n));
  }
}

// The transform object of the convolvers, or its four-double build alone
// (what processors without 512-bit registers run).
template <class TTransform>
void SplitForwardOf(benchmark::State& state, unsigned flags = FFTW_ESTIMATE)
{
  const int n = int(state.range(0));
  const std::vector<float> noise = Noise<float>(n);
  CAlignedFloats input{noise}, re{size_t(n / 2 + 1)}, im{size_t(n / 2 + 1)};
  TTransform fft;
  fft.init(size_t(n));
  CFFTWFloat fftw(n, noise, flags);
  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      fft.fft(input.data(), re.data(), im.data());
      benchmark::DoNotOptimize(re.data());
    }, [&] { fftw.Forward(); }, n));
  }
}

void SplitForward(benchmark::State& state)
{
  SplitForwardOf<audiofft::AudioFFT>(state);
}

// Against FFTW's measured plans, its best for the size on this machine.
void SplitForwardMeasured(benchmark::State& state)
{
  SplitForwardOf<audiofft::AudioFFT>(state, FFTW_MEASURE);
}

void SplitRoundTripOf(benchmark::State& state, unsigned flags)
{
  const int n = int(state.range(0));
  const std::vector<float> noise = Noise<float>(n);
  CAlignedFloats input{noise}, re{size_t(n / 2 + 1)}, im{size_t(n / 2 + 1)}, back{size_t(n)};
  audiofft::AudioFFT fft;
  fft.init(size_t(n));
  CFFTWFloat fftw(n, noise, flags);
  for (auto _ : state)
  {
    Report(state, BestNs([&] {
      fft.fft(input.data(), re.data(), im.data());
      fft.ifft(back.data(), re.data(), im.data());
      benchmark::DoNotOptimize(back.data());
    }, [&] { fftw.RoundTrip(); }, n));
  }
}

void SplitRoundTrip(benchmark::State& state)
{
  SplitRoundTripOf(state, FFTW_ESTIMATE);
}

void SplitRoundTripMeasured(benchmark::State& state)
{
  SplitRoundTripOf(state, FFTW_MEASURE);
}

} // namespace

BENCHMARK(RealFFTDouble)->RangeMultiplier(2)->Range(256, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RealFFTSingle)->RangeMultiplier(2)->Range(256, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitForward)->RangeMultiplier(2)->Range(16, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitForwardMeasured)->RangeMultiplier(2)->Range(16, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitRoundTrip)->RangeMultiplier(2)->Range(16, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitRoundTripMeasured)->RangeMultiplier(2)->Range(16, 8192)->Iterations(1)->Unit(benchmark::kMicrosecond);

KORVA_BENCHMARK_MAIN("ratio = ours_ns / fftw_ns, our transform over FFTW plans of the same size (estimate mode unless "
                     "the case says Measured); the split transform aims at 1.0 or below against estimate mode.")
