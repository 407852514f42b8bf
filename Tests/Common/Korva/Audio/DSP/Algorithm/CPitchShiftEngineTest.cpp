#include "Korva/Audio/DSP/Algorithm/CPitchAnalysis.h"
#include "Korva/Audio/DSP/Algorithm/CPitchShiftEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using Korva::Audio::DSP::Algorithm::CPitchAnalysis;
using Korva::Audio::DSP::Algorithm::CPitchShiftEngine;
using Korva::Audio::DSP::Algorithm::CPitchShiftVoice;

namespace {

CPitchShiftVoice MakeVoice(int mode, double windowLength, int lineSize = 4096)
{
  CPitchShiftVoice voice;
  (void)voice.engine.SetMode(mode);
  voice.engine.SetWindowLength(windowLength);
  voice.state.SetLineSize(lineSize);
  voice.state.Clear();
  return voice;
}

std::vector<double> Shift(CPitchShiftVoice& voice, const std::vector<double>& input)
{
  std::vector<double> output(input);
  for (double& x : output)
    voice.Process(x);
  return output;
}

std::vector<double> Ramp(int count)
{
  std::vector<double> values(count);
  for (int index = 0; index < count; ++index)
    values[index] = 1.0 + index;
  return values;
}

} // namespace

TEST(CPitchShiftEngine, SetModeReportsTapCountChangesAndKeepsTheLengthPerTap)
{
  CPitchShiftEngine engine;
  EXPECT_EQ(engine.GetExtraTaps(), 2);
  engine.SetWindowLength(3000.0);
  EXPECT_TRUE(engine.SetMode(CPitchShiftEngine::kRegular));
  EXPECT_EQ(engine.GetExtraTaps(), 1);
  EXPECT_DOUBLE_EQ(engine.GetWindowLength(), 2000.0);
  EXPECT_FALSE(engine.SetMode(CPitchShiftEngine::kRegular));
  EXPECT_FALSE(engine.SetMode(5)) << "an unknown mode acts as Regular";
  EXPECT_FALSE(engine.SetMode(CPitchShiftEngine::kFast));
  EXPECT_DOUBLE_EQ(engine.GetWindowLength(), 2000.0);
  EXPECT_TRUE(engine.SetMode(CPitchShiftEngine::kSmooth));
  EXPECT_DOUBLE_EQ(engine.GetWindowLength(), 3000.0);
}

// The windows of taps spaced evenly through the sweep add up to a constant:
// 1 in Regular, 1.5 in Smooth; in Fast 1 while the main tap is in the first
// half, at most 1.5 in the second.
TEST(CPitchShiftEngine, WindowsOfTheTapsSumAsTheModeIntends)
{
  for (int mode : {0, 1, 2})
  {
    CPitchShiftEngine engine;
    (void)engine.SetMode(mode);
    const int taps = engine.GetExtraTaps();
    for (int step = 0; step < 1000; ++step)
    {
      const double p = step / 1000.0;
      double sum = engine.ReadMainWindow(p);
      for (int tap = 1; tap <= taps; ++tap)
        sum += engine.ReadExtraWindow(std::fmod(p + tap / (taps + 1.0), 1.0));
      SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << p);
      if (mode == 1)
        ASSERT_NEAR(sum, 1.0, 1e-12);
      else if (mode == 2)
        ASSERT_NEAR(sum, 1.5, 2e-4);
      else if (p < 0.5)
        ASSERT_NEAR(sum, 1.0, 2e-4);
      else
        ASSERT_TRUE(sum >= 1.0 - 1e-12 && sum <= 1.5 + 1e-12) << sum;
    }
  }
}

// Rate 0 from phase 0: the main tap sits at delay 0 with weight 0, so the
// output is the input at the extra taps' delays: half the window in Regular,
// a third and two thirds (each weighted 0.75, within the linear reading of
// the 129-point table) in Smooth.
TEST(CPitchShiftEngine, AtRateZeroTheExtraTapsGiveTheInputDelayed)
{
  const std::vector<double> input = Ramp(3000);
  CPitchShiftVoice regular = MakeVoice(CPitchShiftEngine::kRegular, 1000.0);
  const std::vector<double> delayed = Shift(regular, input);
  for (int index = 500; index < 3000; ++index)
    ASSERT_DOUBLE_EQ(delayed[index], input[index - 500]) << index;
  CPitchShiftVoice smooth = MakeVoice(CPitchShiftEngine::kSmooth, 900.0);
  const std::vector<double> echoes = Shift(smooth, input);
  for (int index = 600; index < 3000; ++index)
  {
    const double expected = 0.75 * input[index - 300] + 0.75 * input[index - 600];
    ASSERT_NEAR(echoes[index], expected, 2e-4 * expected) << index;
  }
}

// A delay that shortens by r per sample raises the pitch by the ratio 1 + r:
// one semitone up in Regular with a window of 1000 samples. The correlation
// with the expected tone over the second half second dominates that with the
// original tone and with two semitones up.
TEST(CPitchShiftEngine, ASemitoneUpRaisesASteadySineBySemitone)
{
  const double rate = 48000.0;
  const double frequency = 440.0;
  const double ratio = std::exp2(1.0 / 12.0);
  CPitchShiftVoice voice = MakeVoice(CPitchShiftEngine::kRegular, 1000.0);
  voice.engine.SetRate(1.0 - ratio);
  std::vector<double> input(96000);
  for (size_t index = 0; index < input.size(); ++index)
    input[index] = std::sin(2.0 * std::numbers::pi * frequency * index / rate);
  const std::vector<double> output = Shift(voice, input);
  auto power = [&](double f) {
    double re = 0.0, im = 0.0;
    for (size_t index = 48000; index < output.size(); ++index)
    {
      re += output[index] * std::cos(2.0 * std::numbers::pi * f * index / rate);
      im += output[index] * std::sin(2.0 * std::numbers::pi * f * index / rate);
    }
    return re * re + im * im;
  };
  EXPECT_GT(power(frequency * ratio), 100.0 * power(frequency));
  EXPECT_GT(power(frequency * ratio), 100.0 * power(frequency * ratio * ratio));
}

TEST(CPitchShiftEngine, ACopiedVoiceKeepsItsOwnLine)
{
  CPitchShiftVoice voice = MakeVoice(CPitchShiftEngine::kSmooth, 1200.0);
  voice.engine.SetRate(-0.3);
  (void)Shift(voice, Ramp(2000));
  CPitchShiftVoice copy = voice;
  ASSERT_NE(copy.state.line.GetData(), voice.state.line.GetData());
  const std::vector<double> more = Ramp(1500);
  EXPECT_EQ(Shift(copy, more), Shift(voice, more));
}

// Without a window (an owner that never set one) the sweep stands still and
// nothing runs away.
TEST(CPitchShiftEngine, NoWindowKeepsThePhaseAtZero)
{
  CPitchShiftVoice voice = MakeVoice(CPitchShiftEngine::kRegular, 0.0);
  voice.engine.SetRate(0.5);
  for (double x : Shift(voice, Ramp(100)))
    ASSERT_TRUE(std::isfinite(x));
  EXPECT_EQ(voice.state.phase, 0.0);
}

// The period estimate stays within the searched lags. A peak at the last lag
// of a range narrowed by an earlier, wider one finds an older normalised
// value beyond it; that value would put the parabola's vertex below lag 0
// (and the note into a logarithm of a negative number).
TEST(CPitchAnalysis, APeakAtTheEndOfTheRangeIgnoresOlderValuesBeyondIt)
{
  CPitchAnalysis::ChannelState state;
  state.Size(10);
  const double sums[5] = {1.0, 0.5, -0.1, 0.3, 0.95};
  for (int lag = 0; lag < 5; ++lag)
    state.accumulators[lag] = sums[lag];
  // Left by a search over up to 10 lags.
  state.normalised[5] = 1.61;
  const double period = state.EstimatePeriod(1, 5, 0.9);
  EXPECT_GE(period, 1.0);
  EXPECT_LT(period, 5.0);
  EXPECT_DOUBLE_EQ(period, 4.0);
}

TEST(CPitchAnalysis, APeakInsideTheRangeIsRefinedByItsParabola)
{
  CPitchAnalysis::ChannelState state;
  state.Size(10);
  const double sums[8] = {1.0, 0.5, -0.1, 0.3, 0.92, 0.96, 0.5, 0.2};
  for (int lag = 0; lag < 8; ++lag)
    state.accumulators[lag] = sums[lag];
  const double d = 2.0 * 0.96 - (0.92 + 0.5);
  EXPECT_DOUBLE_EQ(state.EstimatePeriod(1, 8, 0.9), 5.0 + (0.5 - 0.92) / (2.0 * d));
  EXPECT_NEAR(state.ClarityAt(5.0), 0.96, 1e-12);
  EXPECT_EQ(state.ClarityAt(10.0), 0.0);
  state.accumulators[0] = 0.0;
  EXPECT_EQ(state.EstimatePeriod(1, 8, 0.9), 0.0) << "silence";
}

// Narrowed lag ranges stay within the lags the arrays were sized for.
TEST(CPitchAnalysis, TheRangeNeverExceedsTheSizedLags)
{
  CPitchAnalysis analysis;
  analysis.Size(551);
  analysis.SetRange(600);
  EXPECT_EQ(analysis.GetMaxLag(), 551);
  analysis.SetRange(183);
  EXPECT_EQ(analysis.GetMaxLag(), 183);
  EXPECT_DOUBLE_EQ(analysis.GetSmoothing(0), std::exp(-std::log(10.0) / (2.0 * (0.9 + 18.3))));
}
