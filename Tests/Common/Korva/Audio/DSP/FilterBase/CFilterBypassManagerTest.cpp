#include "Common/Korva/Audio/DSP/CTestGainFilter.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CFilterBypassManager.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CTestGainFilter;

namespace {

// A filter behind a bypass manager, fed blocks of a constant input.
class CBypassFixture
{
public:
  CBypassFixture(int inputs, int outputs, int blockSize, int latency = 0, double sampleRate = 44100.0,
                 int sideChainChannels = 0)
      : filter(inputs, outputs, 0, latency), m_blockSize(blockSize)
  {
    if (sideChainChannels > 0)
      filter.SetSideChainBuses(inputs - sideChainChannels, sideChainChannels);
    FilterInitRecord init;
    init.maxBlockSize = blockSize;
    init.applyDefaults = true;
    filter.Initialize(init, sampleRate);
    filter.OnInputParamsChanged(CParamsValues(1, &kGain));
    manager.Prepare(&filter, blockSize, sampleRate);
    manager.SetRampTime(10.0);
    m_inputs.SetSize(inputs);
    m_outputs.SetSize(outputs);
    for (int channel = 0; channel < inputs; ++channel)
      m_inputs.GetItem(channel).SetSize(blockSize);
    for (int channel = 0; channel < outputs; ++channel)
      m_outputs.GetItem(channel).SetSize(blockSize);
    record.inputs = &m_inputs;
    record.outputs = &m_outputs;
    record.samplesCount = blockSize;
  }

  // Runs one block, input channel i holding input + i, and answers an output
  // channel.
  std::vector<float> Run(float input, int channel = 0)
  {
    Feed(input);
    return Output(channel);
  }
  std::vector<float> RunIdle(int channel = 0)
  {
    FeedIdle();
    return Output(channel);
  }
  void Feed(float input)
  {
    for (int index = 0; index < m_inputs.GetCount(); ++index)
      std::fill_n(m_inputs.GetItem(index).GetWriteData(), m_blockSize, input + index);
    manager.Process(record);
  }
  // Answers whether the filter ran.
  bool FeedIdle()
  {
    for (int index = 0; index < m_inputs.GetCount(); ++index)
      m_inputs.GetItem(index).SetSilent(true);
    return manager.ProcessIdle(record);
  }
  std::vector<float> Output(int channel) const
  {
    const IAudioStream& stream = *m_outputs.GetAt(channel);
    return std::vector<float>(stream.GetReadData(), stream.GetReadData() + stream.GetSize());
  }

  static constexpr double kGain = 2.0;
  CTestGainFilter filter;
  CFilterBypassManager manager;
  FilterProcessRecord record;

private:
  int m_blockSize;
  CDynamicAudioStreams m_inputs;
  CDynamicAudioStreams m_outputs;
};

// The number of samples until the output settles on a value, from a block
// sequence.
int SamplesUntil(CBypassFixture& fixture, float settled, int maxBlocks)
{
  int samples = 0;
  for (int block = 0; block < maxBlocks; ++block)
  {
    const std::vector<float> output = fixture.Run(1.0f);
    for (size_t index = 0; index < output.size(); ++index, ++samples)
      if (output[index] == settled && !fixture.manager.IsRamping())
        return samples;
  }
  return -1;
}

TEST(CFilterBypassManager, RampLengths)
{
  struct CCase
  {
    double sampleRate;
    int latency;
    int rampSamples;
  };
  for (const CCase& testCase : {CCase{44100.0, 0, 441}, CCase{48000.0, 0, 480}, CCase{44100.0, 1024, 1024},
                                CCase{48000.0, 1000, 1000}})
  {
    SCOPED_TRACE(testCase.latency);
    CBypassFixture fixture(2, 2, 64, testCase.latency, testCase.sampleRate);
    for (int block = 0; block < (testCase.latency + 127) / 64; ++block)
      fixture.Run(1.0f);
    fixture.manager.SetBypass(true);
    EXPECT_TRUE(fixture.manager.IsRamping());
    EXPECT_TRUE(fixture.filter.IsBypassed());
    // Bypassed: input 1.0 passes dry (delayed by the latency, already full).
    const int samples = SamplesUntil(fixture, 1.0f, 100);
    EXPECT_NEAR(samples, testCase.rampSamples, 1);
    EXPECT_EQ(fixture.manager.GetGain(), 0.0f);
    // And back; the wet output arrives the filter's latency later than the
    // ramp's start, so the ramp is read from its step.
    fixture.manager.SetBypass(false);
    EXPECT_NEAR(1.0f / fixture.manager.GetStep(), testCase.rampSamples, 0.5f);
    EXPECT_NEAR(SamplesUntil(fixture, 2.0f, 100), std::max(testCase.rampSamples, 2 * testCase.latency), 1);
  }
}

TEST(CFilterBypassManager, SwitchesAndReversals)
{
  // Before any block, a switch takes effect without a ramp.
  CBypassFixture early(2, 2, 64);
  early.manager.SetBypass(true);
  EXPECT_FALSE(early.manager.IsRamping());
  EXPECT_EQ(early.Run(1.0f)[0], 1.0f);

  // A ramp time of 0 switches in one block, the dry signal delayed by the
  // latency.
  CBypassFixture immediate(2, 2, 64, 16);
  immediate.manager.SetRampTime(0.0);
  immediate.Run(1.0f);
  immediate.manager.SetBypass(true);
  const std::vector<float> first = immediate.Run(3.0f);
  EXPECT_EQ(first[15], 1.0f) << "the previous block's input, 16 samples late";
  EXPECT_EQ(first[16], 3.0f);

  // Reversing within a ramp continues from the gain reached.
  CBypassFixture reversal(2, 2, 64);
  reversal.Run(1.0f);
  reversal.manager.SetBypass(true);
  reversal.Run(1.0f);
  const float reached = reversal.manager.GetGain();
  EXPECT_NEAR(reached, 1.0f - 64.0f / 441.0f, 1e-4);
  reversal.manager.SetBypass(false);
  EXPECT_EQ(reversal.manager.GetGain(), reached);
  EXPECT_GT(reversal.manager.GetStep(), 0.0f);
  const std::vector<float> next = reversal.Run(1.0f);
  // The filter's input fades with the ramp too: wet = 2 g, out = wet g +
  // dry (1 - g^2).
  const float g = reached;
  EXPECT_NEAR(next[0], 2.0f * g * g + 1.0f * (1.0f - g * g), 1e-5);
}

TEST(CFilterBypassManager, DryPathLayouts)
{
  // A mono-in, stereo-out filter that is bypassed outputs its input on both.
  CBypassFixture mono(1, 2, 64);
  mono.manager.SetBypass(true);
  EXPECT_EQ(mono.Run(1.0f, 0)[10], 1.0f);
  EXPECT_EQ(mono.Output(1)[10], 1.0f);

  // The side-chain bus of a 4-in 4-out filter never reaches the outputs;
  // without one every input passes.
  CBypassFixture sideChain(4, 4, 64, 0, 44100.0, 2);
  sideChain.manager.SetBypass(true);
  sideChain.Run(1.0f);
  EXPECT_EQ(sideChain.Output(0)[0], 1.0f);
  EXPECT_EQ(sideChain.Output(1)[0], 2.0f) << "channel 1 carries input 1";
  EXPECT_EQ(sideChain.Output(2)[0], 0.0f);
  EXPECT_EQ(sideChain.Output(3)[0], 0.0f);
  CBypassFixture plain(4, 4, 64);
  plain.manager.SetBypass(true);
  plain.Run(1.0f);
  EXPECT_EQ(plain.Output(3)[0], 4.0f);
}

TEST(CFilterBypassManager, SpilloverAndIdleTails)
{
  CBypassFixture fixture(2, 2, 64, 32);
  fixture.filter.SetTail(1000);
  fixture.filter.spillover = true;
  fixture.manager.SetRampTime(0.0);
  fixture.Run(1.0f);
  fixture.manager.SetBypass(true);
  const int callsBefore = fixture.filter.processCalls;
  const std::vector<float> bypassed = fixture.Run(1.0f);
  EXPECT_GT(fixture.filter.processCalls, callsBefore) << "the bypassed filter still runs idle";
  // Dry 1.0 plus the filter's idle output: its latency line still holds
  // 32 samples of 2.0.
  EXPECT_EQ(bypassed[0], 3.0f);
  EXPECT_EQ(bypassed[40], 1.0f);

  // Idle blocks on a bypassed manager still emit the input held in the dry
  // delay lines, then silence.
  CBypassFixture idle(2, 2, 64, 16);
  idle.manager.SetRampTime(0.0);
  idle.Run(1.0f);
  idle.manager.SetBypass(true);
  const std::vector<float> tail = idle.RunIdle();
  EXPECT_EQ(tail[15], 1.0f);
  EXPECT_EQ(tail[16], 0.0f);
}

TEST(CFilterBypassManager, MIDIPassesStraightThroughWhileBypassed)
{
  for (const bool passes : {true, false})
  {
    SCOPED_TRACE(passes);
    CBypassFixture fixture(2, 2, 64);
    fixture.filter.passesMIDI = passes;
    // A bypassed filter runs idle; accepting MIDI, it runs on a block with
    // events.
    fixture.filter.acceptsMIDI = true;
    Korva::Audio::MIDI::CBufferMIDITarget input(4);
    Korva::Audio::MIDI::CBufferMIDITarget output(4);
    input.AddEvent(Korva::Audio::MIDI::CMIDIEvent());
    fixture.record.midiInput = &input.GetEvents();
    fixture.record.midiOutput = &output;
    fixture.manager.SetRampTime(0.0);
    fixture.manager.SetBypass(true);
    fixture.Feed(1.0f);
    EXPECT_EQ(output.GetEvents().GetCount(), 1) << "sent once, by the manager or by the filter";
    EXPECT_EQ(fixture.filter.midiEventsSeen, passes ? 0 : 1);
  }
}

TEST(CFilterBypassManager, AudioPathAllocatesNothing)
{
  CBypassFixture fixture(2, 2, 256, 100);
  fixture.filter.SetTail(1000);
  fixture.filter.spillover = true;
  fixture.Feed(1.0f);
  fixture.FeedIdle();
  Korva::Testing::CAllocationCounter counter;
  for (int round = 0; round < 4; ++round)
  {
    fixture.Feed(1.0f);
    fixture.manager.SetBypass(round % 2 == 0);
    fixture.Feed(0.5f);
    fixture.FeedIdle();
    fixture.FeedIdle();
    fixture.filter.spillover = round >= 2;
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

// A filter with latency and no tail keeps running on silence until its
// latency line has played out: what comes out is the input delayed, silence
// included, and nothing stale when the input returns.
TEST(CFilterBypassManager, IdleFilterPlaysOutItsLatencyLineBeforeItSleeps)
{
  constexpr int kLatency = 100;
  CBypassFixture fixture(1, 1, 64, kLatency);
  std::vector<float> input;
  std::vector<float> output;
  std::vector<bool> ranIdle;
  const auto keep = [&](float value, const std::vector<float>& samples) {
    input.insert(input.end(), samples.size(), value);
    output.insert(output.end(), samples.begin(), samples.end());
  };
  for (int block = 0; block < 3; ++block)
    keep(1.0f, fixture.Run(1.0f));
  for (int block = 0; block < 4; ++block)
  {
    ranIdle.push_back(fixture.FeedIdle());
    keep(0.0f, fixture.Output(0));
  }
  for (int block = 0; block < 3; ++block)
    keep(1.0f, fixture.Run(1.0f));
  EXPECT_EQ(ranIdle, (std::vector<bool>{true, true, false, false})) << "asleep after latency samples of silence";
  for (size_t index = 0; index < output.size(); ++index)
  {
    const float expected =
        index >= kLatency ? static_cast<float>(CBypassFixture::kGain) * input[index - kLatency] : 0.0f;
    ASSERT_EQ(output[index], expected) << "sample " << index;
  }
}

// The filter's latency may grow between blocks: the dry lines take the new
// length before the held samples move, and the dry path carries on delayed
// by the new latency (silence where no input was held).
TEST(CFilterBypassManager, LatencyGrowingWhileProcessingDelaysTheDryPath)
{
  CBypassFixture fixture(1, 1, 256, 100);
  fixture.manager.SetBypass(true);
  for (int block = 0; block < 3; ++block)
    fixture.Feed(1.0f);
  fixture.filter.SetFilterLatency(1000);
  std::vector<float> output;
  for (int block = 0; block < 4; ++block)
  {
    const std::vector<float> samples = fixture.Run(2.0f);
    output.insert(output.end(), samples.begin(), samples.end());
  }
  std::vector<float> expected(644, 0.0f);
  expected.resize(1000, 1.0f);
  expected.resize(1024, 2.0f);
  EXPECT_EQ(output, expected);
  EXPECT_EQ(fixture.manager.GetLatency(), 1000);
}

} // namespace
