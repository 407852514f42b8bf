/*
 * Checks a multi-tap delay by sending impulses through a bench and comparing samples at computed
 * positions. The bench holds the filter by reference: parameters and audio go in through it, while
 * tap gains, delay and tail are read from the filter itself, so the filter is declared first and
 * outlives it. Expected positions are milliseconds times 48, the samples per millisecond at 48
 * kHz.
 */
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Delays/CMultiTapDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using M = CMultiTapDelay;

struct LevelsCase
{
  int repeats;
  double decay;
  std::vector<double> levels;
};

class TapLevels : public testing::TestWithParam<LevelsCase>
{};

TEST_P(TapLevels, DecayShapesTheRepeats)
{
  M delay(M::Create{2, 8, 1000.0});
  CEffectBench bench(delay, 48000.0, 256);
  bench.SetParam(M::kRepeats, GetParam().repeats);
  bench.SetParam(M::kDecay, GetParam().decay);
  ASSERT_EQ(delay.GetActiveTaps(), GetParam().repeats);
  for (size_t tap = 0; tap < GetParam().levels.size(); ++tap)
    EXPECT_NEAR(delay.GetTapGain(0, static_cast<int>(tap)), GetParam().levels[tap], 5e-5) << "tap " << tap;
}

INSTANTIATE_TEST_SUITE_P(CMultiTapDelay, TapLevels,
                         testing::Values(LevelsCase{4, 50.0, {1.0, 0.7076, 0.5007, 0.3543}},
                                         LevelsCase{4, -50.0, {0.2507, 0.3543, 0.5007, 0.7076}},
                                         LevelsCase{8, -100.0, {0.001, 0.00237, 0.00562, 0.01334, 0.03162, 0.075,
                                                                0.17783, 0.42170}},
                                         LevelsCase{3, 0.0, {1.0, 1.0, 1.0}}));

TEST(CMultiTapDelay, ImpulseComesBackOncePerRepeat)
{
  M delay(M::Create{2, 8, 1000.0});
  CEffectBench bench(delay, 48000.0, 512);
  bench.SetParam(M::kRepeats, 3.0);
  bench.SetParam(M::kDelay, 100.0);
  bench.SetParam(M::kMix, 100.0);
  const Signal output = bench.Run(MakeImpulse(2, 48000));
  for (int channel = 0; channel < 2; ++channel)
  {
    // 100 ms is 4800 samples, so the echoes land at 4800, 9600 and 14400. A dry impulse left at
    // index 0 would pass the modulo test but raise the count to 4.
    int found = 0;
    for (int index = 0; index < 48000; ++index)
      if (output[channel][index] != 0.0f)
      {
        ++found;
        EXPECT_EQ(index % 4800, 0) << index;
        EXPECT_FLOAT_EQ(output[channel][index], 1.0f);
      }
    EXPECT_EQ(found, 3);
  }
  EXPECT_EQ(delay.GetTailSize(), 4800 * 2 * 8);
}

TEST(CMultiTapDelay, FullSpreadGivesEveryRepeatAHomeChannel)
{
  M delay(M::Create{2, 8, 1000.0});
  CEffectBench bench(delay, 48000.0, 512);
  bench.SetParam(M::kRepeats, 3.0);
  bench.SetParam(M::kDelay, 10.0);
  bench.SetParam(M::kMix, 100.0);
  bench.SetParam(M::kSpread, 100.0);
  const Signal output = bench.Run(MakeImpulse(2, 2000));
  // The taps alternate sides: 480 and 1440 sound on channel 0, 960 on channel 1.
  EXPECT_FLOAT_EQ(output[0][480], 1.0f);
  EXPECT_EQ(output[1][480], 0.0f);
  EXPECT_EQ(output[0][960], 0.0f);
  EXPECT_FLOAT_EQ(output[1][960], 1.0f);
  EXPECT_FLOAT_EQ(output[0][1440], 1.0f);
}

TEST(CMultiTapDelay, SyncedDelayIsHeldInsideTheLines)
{
  M delay(M::Create{1, 4, 100.0});
  CEffectBench bench(delay, 48000.0, 512);
  bench.SetParam(M::kRepeats, 4.0);
  bench.SetParam(M::kSync, 1.0);
  bench.SetParam(M::kMix, 100.0);
  CScriptedTransport transport(48000.0, 120.0);
  bench.SetTransport(&transport);
  // The last tap may lie just under sample 32768, so the signal must be longer than that for the
  // final check to stay inside the output.
  const Signal output = bench.Run(MakeImpulse(1, 40000));
  // "1/4" at 120 BPM is 24000 samples, far beyond 4 taps in lines of
  // 4 x 100 ms: the delay is held where the last tap still fits.
  const double held = delay.GetTargetDelay();
  EXPECT_LT(held * 4.0, 32768.0);
  EXPECT_GT(held, 4800.0);
  EXPECT_EQ(delay.GetCurrentDelay(), held);
  EXPECT_FLOAT_EQ(output[0][static_cast<int>(held)], 1.0f);
  EXPECT_FLOAT_EQ(output[0][4 * static_cast<int>(held)], 1.0f);
}

TEST(CMultiTapDelay, NewTapsStartAtOnce)
{
  M delay(M::Create{1, 8, 1000.0});
  CEffectBench bench(delay, 48000.0, 100);
  bench.SetParam(M::kRepeats, 2.0);
  bench.SetParam(M::kDelay, 1.0);
  bench.SetParam(M::kMix, 100.0);
  bench.Run(MakeConstant(1, 100, 0.0f));
  // Taps 3 to 5 are added after a silent block with two. The first of them sounds at sample 144
  // and must already have its full gain there.
  bench.SetParam(M::kRepeats, 5.0);
  const Signal output = bench.Run(MakeImpulse(1, 400));
  for (int tap = 1; tap <= 5; ++tap)
    EXPECT_FLOAT_EQ(output[0][48 * tap], 1.0f) << tap;
}

} // namespace
