/*
 * Checks Butterworth filters built as a cascade of second-order sections plus a first-order stage
 * for odd orders. Parameter 0 is the frequency and parameter 1 the order, which may be fractional
 * when a design is made directly. The tests compare coefficients and stage weights with closed
 * formulas, then run audio to see that states survive an order change and that high cutoffs decay.
 * The filters are prepared before audio is processed.
 */
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

TEST(CButterworthFilter, SlopeZeroPassesTheInputAndTheDefaultsDifferOnlyInTheLowPassFrequency)
{
  CButterworthLowPassFilter low({2, 4});
  CButterworthHighPassFilter high({2, 4});
  CButterworthAllPassFilter all({2, 100});
  EXPECT_EQ(low.GetInputParamsInfo().GetAt(0)->GetDefault(), 22000.0);
  EXPECT_EQ(high.GetInputParamsInfo().GetAt(0)->GetDefault(), 20.0);
  EXPECT_STREQ(all.GetInputParamsInfo().GetAt(1)->GetName(), "Amount");
  EXPECT_EQ(all.GetInputParamsInfo().GetAt(1)->GetMax(), 100.0);
  char* text = nullptr;
  // Order 3 is shown as 18, the slope at 6 dB per octave for each order.
  high.GetInputParamsInfo().GetAt(1)->GetValueToText()->ValueToText(3.0, text);
  EXPECT_STREQ(text, "18");
  delete[] text;
  for (IFilter* filter : std::initializer_list<IFilter*>{&low, &high, &all})
  {
    Prepare(*filter, 48000.0);
    const Channel input = Noise(256, 2);
    EXPECT_EQ(Process(*filter, {input, input})[0], input) << filter->GetProductInfo().GetName();
  }
}

TEST(CButterworthFilter, FirstOrderLowPassIsOneSectionDownThreeDecibelsAtTheCutoff)
{
  CButterworthLowPassFilter low({1, 4});
  Prepare(low, 48000.0);
  SetParams(low, {{0, 1000.0}, {1, 1.0}});
  const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
  // sin(w) / d equals K / (1 + K) with K = tan(w / 2), the bilinear first-order low pass; here it
  // is about 0.0615. The curve read below is in dB, and half power is 10 log10(0.5) = -3.0103.
  const double d = 1.0 + std::sin(w) + std::cos(w);
  EXPECT_EQ(low.GetCascade().GetSectionsCount(), 0);
  EXPECT_DOUBLE_EQ(low.GetCascade().GetOddB0(), std::sin(w) / d);
  EXPECT_DOUBLE_EQ(low.GetCascade().GetOddB1(), std::sin(w) / d);
  ASSERT_TRUE(low.UpdateOutputData());
  EXPECT_NEAR(low.GetOutputCurves().GetValue(1).Evaluate(1000.0), -3.0103, 1e-3);
}

TEST(CButterworthFilter, FractionalOrdersCrossfadeTheLastStage)
{
  CButterworthLowPassFilter low({1, 8});
  Prepare(low, 48000.0);
  const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
  // 2 to 3: the first-order stage fades in beside a full biquad.
  low.Design(w, 2.25);
  // This weight counts the share that bypasses the last section: 0 means the biquad is fully in.
  // At order 1.75 it is 0.25, leaving the biquad at 0.75, while the first-order stage keeps 2 -
  // 1.75 = 0.25.
  EXPECT_EQ(low.GetCascade().GetLastSectionWeight(), 0.0);
  EXPECT_DOUBLE_EQ(low.GetCascade().GetOddStageWeight(), 0.25);
  // 1 to 2: the biquad fades in, the first-order stage out.
  low.Design(w, 1.75);
  EXPECT_DOUBLE_EQ(low.GetCascade().GetOddStageWeight(), 0.25);
  EXPECT_DOUBLE_EQ(1.0 - low.GetCascade().GetLastSectionWeight(), 0.75);
}

TEST(CButterworthFilter, RaisingTheOrderKeepsTheStatesOfTheSectionsThatStay)
{
  CButterworthLowPassFilter low({1, 8});
  Prepare(low, 48000.0);
  SetParams(low, {{0, 500.0}, {1, 2.0}});
  (void)Process(low, {Noise(64, 1)});
  // Copied after the noise and before the order changes, so the copy carries the same states. Both
  // filters then get silence, and a nonzero first sample can come only from a kept history.
  CButterworthLowPassFilter reference(low);
  // One more section: the first keeps its history, the new one starts at 0,
  // so with silence the output is the first section's ringing times the
  // second's response to it, which is not 0 at once.
  SetParams(low, {{0, 500.0}, {1, 4.0}});
  const Channel out = Process(low, {Channel(8, 0.0f)})[0];
  EXPECT_NE(out[0], 0.0f);
  SetParams(reference, {{0, 500.0}, {1, 2.0}});
  EXPECT_NE(Process(reference, {Channel(8, 0.0f)})[0][0], 0.0f);
}

TEST(CButterworthFilter, OneInputTwoOutputsProcessesOneChannel)
{
  CButterworthHighPassFilter high({2, 4});
  Prepare(high, 48000.0, 1, 2);
  EXPECT_EQ(high.GetChannelStatesCount(), 1);
  SetParams(high, {{0, 300.0}, {1, 4.0}});
  EXPECT_EQ(Process(high, {Noise(64, 3)}, 2)[1], Channel(64, 0.0f));
}

TEST(CButterworthFilter, ACutoffAtOrAboveNyquistStaysStable)
{
  CButterworthLowPassFilter low({1, 8});
  Prepare(low, 32000.0);
  SetParams(low, {{0, 20000.0}, {1, 8.0}});
  const Channel out = Process(low, {Impulse(16384)})[0];
  // An impulse excites the sections, and its last 384 samples must have died away even though
  // 20000 Hz lies above the Nyquist frequency of 16000.
  double tail = 0.0;
  for (int index = 16000; index < 16384; ++index)
    tail = std::max(tail, std::fabs(static_cast<double>(out[index])));
  EXPECT_LT(tail, 1e-6);
  // std::max keeps its first argument when the second is NaN, so the tail test alone would miss
  // one.
  for (float sample : out)
    ASSERT_TRUE(std::isfinite(sample));
}
