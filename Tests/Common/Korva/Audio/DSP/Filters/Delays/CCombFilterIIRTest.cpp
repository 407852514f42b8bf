/*
 * Checks a feedback comb through CEffectBench, by the timing of its repeats, its level under full
 * feedback, its published curves and the glide of its delay. The delay is the sample rate over the
 * frequency, and the loop adds one sample to it. Tests that need an exact delay call Reset after
 * setting the parameters, so that the run starts at the target instead of gliding towards it.
 */
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Delays/CCombFilterIIR.h"
#include "Korva/Math/Functions/IFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

constexpr int kFrequency = 0;
constexpr int kFeedback = 1;

TEST(CCombFilterIIR, ImpulseRepeatsAfterOnePeriodPlusOne)
{
  CCombFilterIIR comb(CCombFilterIIR::Config{2});
  CEffectBench bench(comb, 44100.0, 256);
  bench.SetParam(kFrequency, 441.0);
  bench.SetParam(kFeedback, 50.0);
  comb.Reset();
  // 44100 / 441 gives a delay of 100, so the repeats come 101 samples apart, each half the one
  // before. The one at 303 falls in the second block of 256, so the line must carry over between
  // blocks.
  EXPECT_DOUBLE_EQ(comb.GetTargetDelay(), 100.0);
  const Signal output = bench.Run(MakeImpulse(2, 400));
  for (int channel = 0; channel < 2; ++channel)
  {
    EXPECT_FLOAT_EQ(output[channel][0], 1.0f);
    EXPECT_FLOAT_EQ(output[channel][101], 0.5f);
    EXPECT_FLOAT_EQ(output[channel][202], 0.25f);
    EXPECT_FLOAT_EQ(output[channel][303], 0.125f);
    // A whole-sample delay must not spill into the neighbouring samples.
    EXPECT_EQ(output[channel][100], 0.0f);
    EXPECT_EQ(output[channel][102], 0.0f);
  }
  // The tail counts the delay itself, without the extra sample of the loop.
  EXPECT_EQ(comb.GetTailSize(), 100);
}

TEST(CCombFilterIIR, NoFeedbackPassesTheInput)
{
  CCombFilterIIR comb(CCombFilterIIR::Config{1});
  CEffectBench bench(comb, 48000.0, 256);
  // The feedback is left at its default, and the output must then equal the input bit for bit.
  bench.SetParam(kFrequency, 1000.0);
  const Signal input = MakeSine(1, 2000, 333.0, 48000.0, 0.7);
  const Signal output = bench.Run(input);
  EXPECT_EQ(output, input);
}

// Full feedback either way: a full-scale input for 60 s stays finite and
// below the bound of a loop gain under 1 (the sum of its impulse response).
TEST(CCombFilterIIR, FullFeedbackStaysBounded)
{
  for (double feedback : {100.0, -100.0})
    for (double frequency : {22000.0, 441.0})
    {
      CCombFilterIIR comb(CCombFilterIIR::Config{1});
      CEffectBench bench(comb, 44100.0, 4096);
      bench.SetParam(kFrequency, frequency);
      bench.SetParam(kFeedback, feedback);
      comb.Reset();
      // Only zero or not matters here: positive feedback builds up on a constant, negative
      // feedback needs the alternating input below.
      const double resonance = feedback > 0.0 ? 0.0 : frequency * 0.5;
      Signal input = resonance == 0.0 ? MakeConstant(1, 60 * 44100, 1.0f) : MakeConstant(1, 60 * 44100, 0.0f);
      if (resonance != 0.0)
      {
        // The period is d + 1 samples; a square wave of twice that period
        // meets the negative feedback in phase.
        const int period = static_cast<int>(comb.GetTargetDelay()) + 1;
        // At 441 Hz the sign flips every 101 samples, so each repeat, inverted by the loop, lands
        // on a half wave of its own sign.
        for (size_t index = 0; index < input[0].size(); ++index)
          input[0][index] = (index / period) % 2 == 0 ? 1.0f : -1.0f;
      }
      const Signal output = bench.Run(input);
      ASSERT_TRUE(AllFinite(output));
      // A loop gain g sums to 1 / (1 - g), which is 1000 for 0.999; the extra half leaves room for
      // rounding. The lower bound fails a gain cut so far that the comb hardly rings.
      EXPECT_LE(PeakOf(output[0]), 1000.5f) << "feedback " << feedback << " at " << frequency << " Hz";
      EXPECT_GT(PeakOf(output[0]), 100.0f) << "still resonates";
    }
}

// The published curve is the magnitude of what the filter does: the DFT of
// its measured impulse response at the peaks, the notches and between.
TEST(CCombFilterIIR, CurveIsTheMeasuredResponse)
{
  for (double feedback : {50.0, -70.0, 0.0})
  {
    CCombFilterIIR comb(CCombFilterIIR::Config{1});
    CEffectBench bench(comb, 44100.0, 4096);
    bench.SetParam(kFrequency, 441.0);
    bench.SetParam(kFeedback, feedback);
    comb.Reset();
    ASSERT_TRUE(comb.UpdateOutputData());
    EXPECT_FALSE(comb.UpdateOutputData()) << "nothing changed since";
    // One second holds over 430 repeats, so even at 70 % feedback the part cut off is negligible.
    const Signal impulse = bench.Run(MakeImpulse(1, 44100));
    const auto& gain = comb.GetOutputCurves().GetValue(0);
    const auto& gaindB = comb.GetOutputCurves().GetValue(1);
    // With 50 % feedback the gain is 1 / (1 - 0.5) = 2 at 0 Hz and at 44100 / 101, and 1 / 1.5 at
    // 44100 / 202. Negative feedback swaps peaks and notches.
    for (double frequency : {0.0, 44100.0 / 101.0, 44100.0 / 202.0, 1000.0, 3 * 44100.0 / 101.0, 5000.0})
    {
      std::complex<double> sum = 0.0;
      for (size_t index = 0; index < impulse[0].size(); ++index)
        sum += static_cast<double>(impulse[0][index]) *
               std::polar(1.0, -2.0 * std::numbers::pi * frequency * static_cast<double>(index) / 44100.0);
      // The tolerance is mostly relative, as the gain differs widely between peaks and notches.
      EXPECT_NEAR(gain.Evaluate(frequency), std::abs(sum), 1e-4 * std::abs(sum) + 1e-6)
          << "feedback " << feedback << " at " << frequency << " Hz";
      EXPECT_NEAR(gaindB.Evaluate(frequency), 20.0 * std::log10(std::abs(sum)), 1e-3);
    }
  }
  CCombFilterIIR comb(CCombFilterIIR::Config{1});
  CEffectBench bench(comb, 44100.0, 256);
  // This first update uses up the initial change, so the next one can only report the feedback.
  comb.UpdateOutputData();
  bench.SetParam(kFeedback, 30.0);
  EXPECT_TRUE(comb.UpdateOutputData()) << "the feedback shapes the curve";
  EXPECT_TRUE(comb.GetOutputCurvesDirtyFlags().GetAt(1)->IsDirty());
}

TEST(CCombFilterIIR, FrequencyGlidesAndRamps)
{
  CCombFilterIIR comb(CCombFilterIIR::Config{1});
  CEffectBench bench(comb, 48000.0, 480);
  bench.SetParam(kFrequency, 1000.0);
  bench.SetParam(kFeedback, 50.0);
  comb.Reset();
  // The input is silent because only the delay is checked. The target falls from 48 samples to
  // 48000 / 2000 = 24.
  bench.RunRamp(MakeConstant(1, 480, 0.0f), kFrequency, 2000.0);
  EXPECT_DOUBLE_EQ(comb.GetTargetDelay(), 24.0);
  // 90 % of the step in 50 ms: the tail (one period) follows the glide.
  bench.Run(MakeConstant(1, 2400 - 480, 0.0f));
  // The ramp block and the rest make 2400 samples, or 50 ms, leaving a tenth of the 24-sample
  // step: 26.4. The tolerance allows for a tail in whole samples.
  EXPECT_NEAR(comb.GetTailSize(), 24 + 0.1 * 24, 1.01);
}

} // namespace
