/*
 * Checks a bit crusher whose parameter 0 sets the bits, 1 the decimation and 2 the anti-alias
 * filtering. The rounding is tested both through the filter and on the bare quantizer; the
 * decimation is tested by its stage count, its held samples and its delay. The crusher is prepared
 * with a sample rate before its parameters are set, because the stage count depends on both.
 */
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleBitCrusher.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

TEST(CSimpleBitCrusher, RoundsHalfAwayFromZeroOntoItsGrid)
{
  CSimpleBitCrusher crusher(1);
  Prepare(crusher, 44100.0);
  const Channel input = Noise(256, 3, 0.99);
  EXPECT_EQ(Process(crusher, {input})[0], input);
  SetParams(crusher, {{0, 16.0}});
  // B bits give 2^(B - 1) steps per unit: 32768 for 16 bits and 1 for 1 bit. As the step count is
  // a power of two, scaling a float by it is exact and the zero remainder can be tested without a
  // tolerance.
  EXPECT_EQ(crusher.GetSteps(), 32768.0);
  const Channel crushed = Process(crusher, {input})[0];
  for (float sample : crushed)
    ASSERT_EQ(std::fmod(sample * 32768.0, 1.0), 0.0) << sample;
  SetParams(crusher, {{0, 1.0}});
  EXPECT_EQ(Process(crusher, {Channel{0.5f, -0.5f, 0.49f, 1.4f, -1.49f}})[0], (Channel{1.0f, -1.0f, 0.0f, 1.0f, -1.0f}));
}

TEST(CSimpleBitCrusher, QuantizesHugeValuesWithoutIntegerOverflow)
{
  // 31 bits: 2^30 steps; inputs of 2 and more overflow a 32-bit integer.
  EXPECT_EQ(CSimpleBitCrusher::Quantize(3.0, std::ldexp(1.0, 30)), 3.0);
  // -5.25 * 2^30 is a whole number, so it lies on the grid and must come back unchanged; values
  // beyond 1 are not clamped.
  EXPECT_EQ(CSimpleBitCrusher::Quantize(-5.25, std::ldexp(1.0, 30)), -5.25);
  CSimpleBitCrusher crusher(1);
  Prepare(crusher, 44100.0);
  SetParams(crusher, {{0, 31.0}});
  EXPECT_EQ(crusher.GetSteps(), std::ldexp(1.0, 30));
  SetParams(crusher, {{0, 32.0}});
  // At 32 bits the step count is 0 instead of 2^31.
  EXPECT_EQ(crusher.GetSteps(), 0.0);
}

TEST(CSimpleBitCrusher, DecimationStagesFollowTheSampleRate)
{
  struct Case
  {
    double rate;
    double decimation;
    int stages;
  };
  // The counts fit the decimation plus about log2(rate / 44100), not below 0: 192000 Hz adds 2 to
  // 7, and 11025 Hz takes 2 from 1 and stops at 0. Decimation 0 gives no stages even at 96000 Hz.
  for (const Case c : {Case{44100.0, 0.0, 0}, Case{96000.0, 0.0, 0}, Case{44100.0, 1.0, 1}, Case{48000.0, 1.0, 1},
                       Case{96000.0, 1.0, 2}, Case{11025.0, 1.0, 0}, Case{192000.0, 7.0, 9}})
  {
    CSimpleBitCrusher crusher(1);
    Prepare(crusher, c.rate);
    SetParams(crusher, {{1, c.decimation}});
    EXPECT_EQ(crusher.GetStagesCount(), c.stages) << c.rate << " " << c.decimation;
  }
}

TEST(CSimpleBitCrusher, WithoutAntiAliasRepeatsEveryFourthSampleFourTimes)
{
  CSimpleBitCrusher crusher(1);
  Prepare(crusher, 44100.0);
  SetParams(crusher, {{1, 2.0}});
  // The expected indices count from a fresh state, so the reset stands between the parameters and
  // the ramp.
  crusher.Reset();
  Channel ramp(20);
  for (int index = 0; index < 20; ++index)
    ramp[index] = index / 32.0f;
  const Channel out = Process(crusher, {ramp})[0];
  // The first 2^S - 1 samples pass undecimated, then each group holds its newest.
  EXPECT_EQ(out[0], ramp[0]);
  // Index 9 gives 3 + 4 * (6 / 4) = 7 in integer division, so outputs 7 to 10 all hold ramp[7].
  // The loop ends at 18, the last sample of a whole group.
  for (int index = 3; index < 19; ++index)
    EXPECT_EQ(out[index], ramp[3 + 4 * ((index - 3) / 4)]) << index;
}

// The reported latency is where a slow signal comes out.
TEST(CSimpleBitCrusher, ReportsTheDelayOfItsDecimation)
{
  struct Case
  {
    double decimation;
    double antiAlias;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{1, 3}, Case{2, 6}, Case{3, 1}})
  {
    CSimpleBitCrusher crusher(1);
    Prepare(crusher, 44100.0);
    SetParams(crusher, {{1, c.decimation}, {2, c.antiAlias}});
    // Noise smoothed over 2048 samples: slow, but with a sharp correlation peak.
    const int n = 1 << 16;
    const Channel noise = Noise(n, 5, 0.5);
    Channel input(n);
    double sum = 0.0;
    for (int index = 0; index < n; ++index)
    {
      // A running sum: the sample that leaves the 2048 window is taken off as the new one enters.
      sum += noise[index] - (index >= 2048 ? noise[index - 2048] : 0.0f);
      input[index] = static_cast<float>(sum / 2048.0 * 40.0);
    }
    const Channel out = Process(crusher, {input})[0];
    int best = 0;
    double bestScore = -1e300;
    for (int lag = 0; lag < 200; ++lag)
    {
      double score = 0.0;
      // Starts after the window has filled, and stops 300 short of the end so that index + lag,
      // with lag up to 199, stays inside the output.
      for (int index = 4000; index < n - 300; ++index)
        score += input[index] * out[index + lag];
      if (score > bestScore)
      {
        bestScore = score;
        best = lag;
      }
    }
    EXPECT_NEAR(crusher.GetLatency(), best, 1 + 0.05 * best) << c.decimation << " " << c.antiAlias;
    // The tolerance above would still let a latency of 1 pass, so the undecimated case is checked
    // exactly.
    if (c.decimation == 0)
    {
      EXPECT_EQ(crusher.GetLatency(), 0);
    }
  }
}
