#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Delays/CEcho.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// An echo of full wet signal whose repeats are easy to find.
struct CWetEcho
{
  explicit CWetEcho(double maxDelay = 8000.0, int block = 512)
      : echo(CEcho::Create{2, maxDelay}), bench(echo, 48000.0, block)
  {
    bench.SetParam(CEcho::kMix, 100.0);
  }

  CEcho echo;
  CEffectBench bench;
};

// Index of the largest magnitude.
int PeakIndex(const std::vector<float>& samples)
{
  int best = 0;
  for (int index = 1; index < static_cast<int>(samples.size()); ++index)
    if (std::fabs(samples[index]) > std::fabs(samples[best]))
      best = index;
  return best;
}

TEST(CEcho, RepeatsComeDelayPlusOneSamplesApart)
{
  CWetEcho wet;
  wet.bench.SetParam(CEcho::kDelay, 10.0);
  wet.bench.SetParam(CEcho::kFeedback, 50.0);
  const Signal output = wet.bench.Run(MakeImpulse(2, 2000));
  for (int channel = 0; channel < 2; ++channel)
  {
    EXPECT_EQ(output[channel][0], 0.0f) << "no dry signal at 100 % mix";
    EXPECT_FLOAT_EQ(output[channel][481], 0.5f);
    EXPECT_FLOAT_EQ(output[channel][962], 0.25f);
    EXPECT_FLOAT_EQ(output[channel][1443], 0.125f);
    EXPECT_EQ(output[channel][480], 0.0f);
  }
}

struct LevelCase
{
  double mix;
  double gaindB;
  double feedback;
  float expected; // output over input, the echo far away
};

class EchoLevels : public testing::TestWithParam<LevelCase>
{};

TEST_P(EchoLevels, DryPathFollowsMixAndGain)
{
  CEcho echo(CEcho::Create{1, 8000.0});
  CEffectBench bench(echo, 48000.0, 256);
  bench.SetParam(CEcho::kMix, GetParam().mix);
  bench.SetParam(CEcho::kGain, GetParam().gaindB);
  bench.SetParam(CEcho::kFeedback, GetParam().feedback);
  const Signal output = bench.Run(MakeConstant(1, 2000, 0.5f));
  EXPECT_NEAR(output[0][1000], 0.5f * GetParam().expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(CEcho, EchoLevels,
                         testing::Values(LevelCase{50.0, 0.0, 0.0, 0.5f},   // feedback 0 silences the echo
                                         LevelCase{0.0, 6.0, 50.0, 1.9952623f}, LevelCase{100.0, 0.0, 0.0, 0.0f},
                                         LevelCase{25.0, -20.0, 0.0, 0.075f}));

// Full feedback at the shortest delay was a running sum of the input: a
// full-scale input for 60 s now stays finite and bounded.
TEST(CEcho, FullFeedbackStaysBounded)
{
  CWetEcho wet(8000.0, 4096);
  wet.bench.SetParam(CEcho::kDelay, 0.0);
  wet.bench.SetParam(CEcho::kFeedback, 100.0);
  const Signal output = wet.bench.Run(MakeConstant(2, 60 * 48000, 1.0f));
  ASSERT_TRUE(AllFinite(output));
  EXPECT_LE(PeakOf(output[0]), 1000.0f);
  EXPECT_GT(output[0].back(), 900.0f) << "still an echo that hardly decays";
  EXPECT_EQ(wet.echo.GetTailSize(), -1);
}

TEST(CEcho, TailCoversFourAndAHalfNepersAtTheLongestDelay)
{
  CWetEcho wet;
  wet.bench.SetParam(CEcho::kFeedback, 50.0);
  wet.bench.Run(MakeImpulse(2, 64));
  EXPECT_NEAR(wet.echo.GetTailSize() / 48000.0, 8.0 * 4.5 / std::log(2.0), 1e-4);
  wet.bench.SetParam(CEcho::kFeedback, 0.0);
  wet.bench.Run(MakeImpulse(2, 64));
  EXPECT_EQ(wet.echo.GetTailSize(), 0);
}

// The host tempo counts quarter notes: "1/4" at 120 BPM is 0.5 s in 4/4 and
// in 6/8 alike, and the first tempo seen jumps the delay there.
TEST(CEcho, SyncedDelayFollowsQuarterNoteTempo)
{
  for (int denominator : {4, 8})
  {
    CWetEcho wet;
    wet.bench.SetParam(CEcho::kSync, 1.0);
    wet.bench.SetParam(CEcho::kFeedback, 50.0);
    CScriptedTransport transport(48000.0, 120.0, denominator == 8 ? 6 : 4, denominator);
    wet.bench.SetTransport(&transport);
    const Signal output = wet.bench.Run(MakeImpulse(2, 30000));
    EXPECT_EQ(PeakIndex(output[0]), 24001) << "denominator " << denominator;
    EXPECT_EQ(wet.echo.GetCurrentDelay(), 24000.0);
  }
}

TEST(CEcho, SyncWithoutTempoIsAOneSampleEcho)
{
  CWetEcho wet;
  wet.bench.SetParam(CEcho::kSync, 1.0);
  wet.bench.SetParam(CEcho::kFeedback, 50.0);
  const Signal output = wet.bench.Run(MakeImpulse(2, 16));
  EXPECT_FLOAT_EQ(output[0][1], 0.5f);
}

// A note longer than the lines is held at their longest delay; it never
// wraps round to a short echo.
TEST(CEcho, SyncedDelayLongerThanTheLinesIsHeldAtTheirEnd)
{
  CWetEcho wet(100.0);
  wet.bench.SetParam(CEcho::kSync, 1.0);
  wet.bench.SetParam(CEcho::kFeedback, 50.0);
  CScriptedTransport transport(48000.0, 120.0);
  wet.bench.SetTransport(&transport);
  const Signal output = wet.bench.Run(MakeImpulse(2, 12000));
  const double longest = wet.echo.GetMaxLineDelay();
  EXPECT_GE(longest, 4800.0);
  EXPECT_EQ(wet.echo.GetTargetDelay(), longest);
  EXPECT_EQ(PeakIndex(output[0]), static_cast<int>(longest) + 1);
}

// A delay change glides the delay (90 % in 0.1 s); in Quiet Mode the echo
// fades out, the delay jumps, and the echo fades back in.
TEST(CEcho, DelayChangeGlidesOrFades)
{
  for (bool quiet : {false, true})
  {
    CWetEcho wet(8000.0, 480);
    wet.bench.SetParam(CEcho::kDelay, 500.0);
    wet.bench.SetParam(CEcho::kFeedback, 90.0);
    wet.bench.SetParam(CEcho::kQuietMode, quiet ? 1.0 : 0.0);
    wet.bench.Run(MakeSine(2, 48000, 300.0, 48000.0, 0.5));
    wet.bench.SetParam(CEcho::kDelay, 250.0);
    const Signal output = wet.bench.Run(MakeSine(2, 4800, 300.0, 48000.0, 0.5));
    if (quiet)
    {
      EXPECT_EQ(wet.echo.GetCurrentDelay(), 12000.0) << "jumped at the bottom of the fade";
      // The fade bottoms out after 0.1 s: the echo is silent there.
      EXPECT_LT(std::fabs(output[0][4799]), 0.02f);
      const Signal after = wet.bench.Run(MakeSine(2, 4800, 300.0, 48000.0, 0.5));
      EXPECT_EQ(wet.echo.GetCurrentDelay(), 12000.0);
    }
    else
    {
      EXPECT_NEAR(wet.echo.GetCurrentDelay(), 24000.0 - 0.9 * 12000.0, 2.0);
    }
  }
}

// An idle block that is skipped acts on the lines as silence.
TEST(CEcho, SkippedBlocksKeepTheLinesInTime)
{
  CWetEcho wet(8000.0, 100);
  wet.bench.SetParam(CEcho::kDelay, 10.0);
  wet.bench.SetParam(CEcho::kFeedback, 50.0);
  wet.bench.Run(MakeImpulse(2, 100));
  wet.echo.OnSkipSamples(300);
  const Signal output = wet.bench.Run(MakeConstant(2, 200, 0.0f));
  EXPECT_FLOAT_EQ(output[0][481 - 400], 0.5f);
}

} // namespace
