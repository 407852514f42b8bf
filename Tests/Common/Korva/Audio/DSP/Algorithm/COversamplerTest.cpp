/*
 * Checks the half-band filter and the oversampling cascade built from it. Each stage has an
 * interpolator and a decimator, and the caller's operation runs between them at the innermost
 * rate. Samples are processed in place, either a frame of all channels at once or one channel at a
 * time, and the filters keep separate state per channel. Both schemes must therefore give the same
 * output.
 */
#include "Korva/Audio/DSP/Algorithm/COversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Korva::Audio::DSP::Algorithm;

TEST(CHalfBandFilter, CountsOutsideTheTableFallBackToFourAndSteepZeroEmpties)
{
  CHalfBandFilter filter(1, 0);
  // Without the steep flag, 0 counts as out of range like 9 and -1 and selects four coefficients;
  // with the flag, 0 is accepted and leaves the filter without sections.
  for (int count : {0, 9, -1})
  {
    filter.SetCoefficients(count, false);
    EXPECT_EQ(filter.GetCoefficientsCount(), 4) << count;
    EXPECT_DOUBLE_EQ(filter.GetChain0()[0], 0.03583278843106211);
  }
  filter.SetCoefficients(1, true);
  const double steepOne = filter.GetChain1()[0];
  filter.SetCoefficients(1, false);
  EXPECT_EQ(filter.GetChain1()[0], steepOne);
  filter.SetCoefficients(0, true);
  EXPECT_EQ(filter.GetCoefficientsCount(), 0);
  // No sections: gain (x[n] + x[n-1]).
  std::vector<double> out;
  for (double x : {1.0, 2.0, 4.0})
  {
    // ProcessSample overwrites its argument with the output. Each result is half the sum of the
    // current and previous input: (0 + 1) / 2, (1 + 2) / 2, (2 + 4) / 2.
    filter.ProcessSample(0, x);
    out.push_back(x);
  }
  EXPECT_EQ(out, (std::vector<double>{0.5, 1.5, 3.0}));
}

TEST(CHalfBandFilter, ImpulseResponseSumsToOne)
{
  for (bool steep : {false, true})
    for (int count = 1; count <= 6; ++count)
    {
      CHalfBandFilter filter(1, count);
      filter.SetCoefficients(count, steep);
      double sum = 0.0;
      for (int index = 0; index < 1 << 16; ++index)
      {
        double x = index == 0 ? 1.0 : 0.0;
        filter.ProcessSample(0, x);
        // The sum of an impulse response is the gain at DC, so this checks unity gain for each
        // coefficient set. The run is long so that the tail of the recursive filter has died out.
        sum += x;
      }
      EXPECT_NEAR(sum, 1.0, 1e-9) << count << steep;
    }
}

namespace {

// One host sample through the whole cascade, frame-wise, with the identity
// at the innermost rate.
double Through(COversampler& oversampler, double x)
{
  auto identity = [](double*, int) {};
  oversampler.ProcessFrame(&x, 1, oversampler.GetStagesCount(), identity);
  return x;
}

} // namespace

TEST(COversampler, PassesDCAtUnityAndCopiesContinueLikeTheirSource)
{
  COversampler oversampler(1, 2);
  double y = 0.0;
  for (int index = 0; index < 4000; ++index)
    y = Through(oversampler, 1.0);
  EXPECT_NEAR(y, 1.0, 1e-9);
  COversampler copy(oversampler);
  for (int index = 0; index < 100; ++index)
  {
    const double x = std::sin(index * 0.3);
    ASSERT_EQ(Through(copy, x), Through(oversampler, x));
  }
  oversampler.Reset();
  // Zero in gives exactly zero out only if no history is left from the sine.
  EXPECT_EQ(Through(oversampler, 0.0), 0.0);
}

TEST(COversampler, StagesAddedBySetStagesHoldStateForEveryChannelInUse)
{
  COversampler oversampler(4, 0);
  // The stages are created after the channel count was set, so they must take the 4 channels from
  // the oversampler. The 3 is the coefficient count, seen below as the length of chain0 in the
  // last channel's state.
  oversampler.SetStages(2, 3, true);
  ASSERT_EQ(oversampler.GetStagesCount(), 2);
  for (int stage = 0; stage < 2; ++stage)
  {
    EXPECT_EQ(oversampler.GetStage(stage).GetInterpolator().GetChannelsCount(), 4);
    EXPECT_EQ(oversampler.GetStage(stage).GetDecimator().GetChannelsCount(), 4);
    EXPECT_EQ(oversampler.GetStage(stage).GetDecimator().GetState(3).chain0.GetSize(), 3);
  }
  oversampler.SetChannelsCount(4, 2);
  double frame[4] = {1, 1, 1, 1};
  auto identity = [](double*, int) {};
  oversampler.ProcessFrame(frame, 4, 2, identity);
  EXPECT_EQ(frame[0], frame[3]);
}

// One channel's sample through the cascade runs the innermost operation
// 2^stages times and gives what the frame-wise scheme gives that channel.
TEST(COversampler, TheChannelSchemeMatchesTheFrameScheme)
{
  for (int stages : {0, 1, 2})
  {
    COversampler perChannel(2, stages);
    COversampler perFrame(2, stages);
    int calls = 0;
    // A nonlinear operation makes the result depend on the rate it runs at and on the order of the
    // steps, which an identity would not reveal.
    auto square = [&calls](double x) {
      ++calls;
      return x * x - 0.25 * x;
    };
    auto squareFrame = [](double* values, int channels) {
      for (int channel = 0; channel < channels; ++channel)
        values[channel] = values[channel] * values[channel] - 0.25 * values[channel];
    };
    for (int index = 0; index < 300; ++index)
    {
      // The channels carry different signals, so state mixed between them would show as a
      // mismatch.
      double frame[2] = {std::sin(0.07 * index), std::cos(0.03 * index)};
      const double expected[2] = {perChannel.ProcessChannelSample(0, frame[0], stages, square),
                                  perChannel.ProcessChannelSample(1, frame[1], stages, square)};
      perFrame.ProcessFrame(frame, 2, stages, squareFrame);
      ASSERT_DOUBLE_EQ(frame[0], expected[0]) << stages << " stages, sample " << index;
      ASSERT_DOUBLE_EQ(frame[1], expected[1]) << stages << " stages, sample " << index;
    }
    // 300 samples on 2 channels make 600 calls without stages, 1200 with one and 2400 with two.
    EXPECT_EQ(calls, 600 << stages);
  }
}
