#include "Korva/Audio/DSP/Filters/Analysis/CPeakMeter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <functional>

namespace Korva::Audio::DSP::Filters {
namespace {

using Testing::CTestAudioStreams;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 480;

struct CMeterFixture
{
  explicit CMeterFixture(int channels = 1) : meter(MakeSettings(channels)), input(channels, kBlock), unused(0, kBlock)
  {
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kBlock;
    init.outputsCount = 0;
    meter.Initialize(init, kSampleRate);
  }
  static CPeakMeterSettings MakeSettings(int channels)
  {
    CPeakMeterSettings settings;
    settings.channelsCount = channels;
    return settings;
  }
  // Blocks of 10 ms, the signal a function of the absolute sample index.
  void Run(int blocks, const std::function<float(int64_t)>& signal, int hostValue = 1)
  {
    for (int b = 0; b < blocks; ++b)
    {
      input.Fill([&](int, int k) { return signal(position + k); });
      FilterProcessRecord record;
      record.inputs = &input.Streams();
      record.outputs = &unused.Streams();
      record.samplesCount = kBlock;
      record.hostValue = hostValue;
      meter.Process(record);
      position += kBlock;
    }
    meter.UpdateOutputParams();
  }
  double Output(int index) const { return meter.GetOutputParamsValues().GetValue(index); }
  void SetInput(int index, double value)
  {
    CFilterProperties properties;
    properties.InitFromFilter(meter);
    properties.ClearAllDirty();
    properties.GetInputParamsValues().SetValue(index, value);
    properties.GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
    meter.SetProperties(properties);
  }

  CPeakMeter meter;
  CTestAudioStreams input;
  CTestAudioStreams unused;
  int64_t position = 0;
};

float Sine(int64_t k)
{
  return static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(k) / kSampleRate));
}

TEST(CPeakMeterTest, FullScaleSineRisesAtOnceThenReleasesAndHolds)
{
  CMeterFixture f;
  f.Run(1, Sine);
  EXPECT_NEAR(f.Output(CPeakMeter::kPeak), 0.0, 0.01);
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 0.0);
  f.Run(40, [](int64_t) { return 0.0f; }); // 400 ms of silence
  EXPECT_NEAR(f.Output(CPeakMeter::kPeak), -20.0, 0.2);
  EXPECT_NEAR(f.Output(CPeakMeter::kPeakHold), 0.0, 0.01) << "held for 1.5 s";
  EXPECT_NEAR(f.Output(CPeakMeter::kPeakMax), 0.0, 0.01);
  f.Run(110 + 100, [](int64_t) { return 0.0f; }); // to 1.5 s past the hold start, then 1 s of fall
  EXPECT_NEAR(f.Output(CPeakMeter::kPeakHold), -15.0, 1.0);
}

TEST(CPeakMeterTest, OnlyValuesAboveFullScaleClipUntilClipReset)
{
  CMeterFixture f;
  f.Run(1, [](int64_t) { return 1.0f; });
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 0.0);
  f.Run(1, [](int64_t k) { return k == 500 ? 1.0001f : 0.5f; });
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 1.0);
  f.Run(5, [](int64_t) { return 0.0f; });
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 1.0);
  f.SetInput(CPeakMeter::kClipReset, 1.0);
  f.Run(1, [](int64_t) { return 0.0f; });
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 0.0);
}

TEST(CPeakMeterTest, DefaultTailCoversReleaseAndHoldFall)
{
  CMeterFixture f;
  EXPECT_EQ(f.meter.GetTailSize(), 264000);
}

TEST(CPeakMeterTest, NamesCarryTheChannelOnlyWithSeveralChannels)
{
  CPeakMeter one(CMeterFixture::MakeSettings(1));
  ASSERT_EQ(one.GetOutputParamsInfo().GetCount(), 4);
  EXPECT_STREQ(one.GetOutputParamsInfo().GetAt(1)->GetName(), "Peak Hold");
  CPeakMeter eight(CMeterFixture::MakeSettings(8));
  ASSERT_EQ(eight.GetOutputParamsInfo().GetCount(), 32);
  EXPECT_STREQ(eight.GetOutputParamsInfo().GetAt(0)->GetName(), "Peak(1)");
  EXPECT_STREQ(eight.GetOutputParamsInfo().GetAt(31)->GetName(), "Clipped(8)");
  EXPECT_EQ(eight.GetOutputParamsInfo().GetAt(31)->GetType(), DataModel::Objects::kBoolean);
  EXPECT_EQ(eight.GetOutputParamsValues().GetValue(4), -60.0);
  ASSERT_EQ(eight.GetInputParamsInfo().GetCount(), CPeakMeter::kInputsCount);
  EXPECT_STREQ(eight.GetInputParamsInfo().GetAt(CPeakMeter::kHoldResetSpeed)->GetUnit(), "dB/s");
  EXPECT_EQ(eight.GetProcessInfo().GetOutputsInfo().GetCount(), 0);
}

TEST(CPeakMeterTest, DisplayOnlyMeterWithoutGUIReadsTheFloor)
{
  CMeterFixture f;
  f.Run(3, Sine, 0);
  EXPECT_EQ(f.Output(CPeakMeter::kPeak), -60.0);
}

TEST(CPeakMeterTest, ResetDropsLevelsButKeepsMaximumAndClip)
{
  CMeterFixture f;
  f.Run(1, [](int64_t) { return 2.0f; });
  f.meter.Reset();
  f.meter.UpdateOutputParams();
  EXPECT_EQ(f.Output(CPeakMeter::kPeak), -60.0);
  EXPECT_EQ(f.Output(CPeakMeter::kPeakMax), 0.0);
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 1.0);
}

TEST(CPeakMeterTest, FourOrMoreChannelsMeasureOnTheWorker)
{
  CMeterFixture three(3);
  EXPECT_FALSE(three.meter.HasWorkerTask());
  CMeterFixture eight(8);
  ASSERT_TRUE(eight.meter.HasWorkerTask());
  EXPECT_EQ(eight.meter.GetTailSize(), 264000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool measured = false;
  while (!measured && std::chrono::steady_clock::now() < deadline)
  {
    eight.Run(1, [](int64_t) { return 0.5f; });
    measured = std::fabs(eight.Output(7 * CPeakMeter::kOutputsPerChannel + CPeakMeter::kPeak) + 6.0206) < 0.01;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(measured) << "channel 8 of the worker's published bank";
  // A reset drops the levels measured so far, not those of audio still queued
  // for the worker; on a loaded machine the worker may take those after the
  // reset, so the reset is repeated until no queued block is left to raise
  // the levels again.
  const auto resetDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool cleared = false;
  while (!cleared && std::chrono::steady_clock::now() < resetDeadline)
  {
    eight.meter.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    eight.meter.UpdateOutputParams();
    cleared = eight.Output(CPeakMeter::kPeak) == -60.0;
  }
  EXPECT_TRUE(cleared);
}

// A host that prepares again (another rate) while the worker measures: the
// worker stops before the rate and the channels in use change under it
// (ThreadSanitizer sees the step read them otherwise), and the meter goes on
// at the new rate.
TEST(CPeakMeterTest, APreparationWhileTheWorkerMeasuresTakesTheNewRate)
{
  CMeterFixture eight(8);
  ASSERT_TRUE(eight.meter.HasWorkerTask());
  for (int round = 0; round < 20; ++round)
  {
    eight.Run(2, Sine);
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kBlock;
    init.outputsCount = 0;
    eight.meter.Initialize(init, round % 2 == 0 ? kSampleRate : 2.0 * kSampleRate);
  }
  EXPECT_TRUE(eight.meter.HasWorkerTask());
  EXPECT_NEAR(eight.meter.GetTailSize(), 2 * 264000, 2) << "the tail at 96 kHz";
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
