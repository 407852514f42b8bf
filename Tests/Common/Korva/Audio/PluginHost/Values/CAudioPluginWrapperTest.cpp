/*
 * Checks the wrapper that runs a plug-in at a multiple of the host's sample rate. Audio and MIDI
 * go up to the high rate, through the plug-in and back down, so the tests compare rates, block
 * sizes, latency, tail and event times on both sides of the conversion. Initialize must come
 * before the blocks, and the offline flag of a block can switch the wrapper to a second ratio
 * while it runs. Render drives whole signals through a processor, CProbePlugin records what
 * arrives inside, and the last part of the file builds its process records by hand where MIDI or
 * odd block sizes matter.
 */
#include "Korva/Audio/PluginHost/Values/CAudioPluginWrapper.h"

#include "Support/CTestCellPlugin.h"
#include "Support/CountingAllocator.h"
#include "Support/TestAudioStreams.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using Testing::CTestAudioStreams;
using Testing::CTestCellPlugin;
using Testing::STestPluginLog;
using Testing::STestPluginShape;

// A test plug-in that also keeps what the wrapper gives it: its set-up and
// the times of the MIDI events it is shown.
class CProbePlugin : public CTestCellPlugin
{
public:
  // The log is a private one nobody else reads; the tests look at the fields below instead.
  explicit CProbePlugin(const STestPluginShape& shape) : CTestCellPlugin(shape, std::make_shared<STestPluginLog>()) {}

  void Initialize(const Plugin::ProcessingSettings& settings, double sampleRate) override
  {
    ++initializations;
    lastSampleRate = sampleRate;
    lastBlockSize = settings.maxBlockSize;
  }
  // Notes what arrived before the base class processes the block. The times recorded are in
  // samples at the plug-in's own rate, so at ratio 2 they are twice the host's.
  void Process(const DSP::FilterProcessRecord& record) override
  {
    lastSamples = record.samplesCount;
    if (emitAt >= 0 && record.midiOutput != nullptr)
    {
      MIDI::CMIDIEvent note;
      note.GetWritableData()[0] = 0x90;
      // With emitAt 1 and a high-rate block of 1024 samples the note goes to 1023, the last
      // sample; with 0 it goes to the block's first sample.
      note.SetTime(emitAt < 1 ? emitAt : record.samplesCount - emitAt);
      (void)record.midiOutput->AddEvent(note);
    }
    if (record.midiInput != nullptr)
      for (int i = 0; i < record.midiInput->GetCount(); ++i)
        midiTimes.push_back(record.midiInput->GetAt(i)->GetTime());
    CTestCellPlugin::Process(record);
  }

  int initializations = 0;
  double lastSampleRate = 0;
  int lastBlockSize = 0;
  // Length of the latest block at the plug-in's rate, which the MIDI test uses to rebase a time to
  // the next block.
  int lastSamples = 0;
  // Grows over all blocks and is not cleared, so a test tells the blocks apart by noting the size
  // in between.
  std::vector<double> midiTimes;
  // When 0 or more, one note per block: at time 0 for 0, else that many
  // samples before the block's end.
  double emitAt = -1;
};

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 256;

Plugin::ProcessingSettings Settings(int blockSize = kBlock, bool offline = false)
{
  Plugin::ProcessingSettings settings;
  settings.maxBlockSize = blockSize;
  // The set-up carries the offline mode in this field, whereas each block carries it in its
  // record; a test that renders offline from the start needs it here.
  settings.final = offline;
  return settings;
}

// Runs a signal through a processor block by block; the result has the
// signal's length.
std::vector<float> Render(Plugin::IAudioProcessor& processor, const std::vector<float>& signal, int channels = 2,
                          int block = kBlock, bool offline = false)
{
  // The processor must have been initialised by the caller if it needs that, for blocks at least
  // this long. The record has no MIDI targets set.
  std::vector<float> result;
  CTestAudioStreams inputs(channels, block);
  CTestAudioStreams outputs(channels, block);
  for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(block))
  {
    inputs.Fill([&](int, int k) {
      const size_t index = start + static_cast<size_t>(k);
      // Pads the last block with silence when the signal is not a whole number of blocks; the
      // padding is cut off again when the output is collected.
      return index < signal.size() ? signal[index] : 0.0f;
    });
    DSP::FilterProcessRecord record;
    record.inputs = &inputs.Streams();
    record.outputs = &outputs.Streams();
    record.samplesCount = block;
    record.offline = offline;
    processor.Process(record);
    // Channel 0 stands for all, as every input channel was filled with the same signal.
    for (int k = 0; k < block && start + static_cast<size_t>(k) < signal.size(); ++k)
      result.push_back(outputs.Get(0, k));
  }
  return result;
}

// A band-limited test signal well inside the passband of every quality.
std::vector<float> Tones(int length)
{
  // The amplitudes add up to 0.7 at most, so the sum stays within full scale.
  std::vector<float> signal(static_cast<size_t>(length));
  for (int k = 0; k < length; ++k)
    signal[static_cast<size_t>(k)] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440.0 * k / kSampleRate) +
                                                        0.3 * std::sin(2 * std::numbers::pi * 3100.0 * k / kSampleRate));
  return signal;
}

// Compares magnitudes, so a negative peak counts too. The first of several equal peaks wins, and
// an empty signal gives 0.
int PeakIndex(const std::vector<float>& samples)
{
  int best = 0;
  for (int k = 1; k < static_cast<int>(samples.size()); ++k)
    if (std::fabs(samples[static_cast<size_t>(k)]) > std::fabs(samples[static_cast<size_t>(best)]))
      best = k;
  return best;
}

class CAudioPluginWrapperRatioTest : public testing::TestWithParam<double>
{};

// The same plug-in runs once directly and once wrapped. Directly it delays by its own 32 samples;
// wrapped, those 32 pass at the high rate and shrink to 32 / ratio host samples, with the
// converters' delay on top. The two outputs are therefore shifted by different amounts before they
// are compared.
TEST_P(CAudioPluginWrapperRatioTest, MatchesTheUnwrappedPluginOnceAlignedByTheReportedLatency)
{
  const double ratio = GetParam();
  STestPluginShape shape;
  shape.gain = 0.5f;
  shape.latency = 32;
  CTestCellPlugin direct(shape, std::make_shared<STestPluginLog>());
  CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 2, ratio);
  Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
  processor.Initialize(Settings(), kSampleRate);

  const int latency = processor.GetLatency();
  const std::vector<float> signal = Tones(kBlock * 40);
  const std::vector<float> expected = Render(direct, signal);
  const std::vector<float> wrapped = Render(processor, signal);
  // Past the converters' settling, sample k + latency of the wrapped output
  // is sample k + 32 of the direct one.
  double worst = 0;
  // The larger of the two latencies bounds the loop, which keeps both shifted indices inside their
  // signals.
  for (size_t k = 2048; k + static_cast<size_t>(std::max(latency, shape.latency)) < wrapped.size(); ++k)
    worst = std::max(worst, std::fabs(double(wrapped[k + static_cast<size_t>(latency)]) -
                                      double(expected[k + static_cast<size_t>(shape.latency)])));
  EXPECT_LT(worst, 2e-3) << "ratio " << ratio;
}

TEST_P(CAudioPluginWrapperRatioTest, AnImpulseComesOutAfterTheReportedLatency)
{
  const double ratio = GetParam();
  STestPluginShape shape;
  // 16 divides evenly by each ratio tested (8, 4, 2 and 1 host samples), so the plug-in's share of
  // the latency is whole and the peak can be compared exactly.
  shape.latency = 16;
  CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 2, ratio);
  Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
  processor.Initialize(Settings(), kSampleRate);
  std::vector<float> impulse(kBlock * 8, 0.0f);
  // Sample 300 lies inside the second block (256 to 511), so the impulse meets converters that
  // have already run for a block.
  impulse[300] = 1.0f;
  const std::vector<float> output = Render(processor, impulse);
  EXPECT_EQ(PeakIndex(output) - 300, processor.GetLatency()) << "ratio " << ratio;
}

INSTANTIATE_TEST_SUITE_P(Ratios, CAudioPluginWrapperRatioTest, testing::Values(2.0, 4.0, 8.0, 16.0));

} // namespace
} // namespace Korva::Audio::PluginHost

namespace Korva::Audio::PluginHost {
namespace {

struct STailCase
{
  int tail;
  double ratio;
  int expected;
};

TEST(CAudioPluginWrapper, ReportsTheTailInHostSamplesAtTheRatioInForce)
{
  // A stored ratio of 0 or below counts as 1: no division by zero.
  const STailCase cases[] = {{1000, 4.0, 250}, {1000, 2.0, 500}, {-1, 4.0, -1}, {1000, 0.0, 1000},
                             {1000, -2.0, 1000}, {3, 2.0, 2}, {0, 8.0, 0}};
  // The plug-in counts its tail in high-rate samples, so 1000 at ratio 4 is 250 for the host. A
  // fraction is not cut off: 3 at ratio 2 is 1.5 and reports 2. The -1 is a marker, not a length,
  // and passes through undivided.
  for (const STailCase& c : cases)
  {
    STestPluginShape shape;
    shape.tail = c.tail;
    CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 1, c.ratio);
    wrapper.GetAudioProcessor().Initialize(Settings(), kSampleRate);
    EXPECT_EQ(wrapper.GetAudioProcessor().GetTailSize(), c.expected) << c.tail << " at " << c.ratio;
  }
}

TEST(CAudioPluginWrapper, OfflineTailUsesTheOfflineRatio)
{
  STestPluginShape shape;
  shape.tail = 1000;
  CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 1, 2.0);
  // Quality comes first and the ratio second here, the reverse of the property value's setter of
  // the same name. An offline quality of -1 is what that value holds when none is set.
  wrapper.SetOfflineOversampling(-1, 4.0);
  // Set up as offline, so the tail is 1000 / 4 = 250; the realtime ratio would give 500.
  wrapper.GetAudioProcessor().Initialize(Settings(kBlock, true), kSampleRate);
  EXPECT_EQ(wrapper.GetAudioProcessor().GetTailSize(), 250);
}

// The grid reads a hosted plug-in's dropped events through the processor
// in its cell: the wrapper passes the wrapped plug-in's on.
TEST(CAudioPluginWrapper, PassesOnTheEventsTheWrappedPluginDropped)
{
  auto log = std::make_shared<STestPluginLog>();
  CAudioPluginWrapper wrapper(new CTestCellPlugin({}, log), 1, 2.0);
  const auto* counting = dynamic_cast<const Plugin::IDroppedMIDIEvents*>(&wrapper.GetAudioProcessor());
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->GetDroppedMIDIEventsCount(), 0);
  // Changed after the wrapper was built, so the count has to be fetched from the plug-in on each
  // call.
  log->droppedMIDIEvents = 3;
  EXPECT_EQ(counting->GetDroppedMIDIEventsCount(), 3);
}

// Two wrappers differ only in the plug-in's latency, so the converters' share cancels in the
// difference and 10 / 2 = 5 host samples remain. The bare one shows that the converters add a
// delay of their own.
TEST(CAudioPluginWrapper, LatencyIsThePluginsShareAtTheHighRatePlusTheConverters)
{
  STestPluginShape shape;
  shape.latency = 10;
  CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 1, 2.0);
  CAudioPluginWrapper bare(new CTestCellPlugin({}, std::make_shared<STestPluginLog>()), 1, 2.0);
  wrapper.GetAudioProcessor().Initialize(Settings(), kSampleRate);
  bare.GetAudioProcessor().Initialize(Settings(), kSampleRate);
  EXPECT_EQ(wrapper.GetAudioProcessor().GetLatency() - bare.GetAudioProcessor().GetLatency(), 5);
  EXPECT_GT(bare.GetAudioProcessor().GetLatency(), 0);
}

TEST(CAudioPluginWrapper, RatioOneForwardsTheBlockUnchanged)
{
  auto* probe = new CProbePlugin({});
  // A ratio below 1 counts as 1: the plug-in keeps the host's rate, and with no converter in the
  // path the samples come back bit for bit and without latency.
  CAudioPluginWrapper wrapper(probe, 1, 0.5);
  wrapper.GetAudioProcessor().Initialize(Settings(), kSampleRate);
  EXPECT_EQ(probe->lastSampleRate, kSampleRate);
  const std::vector<float> signal = Tones(kBlock * 2);
  EXPECT_EQ(Render(wrapper.GetAudioProcessor(), signal), signal);
  EXPECT_EQ(wrapper.GetAudioProcessor().GetLatency(), 0);
}

TEST(CAudioPluginWrapper, SwitchesBetweenOfflineAndRealtimeRatesWithoutAllocating)
{
  auto* probe = new CProbePlugin({});
  // The test keeps a plain pointer to the plug-in it hands over and does not delete it, so the
  // pointer is good only while the wrapper holds the plug-in.
  CAudioPluginWrapper wrapper(probe, 1, 2.0);
  wrapper.SetOfflineOversampling(-1, 4.0);
  Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
  processor.Initialize(Settings(), kSampleRate);
  EXPECT_EQ(probe->lastSampleRate, 2 * kSampleRate);
  EXPECT_EQ(probe->lastBlockSize, 2 * kBlock);
  const int realtimeLatency = processor.GetLatency();
  const std::vector<float> signal = Tones(kBlock);

  Testing::CAllocationCounter counter;
  (void)Render(processor, signal, 2, kBlock, true);
  EXPECT_EQ(probe->lastSampleRate, 4 * kSampleRate);
  EXPECT_EQ(probe->lastSamples, 4 * kBlock);
  (void)Render(processor, signal, 2, kBlock, false);
  EXPECT_EQ(probe->lastSampleRate, 2 * kSampleRate);
  EXPECT_EQ(probe->lastSamples, 2 * kBlock);
  (void)Render(processor, signal, 2, kBlock, true);
  // One from the set-up and one for each of the three switches: to offline, back to realtime and
  // to offline again.
  EXPECT_EQ(probe->initializations, 4);
  // Render's own streams allocate before the first block only.
  const auto renderAllocations = counter.GetThreadAllocations();
  counter.Reset();
  CTestAudioStreams inputs(2, kBlock), outputs(2, kBlock);
  DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = kBlock;
  // The streams just created have allocated, so counting starts anew here and covers nothing but
  // the four blocks.
  counter.Reset();
  // Begins with realtime because the last Render left the wrapper offline; that way all four
  // blocks switch and none merely continues.
  for (bool offline : {false, true, false, true})
  {
    record.offline = offline;
    processor.Process(record);
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  (void)renderAllocations;
  record.offline = false;
  processor.Process(record);
  EXPECT_EQ(processor.GetLatency(), realtimeLatency) << "re-priming measures the realtime converters afresh";
}

// Quality 1 and ratio 2.0 are the realtime pair as well. The offline block then needs no other
// rate, and initialising again would throw away the plug-in's state for nothing.
TEST(CAudioPluginWrapper, AnOfflinePairEqualToTheRealtimeOneDoesNotReinitialise)
{
  auto* probe = new CProbePlugin({});
  CAudioPluginWrapper wrapper(probe, 1, 2.0);
  wrapper.SetOfflineOversampling(1, 2.0);
  wrapper.GetAudioProcessor().Initialize(Settings(), kSampleRate);
  (void)Render(wrapper.GetAudioProcessor(), Tones(kBlock), 2, kBlock, true);
  EXPECT_EQ(probe->initializations, 1);
}

// An event has to stay aligned with the audio it belongs to, which the up-sampler delays. Host
// time t therefore reaches the plug-in at (t + input latency) * 2.
TEST(CAudioPluginWrapper, RetimesMIDIEventsAcrossTheRatio)
{
  auto* probe = new CProbePlugin({});
  CAudioPluginWrapper wrapper(probe, 1, 2.0);
  Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
  processor.Initialize(Settings(512), kSampleRate);
  // The up-sampler's latency in host samples, from the reported total.
  CTestAudioStreams inputs(2, 512), outputs(2, 512);
  MIDI::CBufferMIDITarget events(8);
  MIDI::CMIDIEvent note;
  note.GetWritableData()[0] = 0x90;
  note.SetTime(100);
  (void)events.AddEvent(note);
  note.SetTime(500);
  (void)events.AddEvent(note);
  DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = 512;
  record.midiInput = &events.GetEvents();
  processor.Process(record);
  ASSERT_GE(probe->midiTimes.size(), 1u);
  // Solves that relation for the latency using the event at 100; the second event is then
  // predicted from it. It must be less than the reported total, which also holds the
  // down-sampler's share.
  const double inputLatency = probe->midiTimes[0] / 2 - 100;
  EXPECT_GT(inputLatency, 0);
  EXPECT_LT(inputLatency, processor.GetLatency());
  // The event pushed past the block by the latency reaches the plug-in in
  // the next block, rebased to it.
  const MIDI::CBufferMIDITarget none(0);
  // With no new input, an event the plug-in sees in the next block can only be one carried over.
  record.midiInput = &none.GetEvents();
  const size_t shownFirst = probe->midiTimes.size();
  processor.Process(record);
  // Whether the event at 500 is carried depends on the converter: it crosses the end of the
  // 512-sample block once the input latency reaches 12. If that latency were 20, the event would
  // arrive at 520 * 2 - 1024 = 16 of the next block. Otherwise both events are seen in the first
  // block and nothing is subtracted.
  if (shownFirst == 1)
  {
    ASSERT_EQ(probe->midiTimes.size(), 2u);
    EXPECT_DOUBLE_EQ(probe->midiTimes[1], (500 + inputLatency) * 2 - probe->lastSamples);
  }
  else
    EXPECT_DOUBLE_EQ(probe->midiTimes[1], (500 + inputLatency) * 2);
}

TEST(CAudioPluginWrapper, MIDIOutputComesBackAtHostTimesAfterTheOutputLatency)
{
  STestPluginShape shape;
  shape.sendsMIDI = true;
  CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 1, 4.0);
  Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
  processor.Initialize(Settings(), kSampleRate);
  CTestAudioStreams inputs(2, kBlock), outputs(2, kBlock);
  MIDI::CBufferMIDITarget sent(64);
  DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.midiOutput = &sent;
  record.samplesCount = kBlock;
  processor.Process(record);
  ASSERT_EQ(sent.GetStoredCount(), 1);
  // The output latency is not reported separately, so the time is only bounded: later than the
  // block's start, because the note waits for the delayed audio, and still within the block.
  const double time = sent.GetEvents().GetAt(0)->GetTime();
  EXPECT_GT(time, 0);
  EXPECT_LT(time, kBlock);
  // A block shorter than the output latency hands on nothing yet.
  MIDI::CBufferMIDITarget shortBlock(64);
  record.midiOutput = &shortBlock;
  record.samplesCount = 1;
  processor.Process(record);
  EXPECT_EQ(shortBlock.GetStoredCount(), 0);
}

TEST(CAudioPluginWrapper, MIDIOutputCarriedToTheNextBlockKeepsItsTime)
{
  // A note emitted at the high-rate block's last sample leaves the host one
  // high-rate sample before a note emitted at the next block's start.
  constexpr double ratio = 4.0;
  double times[2] = {};
  // Each case gets a fresh plug-in and wrapper, so both start from the same converter state and
  // the two times can be compared.
  for (int which = 0; which < 2; ++which)
  {
    auto* probe = new CProbePlugin({});
    CAudioPluginWrapper wrapper(probe, 1, ratio);
    Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
    processor.Initialize(Settings(), kSampleRate);
    CTestAudioStreams inputs(2, kBlock), outputs(2, kBlock);
    MIDI::CBufferMIDITarget first(64), second(64);
    DSP::FilterProcessRecord record;
    record.inputs = &inputs.Streams();
    record.outputs = &outputs.Streams();
    record.samplesCount = kBlock;
    record.midiOutput = &first;
    // Case 0 emits in the first block at sample 1023 of 1024, which is 255.75 in host samples;
    // case 1 emits at the start of the second, at 256. The output latency moves both into the
    // second block, so the first target stays empty and the times differ by 0.25.
    probe->emitAt = which == 0 ? 1.0 : -1.0;
    processor.Process(record);
    probe->emitAt = which == 0 ? -1.0 : 0.0;
    record.midiOutput = &second;
    processor.Process(record);
    EXPECT_EQ(first.GetStoredCount(), 0) << which;
    ASSERT_EQ(second.GetStoredCount(), 1) << which;
    times[which] = second.GetEvents().GetAt(0)->GetTime();
  }
  EXPECT_DOUBLE_EQ(times[0], times[1] - 1.0 / ratio);
}

TEST(CAudioPluginWrapper, AtAFractionalRatioEveryBlockIsFilledAndContinuous)
{
  // Odd block sizes at ratio 1.5 make the downsampler hand over a sample
  // more or less than asked; outputs are never left with stale samples.
  STestPluginShape shape;
  CTestCellPlugin direct(shape, std::make_shared<STestPluginLog>());
  CAudioPluginWrapper wrapper(new CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), 1, 1.5);
  Plugin::IAudioProcessor& processor = wrapper.GetAudioProcessor();
  processor.Initialize(Settings(), kSampleRate);
  const double omega = 2 * std::numbers::pi * 1000.0 / kSampleRate;
  std::vector<float> signal(20000);
  for (size_t k = 0; k < signal.size(); ++k)
    signal[k] = static_cast<float>(0.5 * std::sin(omega * double(k)));
  std::vector<float> wrapped;
  CTestAudioStreams inputs(2, kBlock), outputs(2, kBlock);
  const int sizes[] = {1, 37, 255, 100, 3, 256, 77};
  for (size_t start = 0, i = 0; start < signal.size(); ++i)
  {
    // The divisor 7 must match the number of sizes. The last block is shortened to what is left of
    // the signal.
    const int n = std::min(sizes[i % 7], static_cast<int>(signal.size() - start));
    inputs.Fill([&](int, int k) { return k < n ? signal[start + static_cast<size_t>(k)] : 0.0f; });
    // The signal peaks at 0.5, so 123 cannot come out of the processing; finding it later means a
    // sample was left unwritten. It is filled in again for each block, or an earlier block's
    // output could hide the gap.
    outputs.Fill([](int, int) { return 123.0f; });
    DSP::FilterProcessRecord record;
    record.inputs = &inputs.Streams();
    record.outputs = &outputs.Streams();
    record.samplesCount = n;
    processor.Process(record);
    for (int k = 0; k < n; ++k)
      wrapped.push_back(outputs.Get(0, k));
    start += static_cast<size_t>(n);
  }
  for (size_t k = 0; k < wrapped.size(); ++k)
    ASSERT_NE(wrapped[k], 123.0f) << "stale sample at " << k;
  // Past the settling the output is one sine of a fixed (fractional) delay:
  // fit a sin + b cos, then a sample slipped anywhere shows as a residual.
  const size_t from = 4096;
  // Sums for a least-squares fit of the output against a sine and a cosine of the known frequency.
  // The fit finds the unknown delay as a phase, so the fractional latency need not be known.
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (size_t k = from; k < wrapped.size(); ++k)
  {
    const double sn = std::sin(omega * double(k)), cs = std::cos(omega * double(k));
    ss += sn * sn, sc += sn * cs, cc += cs * cs, ys += wrapped[k] * sn, yc += wrapped[k] * cs;
  }
  // Stays well away from 0: a period is 48 samples and about 330 of them are summed, which makes
  // ss and cc nearly equal and sc small.
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double worst = 0;
  for (size_t k = from; k < wrapped.size(); ++k)
    worst = std::max(worst, std::fabs(wrapped[k] - (a * std::sin(omega * double(k)) + b * std::cos(omega * double(k)))));
  // The amplitude must come back as the input's 0.5. A slip of one sample would shift the sine by
  // up to 0.5 * 0.131 = 0.065, far above the 0.002 allowed, even if the fit shares the error
  // between the parts before and after it.
  EXPECT_NEAR(std::hypot(a, b), 0.5, 1e-3);
  EXPECT_LT(worst, 2e-3);
}

} // namespace
} // namespace Korva::Audio::PluginHost
