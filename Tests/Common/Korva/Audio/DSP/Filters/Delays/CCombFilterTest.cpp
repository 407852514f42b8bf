/*
 * Checks a comb that adds one delayed copy of the input to the dry signal, with parameter 0 as the
 * frequency and parameter 1 as the mix in percent. Reset empties the line and puts the delay on
 * its target, while a change without it glides.
 */
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

TEST(CCombFilter, ImpulseGivesTheDryAndTheDelayedWetSample)
{
  CCombFilter comb(CCombFilter::Config{2});
  Prepare(comb, 48000.0);
  SetParams(comb, {{0, 1000.0}, {1, 100.0}});
  comb.Reset();
  const Channels out = Process(comb, {Impulse(100), Impulse(100)});
  // The delay is 48000 / 1000 = 48 samples; nothing may follow at 96, as the copy is not fed back.
  for (int index = 0; index < 100; ++index)
    ASSERT_EQ(out[1][index], index == 0 || index == 48 ? 1.0f : 0.0f) << index;
  EXPECT_EQ(comb.GetTailSize(), 48);
}

TEST(CCombFilter, MixZeroIsTransparentAndNegativeMixCancelsDC)
{
  CCombFilter comb(CCombFilter::Config{1});
  Prepare(comb, 48000.0);
  const Channel input = Noise(512, 5);
  EXPECT_EQ(Process(comb, {input})[0], input);
  SetParams(comb, {{0, 1000.0}, {1, -100.0}});
  // Noise left in the line would disturb the first 48 outputs. From sample 48 on, the inverted
  // copy cancels the constant: 1 - 1 = 0.
  comb.Reset();
  const Channels out = Process(comb, {Channel(200, 1.0f)});
  EXPECT_EQ(out[0][47], 1.0f);
  EXPECT_EQ(out[0][48], 0.0f);
  EXPECT_EQ(out[0][199], 0.0f);
}

TEST(CCombFilter, TheDelayGlidesATenthOfTheWayEvery40ms)
{
  CCombFilter comb(CCombFilter::Config{1});
  Prepare(comb, 48000.0);
  SetParams(comb, {{0, 100.0}, {1, 50.0}});
  comb.Reset();
  // Without a Reset here, the delay sets out from 480 samples.
  SetParams(comb, {{0, 1000.0}, {1, 50.0}});
  (void)Process(comb, {Channel(1920, 0.0f)});
  // 480 samples to 48: 90 % of the distance after 40 ms.
  EXPECT_NEAR(comb.GetDelay(), 48.0 + 0.1 * 432.0, 0.5);
  comb.Reset();
  EXPECT_EQ(comb.GetDelay(), 48.0);
}

TEST(CCombFilter, CurvesShowTheResponseAtTheTargetDelayOnce)
{
  CCombFilter comb(CCombFilter::Config{1});
  Prepare(comb, 48000.0);
  SetParams(comb, {{0, 1000.0}, {1, 100.0}});
  EXPECT_TRUE(comb.UpdateOutputData());
  EXPECT_FALSE(comb.UpdateOutputData());
  const auto& gain = comb.GetOutputCurves().GetValue(0);
  // A delay of 48 samples is a full period at 1000 Hz, giving 1 + 1, and half a period at 500 Hz,
  // giving 1 - 1.
  EXPECT_NEAR(gain.Evaluate(1000.0), 2.0, 1e-9);
  EXPECT_NEAR(gain.Evaluate(500.0), 0.0, 1e-9);
  EXPECT_NEAR(comb.GetOutputCurves().GetValue(1).Evaluate(1000.0), 20.0 * std::log10(2.0), 1e-9);
}

TEST(CCombFilter, ProcessesTheSmallerChannelCount)
{
  CCombFilter comb(CCombFilter::Config{4});
  Prepare(comb, 44100.0, 2, 4);
  SetParams(comb, {{0, 20.0}, {1, 100.0}});
  comb.Reset();
  // 44100 / 20 is 2205 samples.
  EXPECT_EQ(comb.GetTailSize(), 2205);
  const Channels out = Process(comb, {Noise(64, 1), Noise(64, 2)}, 4);
  // With two inputs, the fourth output has no source and must be silent.
  EXPECT_EQ(out[3], Channel(64, 0.0f));
}
