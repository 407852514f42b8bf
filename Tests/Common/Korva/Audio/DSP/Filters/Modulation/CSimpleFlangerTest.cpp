#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CSimpleFlanger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using F = CSimpleFlanger;

double MagnitudeAt(const std::vector<float>& response, double frequency, double sampleRate)
{
  std::complex<double> sum = 0.0;
  for (size_t index = 0; index < response.size(); ++index)
    sum += static_cast<double>(response[index]) *
           std::polar(1.0, -2.0 * std::numbers::pi * frequency * static_cast<double>(index) / sampleRate);
  return std::abs(sum);
}

TEST(CSimpleFlanger, NoFeedbackIsHalfTheGain)
{
  F flanger(F::Config{2});
  CEffectBench bench(flanger, 48000.0, 256);
  const Signal input = MakeSine(2, 2000, 300.0, 48000.0, 0.8);
  const Signal output = bench.Run(input);
  EXPECT_NEAR(output[1][1234], 0.5f * input[1][1234], 1e-7);
  EXPECT_EQ(flanger.GetTailSize(), 960);
}

// A still sweep leaves the comb y = x + g y[n - (d + 1)] at half the gain:
// its measured response peaks at the multiples of fs / (d + 1) and dips
// halfway between, as deep as the feedback makes them.
TEST(CSimpleFlanger, CombNotchesWhereTheDelayPutsThem)
{
  F flanger(F::Config{1});
  CEffectBench bench(flanger, 48000.0, 1024);
  bench.SetParam(F::kDepth, 0.0);
  bench.SetParam(F::kDelay, 1.0); // 48 samples, a loop of 49
  bench.SetParam(F::kFeedback, 90.0);
  flanger.Reset();
  const Signal response = bench.Run(MakeImpulse(1, 48000));
  const double spacing = 48000.0 / 49.0;
  for (int harmonic = 1; harmonic <= 3; ++harmonic)
  {
    EXPECT_NEAR(MagnitudeAt(response[0], harmonic * spacing, 48000.0), 0.5 / (1.0 - 0.9), 0.05) << harmonic;
    const double notch = (harmonic - 0.5) * spacing;
    EXPECT_NEAR(MagnitudeAt(response[0], notch, 48000.0), 0.5 / (1.0 + 0.9), 0.01) << harmonic;
    // The dip is the lowest point around it.
    EXPECT_LT(MagnitudeAt(response[0], notch, 48000.0), MagnitudeAt(response[0], notch + spacing * 0.1, 48000.0));
    EXPECT_LT(MagnitudeAt(response[0], notch, 48000.0), MagnitudeAt(response[0], notch - spacing * 0.1, 48000.0));
  }
}

// Full feedback returned the delayed signal at unity gain: a full-scale
// input for 60 s now stays finite and bounded.
TEST(CSimpleFlanger, FullFeedbackStaysBounded)
{
  F flanger(F::Config{1});
  CEffectBench bench(flanger, 48000.0, 4096);
  bench.SetParam(F::kFeedback, 100.0);
  bench.SetParam(F::kDepth, 0.0);
  bench.SetParam(F::kDelay, 0.0);
  const Signal output = bench.Run(MakeConstant(1, 60 * 48000, 1.0f));
  ASSERT_TRUE(AllFinite(output));
  EXPECT_LE(PeakOf(output[0]), 500.5f);
}

} // namespace
