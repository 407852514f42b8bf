/*
 * Checks the resampler against libsamplerate: which converter a mode selects, how much latency
 * Prime reports and how Process counts its output samples. The usual order is to construct with
 * channels and mode, call Prime for a ratio, then Process blocks at that same ratio. Prime returns
 * the latency in output samples, or -1.0 when it fails. The latency tests compare that figure with
 * the measured peak of an impulse, located by PeakPosition.
 */
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Buffers/CResampler.h"

#include <gtest/gtest.h>
#include <samplerate.h>

#include <cmath>
#include <numbers>
#include <vector>

using Korva::Audio::DSP::CAudioStream;
using Korva::Audio::DSP::CAudioStreams;
using Korva::Audio::DSP::CResampler;

namespace {

// The position of the largest magnitude, refined by a parabola through it
// and its neighbours.
double PeakPosition(const std::vector<float>& y)
{
  size_t peak = 0;
  for (size_t i = 1; i < y.size(); ++i)
    if (std::fabs(y[i]) > std::fabs(y[peak]))
      peak = i;
  // A peak at either end lacks a neighbour for the parabola, so its whole index is returned. An
  // empty vector also leaves here, with 0.
  if (peak == 0 || peak + 1 >= y.size())
    return double(peak);
  const double a = y[peak - 1], b = y[peak], c = y[peak + 1];
  // The vertex shifts towards the larger neighbour: for 1, 3, 2 the offset is 0.5 * (1 - 2) / (1 -
  // 6 + 2), about 0.17 of a sample.
  return double(peak) + 0.5 * (a - c) / (a - 2 * b + c);
}

TEST(CResampler, ModesChooseTheConverters)
{
  EXPECT_EQ(CResampler::ConverterType(0), SRC_SINC_FASTEST);
  EXPECT_EQ(CResampler::ConverterType(1), SRC_SINC_MEDIUM_QUALITY);
  EXPECT_EQ(CResampler::ConverterType(2), SRC_SINC_BEST_QUALITY);
  // A mode outside 0 to 2 falls back to the medium converter.
  EXPECT_EQ(CResampler::ConverterType(5), SRC_SINC_MEDIUM_QUALITY);
  const CResampler resampler(3, 2);
  EXPECT_EQ(resampler.GetChannelsCount(), 3);
  EXPECT_EQ(resampler.GetMode(), 2);
}

TEST(CResampler, PrimedLatencyIsTheMeasuredImpulseDelay)
{
  for (const int mode : {0, 1, 2})
  {
    for (const double ratio : {1.0, 2.0, 0.5, 48000.0 / 44100.0, 44100.0 / 48000.0, 4.0})
    {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " ratio " << ratio);
      CResampler resampler(1, mode);
      const double latency = resampler.Prime(ratio);
      ASSERT_GE(latency, 0.0);
      EXPECT_EQ(resampler.GetCarry(), 0.0);

      // A band-limited click a little after the start, so the parabola sees
      // both of its sides.
      const int frames = 4096;
      std::vector<float> input(frames, 0.0f);
      input[0] = 1.0f;
      // Rounding up and adding one leaves room for a fractional last sample.
      std::vector<float> output(size_t(std::ceil(frames * ratio)) + 1);
      CAudioStream in(input.data(), frames);
      CAudioStream out(output.data(), int(output.size()));
      CAudioStreams inputs(1, &in), outputs(1, &out);
      const int produced = resampler.Process(inputs, outputs, frames, ratio);
      // The output must reach past the latency, or the search would find a peak cut off by the end
      // of the block.
      ASSERT_GT(produced, int(latency) + 4);
      output.resize(size_t(produced));
      EXPECT_NEAR(PeakPosition(output), latency, 0.5);
    }
  }
}

TEST(CResampler, WithoutChannelsItCountsAndCarries)
{
  CResampler none(0, 0);
  CAudioStreams empty;
  EXPECT_EQ(none.Process(empty, empty, 100, 1.5), 150);
  EXPECT_EQ(none.GetCarry(), 0.0);
  // 3 * 0.5 gives 1.5: one sample is reported and 0.5 carried. The next identical block reaches
  // 2.0 and returns two, which empties the carry.
  EXPECT_EQ(none.Process(empty, empty, 3, 0.5), 1);
  EXPECT_EQ(none.GetCarry(), 0.5);
  EXPECT_EQ(none.Process(empty, empty, 3, 0.5), 2);
  EXPECT_EQ(none.GetCarry(), 0.0);
  EXPECT_EQ(none.Prime(1.0), 0.0);
}

TEST(CResampler, ConvertsOnlyTheChannelsItHasStreamsFor)
{
  CResampler resampler(2, 0);
  ASSERT_GE(resampler.Prime(2.0), 0.0);
  // There is one input stream for two channels, so the 7.0 fill of the second output must survive
  // untouched.
  std::vector<float> input(256), first(600, 0.0f), second(600, 7.0f);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = float(std::sin(0.05 * double(i)));
  CAudioStream in(input.data(), 256);
  CAudioStream outs[2] = {CAudioStream(first.data(), 600), CAudioStream(second.data(), 600)};
  CAudioStreams inputs(1, &in), outputs(2, outs);
  const int produced = resampler.Process(inputs, outputs, 256, 2.0);
  EXPECT_GT(produced, 400);
  EXPECT_LE(produced, 512);
  EXPECT_EQ(second, std::vector<float>(600, 7.0f));

  // An output stream shorter than the block's capacity is never overrun.
  std::vector<float> shortBuffer(40, 0.0f);
  // The extra element lies just past the 40 samples the stream declares and reveals a write beyond
  // them.
  shortBuffer.push_back(3.0f);
  CAudioStream shortStream(shortBuffer.data(), 40);
  CAudioStreams shortOutputs(1, &shortStream);
  EXPECT_LE(resampler.Process(inputs, shortOutputs, 256, 2.0), 40);
  EXPECT_EQ(shortBuffer[40], 3.0f);
}

TEST(CResampler, RawPullsOneOutputAtATimeAndBadRatiosFail)
{
  CResampler resampler(1, 1);
  ASSERT_GE(resampler.Prime(0.5), 0.0);
  std::vector<float> input(64, 0.25f);
  float sample = 0;
  const float* in[] = {input.data()};
  float* out[] = {&sample};
  const int used = resampler.ProcessRaw(in, out, 64, 1, 0.5);
  EXPECT_GE(used, 1);
  EXPECT_LE(used, 64);

  CResampler bad(2, 0);
  // libsamplerate accepts ratios from 1/256 to 256, and these two lie just outside either end.
  EXPECT_EQ(bad.Prime(1.0 / 300), -1.0);
  EXPECT_EQ(bad.Prime(300), -1.0);
}

} // namespace

TEST(CResampler, PrimingAUsedResamplerMeasuresTheSameLatency)
{
  CResampler resampler(1, 1);
  const double fresh = resampler.Prime(2.0);
  std::vector<float> input(256, 0.5f), output(600);
  CAudioStream in(input.data(), 256);
  CAudioStream out(output.data(), 600);
  CAudioStreams inputs(1, &in), outputs(1, &out);
  for (int block = 0; block < 4; ++block)
    (void)resampler.Process(inputs, outputs, 256, 2.0);
  // Exact equality holds only if Prime discards the history left by the four blocks.
  EXPECT_EQ(resampler.Prime(2.0), fresh);
}
