#include "Korva/Audio/DSP/Convolution/AudioFFT.h"

#include <gtest/gtest.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

// The split-complex transform against FFTW: its double-precision plans are
// the exact answer (their error is far below a float's), and its
// single-precision plans show how close a float transform gets. Ours must
// stay within a small factor of FFTW's float error, and within a bound of
// the float epsilon that grows with the number of levels.
namespace {

constexpr double kEpsilon = 1.0 / (1 << 24);

std::vector<float> Noise(int n, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> x(static_cast<size_t>(n));
  for (float& sample : x)
    sample = value(generator);
  return x;
}

// The rms of the differences over the rms of the exact values.
double RelativeRmsError(const std::vector<std::complex<double>>& actual,
                        const std::vector<std::complex<double>>& exact)
{
  double error = 0.0, norm = 0.0;
  for (size_t k = 0; k < exact.size(); ++k)
  {
    error += std::norm(actual[k] - exact[k]);
    norm += std::norm(exact[k]);
  }
  return std::sqrt(error / norm);
}

double RelativeRmsError(const std::vector<float>& actual, const std::vector<double>& exact)
{
  double error = 0.0, norm = 0.0;
  for (size_t j = 0; j < exact.size(); ++j)
  {
    error += (actual[j] - exact[j]) * (actual[j] - exact[j]);
    norm += exact[j] * exact[j];
  }
  return std::sqrt(error / norm);
}

std::vector<std::complex<double>> ExactSpectrum(const std::vector<float>& x)
{
  const int n = int(x.size());
  std::vector<double> in(x.begin(), x.end());
  std::vector<std::complex<double>> out(size_t(n / 2 + 1));
  fftw_plan plan =
      fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  return out;
}

std::vector<std::complex<double>> FloatSpectrum(const std::vector<float>& x)
{
  const int n = int(x.size());
  std::vector<float> in = x;
  std::vector<std::complex<float>> out(size_t(n / 2 + 1));
  fftwf_plan plan =
      fftwf_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftwf_complex*>(out.data()), FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  return {out.begin(), out.end()};
}

// x = ifft(X)/n in double, from the float spectrum re + i·im.
std::vector<double> ExactInverse(const std::vector<float>& re, const std::vector<float>& im)
{
  const int n = int(2 * (re.size() - 1));
  std::vector<std::complex<double>> in(re.size());
  for (size_t k = 0; k < re.size(); ++k)
    in[k] = {re[k], im[k]};
  // Of a real signal: the ends are real.
  in.front().imag(0.0);
  in.back().imag(0.0);
  std::vector<double> out(static_cast<size_t>(n));
  fftw_plan plan =
      fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in.data()), out.data(), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  for (double& sample : out)
    sample /= n;
  return out;
}

std::vector<double> FloatInverse(const std::vector<float>& re, const std::vector<float>& im)
{
  const int n = int(2 * (re.size() - 1));
  std::vector<std::complex<float>> in(re.size());
  for (size_t k = 0; k < re.size(); ++k)
    in[k] = {re[k], im[k]};
  in.front().imag(0.0f);
  in.back().imag(0.0f);
  std::vector<float> out(static_cast<size_t>(n));
  fftwf_plan plan =
      fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(in.data()), out.data(), FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  std::vector<double> scaled(out.begin(), out.end());
  for (double& sample : scaled)
    sample /= n;
  return scaled;
}

std::vector<float> ToFloats(const std::vector<double>& values)
{
  return {values.begin(), values.end()};
}

class AudioFFTAccuracy : public testing::TestWithParam<int>
{};

// A float transform of n points rounds about once per level, and the
// roundings add up like random ones: the relative rms error grows like
// ε·sqrt(log2 n) (FFTW's float plans: 0.8ε at 16 points, 2.8ε at 65536).
// Ours must stay below 1.5 times that growth, and within twice FFTW's
// float error plus one rounding.
TEST_P(AudioFFTAccuracy, ForwardAndInverseMatchFFTW)
{
  const int n = 1 << GetParam();
  const std::vector<float> x = Noise(n, unsigned(n) * 7 + 1);
  audiofft::AudioFFT fft;
  fft.init(size_t(n));
  std::vector<float> re(size_t(n / 2 + 1)), im(re.size());
  fft.fft(x.data(), re.data(), im.data());
  std::vector<std::complex<double>> ours(re.size());
  for (size_t k = 0; k < re.size(); ++k)
    ours[k] = {re[k], im[k]};

  const std::vector<std::complex<double>> exact = ExactSpectrum(x);
  const double bound = 1.5 * kEpsilon * std::sqrt(std::log2(double(n)));
  const double forwardError = RelativeRmsError(ours, exact);
  const double fftwForwardError = RelativeRmsError(FloatSpectrum(x), exact);
  EXPECT_LE(forwardError, bound) << "n " << n;
  EXPECT_LE(forwardError, 2 * fftwForwardError + kEpsilon) << "n " << n << ", FFTW float " << fftwForwardError;

  // The inverse of a float spectrum, which has its own rounding: the exact
  // inverse of the same floats is the reference.
  std::vector<float> back(static_cast<size_t>(n));
  fft.ifft(back.data(), re.data(), im.data());
  const std::vector<double> exactBack = ExactInverse(re, im);
  const double inverseError = RelativeRmsError(back, exactBack);
  const double fftwInverseError = RelativeRmsError(ToFloats(FloatInverse(re, im)), exactBack);
  EXPECT_LE(inverseError, bound) << "n " << n;
  EXPECT_LE(inverseError, 2 * fftwInverseError + kEpsilon) << "n " << n << ", FFTW float " << fftwInverseError;
  // In units of the float epsilon, for the test report.
  RecordProperty("forward", testing::PrintToString(forwardError / kEpsilon));
  RecordProperty("forwardFFTWFloat", testing::PrintToString(fftwForwardError / kEpsilon));
  RecordProperty("inverse", testing::PrintToString(inverseError / kEpsilon));
  RecordProperty("inverseFFTWFloat", testing::PrintToString(fftwInverseError / kEpsilon));
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, AudioFFTAccuracy, testing::Range(1, 17),
                         [](const testing::TestParamInfo<int>& info) { return "N" + std::to_string(1 << info.param); });

} // namespace
