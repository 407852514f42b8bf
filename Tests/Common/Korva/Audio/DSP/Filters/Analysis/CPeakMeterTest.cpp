/*
 * Feeds the peak meter synthetic blocks and compares its levels with values worked out by hand or
 * by a second, plain implementation. The fixture counts an absolute sample position, so a signal
 * runs on without a seam from one call of Run to the next. Levels become readable through
 * UpdateOutputParams, which therefore follows processing and resets. A meter with a worker
 * measures asynchronously, so tests that wait for its levels poll with a deadline; the comparison
 * with the plain implementation uses few enough channels to have no worker and can check after
 * every block.
 */
#include "Korva/Audio/DSP/Filters/Analysis/CPeakMeter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include <thread>
#include <functional>

namespace Korva::Audio::DSP::Filters {
namespace {

using Testing::CTestAudioStreams;

constexpr double kSampleRate = 48000.0;
// One block is 480 / 48000 = 10 ms, so 150 blocks make 1.5 s.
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
      // The lambda reads position by reference, so it must move on only after the block has been
      // filled.
      input.Fill([&](int, int k) { return signal(position + k); });
      FilterProcessRecord record;
      record.inputs = &input.Streams();
      record.outputs = &unused.Streams();
      record.samplesCount = kBlock;
      record.hostValue = hostValue;
      meter.Process(record);
      position += kBlock;
    }
    // Published once after the last block: Output shows the state at the end of the run, not that
    // of the blocks between.
    meter.UpdateOutputParams();
  }
  double Output(int index) const { return meter.GetOutputParamsValues().GetValue(index); }
  // Starts from the meter's current values and clears every dirty flag, so that the one parameter
  // written here is the only one marked as changed.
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
  // Has no channels, as the meter puts out no audio, but gives the process record a valid outputs
  // pointer.
  CTestAudioStreams unused;
  int64_t position = 0;
};

// 1 kHz at 48 kHz has 48 samples per period, so sample 12 hits the crest of exactly 1.0: 0 dB, and
// not yet clipping.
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
  // The release takes the level down by 20 dB in 400 ms.
  EXPECT_NEAR(f.Output(CPeakMeter::kPeak), -20.0, 0.2);
  EXPECT_NEAR(f.Output(CPeakMeter::kPeakHold), 0.0, 0.01) << "held for 1.5 s";
  EXPECT_NEAR(f.Output(CPeakMeter::kPeakMax), 0.0, 0.01);
  f.Run(110 + 100, [](int64_t) { return 0.0f; }); // to 1.5 s past the hold start, then 1 s of fall
  // One second at 15 dB/s takes the held 0 dB to -15 dB.
  EXPECT_NEAR(f.Output(CPeakMeter::kPeakHold), -15.0, 1.0);
}

TEST(CPeakMeterTest, OnlyValuesAboveFullScaleClipUntilClipReset)
{
  CMeterFixture f;
  f.Run(1, [](int64_t) { return 1.0f; });
  EXPECT_EQ(f.Output(CPeakMeter::kClipped), 0.0);
  // The first run covered samples 0 to 479, so sample 500 falls into this block. A single sample
  // above 1.0 is enough to set the flag.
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
  // 1.5 s of hold plus the fall from 0 to -60 dB at 15 dB/s, 4 s, make 5.5 s, or 264000 samples at
  // 48 kHz.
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
  // Outputs are grouped by channel, four each: index 31 = 7 * 4 + 3 is the last output of channel
  // 8.
  EXPECT_STREQ(eight.GetOutputParamsInfo().GetAt(31)->GetName(), "Clipped(8)");
  EXPECT_EQ(eight.GetOutputParamsInfo().GetAt(31)->GetType(), DataModel::Objects::kBoolean);
  // Index 4 is the peak of channel 2. It reads the floor even before Initialize.
  EXPECT_EQ(eight.GetOutputParamsValues().GetValue(4), -60.0);
  ASSERT_EQ(eight.GetInputParamsInfo().GetCount(), CPeakMeter::kInputsCount);
  EXPECT_STREQ(eight.GetInputParamsInfo().GetAt(CPeakMeter::kHoldResetSpeed)->GetUnit(), "dB/s");
  EXPECT_EQ(eight.GetProcessInfo().GetOutputsInfo().GetCount(), 0);
}

TEST(CPeakMeterTest, DisplayOnlyMeterWithoutGUIReadsTheFloor)
{
  CMeterFixture f;
  // A host value of 0 stands for no open GUI. The sine would otherwise read about 0 dB.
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
  // An amplitude of 2.0 is about +6 dB, so the 0.0 also shows that the maximum is capped at its
  // default ceiling.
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
  // Process can return before the worker has measured the block, so blocks are fed until the level
  // shows up: 20 * log10(0.5) = -6.0206 dB.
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
    // Even rounds prepare at 48 kHz, odd ones at 96 kHz. The last round is 19, so the meter ends
    // at 96 kHz, which the tail check below relies on.
    eight.meter.Initialize(init, round % 2 == 0 ? kSampleRate : 2.0 * kSampleRate);
  }
  EXPECT_TRUE(eight.meter.HasWorkerTask());
  EXPECT_NEAR(eight.meter.GetTailSize(), 2 * 264000, 2) << "the tail at 96 kHz";
}

// The measurement as plain per-sample code with branches, step by step as
// the meter defines it: the meter must agree with it bit for bit.
struct SReferenceChannel
{
  // Samples since the envelope last rose, counted up to the hold time; the release starts after
  // that.
  int envelopeHeld = 0;
  double value = 0.0;
  bool clipped = false;
  // Raised by Step and never lowered, as the reference has no reset.
  double maximum = 0.0;
  // The same count for the peak hold, which waits for its own, separate time.
  int holdHeld = 0;
  double hold = 0.0;
};

// One parameter set for the comparison. The instantiation below fills it by position, so the order
// of the fields matters. Times are in milliseconds, fall is in dB per second and minimumLevel in
// dB.
struct SMeterSetting
{
  double attack, hold, release, meterHold, fall;
  // Must stay below the number of channels at which the meter moves its work to the worker; the
  // test asserts this.
  int channels;
  int blockSize;
  double minimumLevel;
};

class CReferenceMeter
{
public:
  explicit CReferenceMeter(const SMeterSetting& s) : m_setting(s), m_channels(static_cast<size_t>(s.channels))
  {
    const double rate = kSampleRate;
    // The fall per sample as a power of ten: 15 dB/s gives 15 / (20 * 48000), and 48000 such steps
    // multiply the level by 10^-0.75, which is -15 dB.
    const double fallRate = s.fall / (20.0 * rate);
    // The envelope's hold is rounded to the nearest sample, while the meter hold below is
    // truncated. Treating both alike could shift a release by one sample and break the exact
    // match.
    m_holdSamples = static_cast<int>(s.hold * rate * 0.001 + 0.5);
    m_release = Decay(s.release);
    m_attack = Decay(s.attack);
    m_meterHoldSamples = static_cast<int>(s.meterHold * rate * 0.001);
    m_holdFall = fallRate == 0.0 ? 1.0 : std::pow(10.0, -fallRate);
  }
  void Block(int channel, const float* samples, bool silent, int count)
  {
    SReferenceChannel& c = m_channels[static_cast<size_t>(channel)];
    const double floor = std::pow(10.0, m_setting.minimumLevel / 20.0);
    // A silent block is skipped once both levels are at or below the floor. The levels and
    // counters then stay frozen rather than decay further, and a later block goes on from them.
    // Above the floor, a silent block is stepped through as zeros, whatever its samples hold.
    if (silent && c.value <= floor && c.hold <= floor)
      return;
    for (int k = 0; k < count; ++k)
      Step(c, silent ? 0.0 : std::fabs(static_cast<double>(samples[k])));
  }
  // Zero has no logarithm and reads as the floor. The ceiling is applied last, so it wins over the
  // floor.
  double Level(double amplitude, double ceiling) const
  {
    const double decibels = amplitude > 0.0 ? 20.0 * std::log10(amplitude) : m_setting.minimumLevel;
    return std::min(ceiling, std::max(m_setting.minimumLevel, decibels));
  }
  const SReferenceChannel& Channel(int channel) const { return m_channels[static_cast<size_t>(channel)]; }

private:
  // Factor per sample that shrinks the distance to the target to a tenth, or by 20 dB, within the
  // given time: 400 ms are 19200 samples, so the factor is 10^(-1/19200). A time of 0 returns 0,
  // which makes the level jump to the target and avoids a division by zero.
  static double Decay(double milliseconds)
  {
    if (milliseconds * kSampleRate * 0.001 == 0.0)
      return 0.0;
    return std::exp(-1000.0 * std::log(10.0) / (milliseconds * kSampleRate));
  }
  // Turns values with an exponent field of 0 or 1 into zero, that is magnitudes below 2^-1021.
  // This covers all denormals and the lowest range of normal numbers; the mask leaves the sign
  // out.
  static double Flush(double value)
  {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return ((bits >> 52) & 0x7ffu) < 2 ? 0.0 : value;
  }
  // Advances one channel by one sample. The envelope moves first and the maximum and peak hold
  // follow its new, flushed value. Both this order and the form (value - target) * factor + target
  // must stay, since another arrangement would round differently and the comparison is exact.
  void Step(SReferenceChannel& c, double magnitude) const
  {
    // A rise must be strict: a magnitude equal to the envelope counts towards the hold.
    if (magnitude > c.value)
    {
      c.envelopeHeld = 0;
      c.value = (c.value - magnitude) * m_attack + magnitude;
    }
    else if (c.envelopeHeld < m_holdSamples)
      ++c.envelopeHeld;
    else
      c.value = (c.value - magnitude) * m_release + magnitude;
    // Tests the raw magnitude, not the envelope, so a slow attack cannot hide a clipped sample.
    if (magnitude > 1.0)
      c.clipped = true;
    c.value = Flush(c.value);
    c.maximum = std::max(c.maximum, c.value);
    if (c.value > c.hold)
    {
      c.holdHeld = 0;
      c.hold = c.value;
    }
    else if (c.holdHeld < m_meterHoldSamples)
      ++c.holdHeld;
    else
      c.hold = Flush((c.hold - c.value) * m_holdFall + c.value);
  }

  SMeterSetting m_setting;
  std::vector<SReferenceChannel> m_channels;
  int m_holdSamples = 0;
  double m_release = 0.0;
  double m_attack = 0.0;
  int m_meterHoldSamples = 0;
  double m_holdFall = 1.0;
};

// Segments of signal, each a function of (channel, absolute sample), and
// whether the segment's blocks come flagged silent on the first channel.
struct SSegment
{
  const char* name;
  int samples;
  std::function<float(int, int64_t)> signal;
  bool firstChannelFlaggedSilent;
};

// Noise computed from channel and sample index alone, so every run and every block size sees the
// same values. The hash is read as a signed 32-bit number and scaled to within 0.9, so it never
// clips.
float Noise(int channel, int64_t k)
{
  uint32_t x = static_cast<uint32_t>(k * 2654435761u) ^ static_cast<uint32_t>(channel * 40503u + 17u);
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return static_cast<float>(static_cast<int32_t>(x)) * (0.9f / 2147483648.0f);
}

std::vector<SSegment> MeterSegments()
{
  // Gives channels 0, 1 and 2 the gains 1, 0.75 and 0.5, so that mixed-up channels show as wrong
  // levels.
  auto scaled = [](int channel) { return 1.0f - 0.25f * static_cast<float>(channel); };
  // The segments run in this order on one meter, so each starts from the levels the one before
  // left behind.
  return {
      {"sine", 4000, [=](int ch, int64_t k) { return scaled(ch) * Sine(k + 7 * ch); }, false},
      {"noise", 4000, [=](int ch, int64_t k) { return scaled(ch) * Noise(ch, k); }, false},
      {"clipping", 1500, [](int ch, int64_t k) { return (k / (40 + ch)) % 2 == 0 ? 1.5f : -1.25f; }, false},
      // Short bursts far apart: the envelope's hold and release, the peak
      // hold's wait and fall, between them.
      {"bursts", 20000,
       [](int ch, int64_t k) { return k % (2500 + 300 * ch) < 30 ? 0.9f - 0.2f * static_cast<float>(ch) : 0.0f; },
       false},
      // Zeros that are not flagged: the envelope and the hold fall into the
      // denormal range and stop at zero.
      {"zeros", 40000, [](int, int64_t) { return 0.0f; }, false},
      {"tiny", 2000, [](int ch, int64_t k) { return k % 3 == 0 ? 1e-30f * static_cast<float>(ch + 1) : 0.0f; }, false},
      {"flagged silent", 6000, [](int, int64_t k) { return k % 100 == 0 ? 0.5f : 0.0f; }, true},
      {"sine again", 3000, [](int ch, int64_t k) { return 0.3f * Sine(3 * k + ch); }, false},
  };
}

class CPeakMeterAgainstReference : public testing::TestWithParam<SMeterSetting>
{};

TEST_P(CPeakMeterAgainstReference, EveryOutputAfterEveryBlockEqualsThePlainStepsBitForBit)
{
  const SMeterSetting setting = GetParam();
  CPeakMeterSettings settings;
  settings.channelsCount = setting.channels;
  settings.minimumLevel = setting.minimumLevel;
  // The clipping segment reaches 1.5, about 3.5 dB. Ceilings of 100 dB keep such levels uncapped
  // and match the ceiling passed to the reference.
  settings.maximumLevel = 100.0;
  settings.peakMaxCeiling = 100.0;
  settings.displayOnly = false;
  CPeakMeter meter(settings);
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = setting.blockSize;
  init.outputsCount = 0;
  meter.Initialize(init, kSampleRate);
  // Without a worker, the levels of a block are complete when Process returns, which the check
  // after each block needs.
  ASSERT_FALSE(meter.HasWorkerTask());
  CFilterProperties properties;
  properties.InitFromFilter(meter);
  properties.ClearAllDirty();
  const std::pair<int, double> inputs[] = {{CPeakMeter::kAttack, setting.attack},
                                           {CPeakMeter::kHold, setting.hold},
                                           {CPeakMeter::kRelease, setting.release},
                                           {CPeakMeter::kMeterHold, setting.meterHold},
                                           {CPeakMeter::kHoldResetSpeed, setting.fall}};
  for (const auto& [index, value] : inputs)
  {
    properties.GetInputParamsValues().SetValue(index, value);
    properties.GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
  }
  meter.SetProperties(properties);

  CReferenceMeter reference(setting);
  CTestAudioStreams input(setting.channels, setting.blockSize);
  CTestAudioStreams unused(0, setting.blockSize);
  int64_t position = 0;
  for (const SSegment& segment : MeterSegments())
  {
    // The last block may run past the segment's length: 4000 samples in blocks of 480 take 9
    // blocks, or 4320 samples. Position counts them all, so the next segment starts at 4320.
    for (int done = 0; done < segment.samples; done += setting.blockSize)
    {
      input.Fill([&](int channel, int k) { return segment.signal(channel, position + k); });
      // Set for every channel in every block, so the flag is cleared again after the silent
      // segment.
      for (int channel = 0; channel < setting.channels; ++channel)
        input.Stream(channel).SetSilent(channel == 0 && segment.firstChannelFlaggedSilent);
      FilterProcessRecord record;
      record.inputs = &input.Streams();
      record.outputs = &unused.Streams();
      record.samplesCount = setting.blockSize;
      record.hostValue = 1;
      meter.Process(record);
      meter.UpdateOutputParams();
      for (int channel = 0; channel < setting.channels; ++channel)
      {
        const bool silent = input.Stream(channel).IsSilent();
        reference.Block(channel, input.Stream(channel).GetReadData(), silent, setting.blockSize);
        const SReferenceChannel& expected = reference.Channel(channel);
        const int first = channel * CPeakMeter::kOutputsPerChannel;
        const auto& values = meter.GetOutputParamsValues();
        // Exact equality is intended. A fatal assertion ends the test at the first difference,
        // since the state carries over and later blocks would differ as well.
        ASSERT_EQ(values.GetValue(first + CPeakMeter::kPeak), reference.Level(expected.value, 100.0))
            << segment.name << ", channel " << channel << ", sample " << position;
        ASSERT_EQ(values.GetValue(first + CPeakMeter::kPeakHold), reference.Level(expected.hold, 100.0))
            << segment.name << ", channel " << channel << ", sample " << position;
        ASSERT_EQ(values.GetValue(first + CPeakMeter::kPeakMax), reference.Level(expected.maximum, 100.0))
            << segment.name << ", channel " << channel << ", sample " << position;
        ASSERT_EQ(values.GetValue(first + CPeakMeter::kClipped), expected.clipped ? 1.0 : 0.0)
            << segment.name << ", channel " << channel << ", sample " << position;
      }
      position += setting.blockSize;
    }
  }
}

// A floor of -7000 dB shows the levels down to the denormal range, where
// the -60 dB floor lets silent blocks rest.
INSTANTIATE_TEST_SUITE_P(Settings, CPeakMeterAgainstReference,
                         testing::Values(SMeterSetting{0.0, 0.0, 400.0, 1500.0, 15.0, 1, 480, -60.0},
                                         SMeterSetting{5.0, 10.0, 1.0, 20.0, 60.0, 2, 97, -7000.0},
                                         SMeterSetting{1000.0, 500.0, 3000.0, 3000.0, 0.0, 3, 255, -7000.0},
                                         SMeterSetting{0.5, 2.0, 0.1, 0.0, 30.0, 2, 1, -7000.0},
                                         SMeterSetting{0.0, 0.0, 0.0, 0.0, 0.0, 3, 64, -60.0},
                                         SMeterSetting{20.0, 1.0, 50.0, 5.0, 60.0, 2, 256, -60.0}));

} // namespace
} // namespace Korva::Audio::DSP::Filters
