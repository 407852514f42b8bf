/*
 * Checks a level control, a MIDI pass-through and a mute. The level tests compare whole blocks,
 * because the filter has a copying path and a per-sample path that treat a missing input
 * differently. The MIDI test reuses one record and swaps its pointers between calls, so its counts
 * build up from step to step. The mute test works in place on streams longer than the first block.
 */
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"
#include "Korva/Audio/DSP/Filters/Utility/CMIDIThruFilter.h"
#include "Korva/Audio/DSP/Filters/Utility/CMuteFilter.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Containers/IConstVector.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// Counts batch calls apart from events: AddEvent leaves calls unchanged, so one call with three
// events proves that the list was passed on whole.
class CCountingTarget : public Korva::Audio::MIDI::IMIDITarget
{
public:
  bool AddEvent(const Korva::Audio::MIDI::IConstMIDIEvent&) override
  {
    ++events;
    return true;
  }
  bool AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& list) override
  {
    ++calls;
    events += list.GetCount();
    return true;
  }
  int calls = 0;
  int events = 0;
};

// Reports a length but hands out null events, so it suits only code that forwards the list without
// reading its items.
class CEventList : public Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>
{
public:
  explicit CEventList(int count) : m_count(count) {}
  int GetCount() const override { return m_count; }
  const Korva::Audio::MIDI::IConstMIDIEvent* GetAt(int) const override { return nullptr; }

private:
  int m_count;
};

} // namespace

TEST(CLevel, AtFullLevelCopiesBitForBitAndAtZeroSilences)
{
  CLevel level(2);
  Prepare(level, 48000.0);
  const Channel left = Noise(256, 1);
  const Channel right = Noise(256, 2);
  EXPECT_EQ(Process(level, {left, right}), (Channels{left, right}));
  SetParams(level, {{0, 0.0}});
  EXPECT_EQ(Process(level, {left, right}), (Channels{Channel(256, 0.0f), Channel(256, 0.0f)}));
  SetParams(level, {{0, 50.0}});
  // The gain is the square of the level: 0.5 * 0.5 = 0.25.
  EXPECT_DOUBLE_EQ(level.GetGain(), 0.25);
}

TEST(CLevel, ARampFromZeroToFullRisesSquarelyAndEndsExactlyAtOne)
{
  CLevel level(1);
  Prepare(level, 48000.0);
  SetParams(level, {{0, 0.0}});
  const int n = 1000;
  const Channels out = ProcessRamp(level, {Channel(n, 1.0f)}, {{0, 0.0}}, {{0, 100.0}});
  EXPECT_EQ(out[0][0], 0.0f);
  // Sample i runs with the level after i increments of 1/n.
  for (int index : {1, 250, 500, 999})
    EXPECT_NEAR(out[0][index], (index / double(n)) * (index / double(n)), 1e-6) << index;
  // A thousand rounded steps of 0.001 need not add up to exactly 1, so these exact comparisons
  // require the block to finish on the target value itself.
  EXPECT_EQ(level.GetLevel(), 1.0);
  EXPECT_EQ(level.GetGain(), 1.0);
}

TEST(CLevel, OneInputTwoOutputsZeroesTheSecondOnlyOnThePerSamplePath)
{
  CLevel level(2);
  Prepare(level, 48000.0, 1, 2);
  const Channel input = Noise(64, 3);
  // At full level the single input is copied to both outputs. At 80 the per-sample path runs, and
  // the output without an input is zeroed.
  EXPECT_EQ(Process(level, {input}, 2)[1], input);
  SetParams(level, {{0, 80.0}});
  EXPECT_EQ(Process(level, {input}, 2)[1], Channel(64, 0.0f));
}

TEST(CMIDIThruFilter, ForwardsTheBlockEventsInOneCallUnlessBypassed)
{
  CMIDIThruFilter thru;
  EXPECT_TRUE(thru.ProducesMIDI());
  EXPECT_EQ(thru.GetProductInfo().GetProductCode(), 2);
  CCountingTarget target;
  CEventList events(3);
  FilterProcessRecord record;
  record.midiInput = &events;
  record.midiOutput = &target;
  thru.Process(record);
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.events, 3);
  thru.SetBypass(true);
  thru.Process(record);
  EXPECT_EQ(target.events, 3);
  thru.SetBypass(false);
  // With either end missing the block must pass without a call, so the count stays at the one from
  // the first block.
  record.midiOutput = nullptr;
  thru.Process(record);
  record.midiOutput = &target;
  record.midiInput = nullptr;
  thru.Process(record);
  EXPECT_EQ(target.calls, 1);
  // An idle block with events still runs, since the filter takes MIDI.
  record.midiInput = &events;
  CDynamicAudioStreams none;
  record.outputs = &none;
  EXPECT_TRUE(thru.ProcessIdle(record));
  // Three events from the first block and three from the idle one.
  EXPECT_EQ(target.events, 6);
}

TEST(CMuteFilter, SilencesWholeStreamsByFlagAndZeroesTheStartOfLongerOnes)
{
  CMuteFilter mute(2);
  EXPECT_EQ(mute.GetProcessInfo().GetIOConfigurations().GetCount(), 2);
  Prepare(mute, 48000.0);
  CDynamicAudioStreams streams;
  streams.SetSize(2);
  for (int channel = 0; channel < 2; ++channel)
  {
    streams.GetItem(channel).SetSize(8);
    std::fill(streams.GetItem(channel).GetWriteData(), streams.GetItem(channel).GetWriteData() + 8, 1.0f);
  }
  FilterProcessRecord record;
  record.inputs = &streams;
  record.outputs = &streams;
  record.samplesCount = 4;
  mute.Process(record);
  // A block of 4 on streams of 8 zeroes samples 0 to 3 and must leave sample 4 alone, so the
  // stream cannot be flagged silent. The flag comes with the block that covers the full length.
  EXPECT_EQ(streams.GetAt(0)->GetReadData()[3], 0.0f);
  EXPECT_EQ(streams.GetAt(0)->GetReadData()[4], 1.0f);
  record.samplesCount = 8;
  mute.Process(record);
  EXPECT_TRUE(streams.GetAt(1)->IsSilent());
}
