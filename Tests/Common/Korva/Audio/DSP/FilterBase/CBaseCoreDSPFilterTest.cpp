/*
 * Drives the filter base class through a simple gain filter, using blocks filled with constants so
 * that expected samples can be worked out by hand. Each test initializes its filter before handing
 * it blocks. The idle tests follow how long a filter keeps running once its input stops. The
 * variations tests follow a parameter change through its cycle: the end set is edited and flagged,
 * per-sample steps are computed, a block ramps along them, and a commit makes the end set the next
 * start set. The last test covers output that is not finite.
 */
#include "Common/Korva/Audio/DSP/CTestGainFilter.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CTestGainFilter;

namespace {

// Stereo blocks of dynamic streams, filled with a constant.
class CBlock
{
public:
  CBlock(int channels, int samples)
  {
    streams.SetSize(channels);
    for (int channel = 0; channel < channels; ++channel)
      streams.GetItem(channel).SetSize(samples);
    // The record points at this object's own streams, so a copied CBlock would still refer to the
    // original's. The outputs are left for each test to attach, usually from a second block.
    record.inputs = &streams;
    record.samplesCount = samples;
  }
  void Fill(float value)
  {
    for (int channel = 0; channel < streams.GetCount(); ++channel)
      std::fill_n(streams.GetItem(channel).GetWriteData(), streams.GetItem(channel).GetSize(), value);
  }
  float At(int channel, int index) const { return streams.GetAt(channel)->GetReadData()[index]; }

  CDynamicAudioStreams streams;
  FilterProcessRecord record;
};

FilterInitRecord MakeInitRecord(int maxBlockSize, bool applyDefaults = false)
{
  FilterInitRecord record;
  record.maxBlockSize = maxBlockSize;
  record.applyDefaults = applyDefaults;
  return record;
}

TEST(CBaseCoreDSPFilter, InitializeSelectsCountsAndReportsChanges)
{
  CTestGainFilter filter(2, 2);
  FilterInitRecord record = MakeInitRecord(256, true);
  filter.Initialize(record, 48000.0);
  EXPECT_EQ(filter.GetInputsInUse(), 2);
  EXPECT_EQ(filter.lastChanged, 1);
  // The three letters are left by the filter's callbacks in the order they ran, so the default
  // gain is already in place when the reset happens.
  EXPECT_STREQ(filter.trace, "ipr") << "defaults after OnInitialize and before OnReset";
  EXPECT_EQ(filter.GetGain(), 1.0);

  record.applyDefaults = false;
  filter.Initialize(record, 48000.0);
  // Repeating the same rate and block size reports no change; only the move from 256 to 512 below
  // does.
  EXPECT_EQ(filter.lastChanged, 0);
  record.maxBlockSize = 512;
  filter.Initialize(record, 48000.0);
  EXPECT_EQ(filter.lastChanged, 1);

  record.inputsCount = 5;
  record.ioConfigurationIndex = 7;
  filter.Initialize(record, 48000.0);
  // A filter with two inputs cannot take five and has no configuration 7, so it keeps two inputs
  // and answers with its own process info. The requested index is remembered all the same, as the
  // clone's 7 shows further down.
  EXPECT_EQ(filter.GetInputsInUse(), 2);
  EXPECT_EQ(&filter.GetCurrentIOConfiguration(), static_cast<const IIOConfiguration*>(&filter.GetProcessInfo()));

  const std::unique_ptr<IFilter> clone(filter.Clone());
  EXPECT_EQ(clone->GetInputParamsInfo().GetCount(), 1);
  EXPECT_STREQ(clone->GetInputParamsInfo().GetAt(0)->GetName(), "Gain");
  EXPECT_EQ(dynamic_cast<CTestGainFilter&>(*clone).GetSelectedIOConfigurationIndex(), 7);
  EXPECT_EQ(dynamic_cast<CTestGainFilter&>(*clone).GetInputsInUse(), 2);
}

TEST(CBaseCoreDSPFilter, TailSleepsAfterItRunsOut)
{
  struct CCase
  {
    int tail;
    int latency;
    std::vector<bool> ranAfterProcess; // ProcessIdle answers, block by block
    bool ranBeforeAnyProcess;
  };
  // The filter stays awake for tail plus latency, rounded up to whole blocks of 256: 1000 samples
  // take 4 blocks, 300 take 2 and 1300 take 6. A tail of -1 does not run out, so all six blocks
  // run.
  const CCase cases[] = {
      {0, 0, {false, false}, false},
      {1000, 0, {true, true, true, true, false, false}, false},
      {-1, 0, {true, true, true, true, true, true}, false},
      // The latency's worth of input comes out first, then the tail.
      {0, 300, {true, true, false, false}, false},
      {1000, 300, {true, true, true, true, true, true, false}, false},
  };
  for (const CCase& testCase : cases)
  {
    SCOPED_TRACE(testing::Message() << "tail " << testCase.tail << ", latency " << testCase.latency);
    CTestGainFilter filter(2, 2, testCase.tail, testCase.latency);
    filter.Initialize(MakeInitRecord(256), 44100.0);
    CBlock block(2, 256);
    CBlock output(2, 256);
    block.record.outputs = &output.streams;
    // Nothing has gone through the filter yet, so there is nothing to play out and even a tail or
    // a latency does not keep it awake.
    EXPECT_EQ(filter.ProcessIdle(block.record), testCase.ranBeforeAnyProcess);
    filter.Process(block.record);
    // Drops what the idle call above added, so that the final sum covers the loop's blocks alone.
    filter.skippedSamples = 0;
    for (size_t index = 0; index < testCase.ranAfterProcess.size(); ++index)
    {
      // The 5s make sure that the silence checked below was produced by this call and is not left
      // over from an earlier block.
      output.Fill(5.0f);
      EXPECT_EQ(filter.ProcessIdle(block.record), testCase.ranAfterProcess[index]) << "block " << index;
      if (!testCase.ranAfterProcess[index])
      {
        EXPECT_TRUE(output.streams.GetAt(0)->IsSilent());
      }
      EXPECT_TRUE(filter.IsIdle());
    }
    // Each slept block must report its full length as skipped: two false answers make 512 samples.
    const int sleptBlocks = static_cast<int>(std::count(testCase.ranAfterProcess.begin(), testCase.ranAfterProcess.end(), false));
    EXPECT_EQ(filter.skippedSamples, sleptBlocks * 256);
  }

  CTestGainFilter generator(0, 2);
  generator.generator = true;
  generator.Initialize(MakeInitRecord(64), 44100.0);
  CBlock output(2, 64);
  FilterProcessRecord record;
  record.outputs = &output.streams;
  record.samplesCount = 64;
  // A generator needs neither inputs nor an earlier Process call to run on an idle block, but
  // without outputs it has nowhere to write and sleeps.
  EXPECT_TRUE(generator.ProcessIdle(record));
  record.outputs = nullptr;
  EXPECT_FALSE(generator.ProcessIdle(record)) << "no outputs";

  CTestGainFilter synth(2, 2);
  synth.acceptsMIDI = true;
  synth.Initialize(MakeInitRecord(64), 44100.0);
  Korva::Audio::MIDI::CBufferMIDITarget events(4);
  record.outputs = &output.streams;
  record.midiInput = &events.GetEvents();
  // An empty event list does not wake the filter; a single event does, although no audio was ever
  // processed.
  EXPECT_FALSE(synth.ProcessIdle(record));
  events.AddEvent(Korva::Audio::MIDI::CMIDIEvent());
  record.midiInput = &events.GetEvents();
  EXPECT_TRUE(synth.ProcessIdle(record));
}

TEST(CFilterPropertiesVariations, RateLimitedRampsAndCommit)
{
  CTestGainFilter filter(2, 2);
  filter.Initialize(MakeInitRecord(100), 44100.0);
  CFilterPropertiesVariations variations;
  variations.PrepareForFilter(filter, 2);
  variations.ResetForFilter(filter, 2);
  // A reset flags the start set, so that a filter's first block would receive its parameters. The
  // commit then clears this, giving the test a quiet beginning.
  EXPECT_TRUE(variations.GetStartProperties().GetDirtyFlags(0).GetAt(0)->IsDirty());
  variations.Commit(true);
  EXPECT_FALSE(HasChanges(variations));

  // 1.0 -> 2.0 over 100 samples: 0.01 per sample.
  variations.GetEnd().GetInputParamsValues().SetValue(0, 2.0);
  variations.GetEnd().GetFlags(0).GetItem(0).SetDirty();
  // The answer tells whether a rate limit held a change back: false here, where null means no
  // limits, and true below, where 3.0 is cut to 2.1.
  EXPECT_FALSE(variations.ComputeVariations(100, nullptr, nullptr));
  ASSERT_EQ(variations.GetVariations(0).GetCount(), 1);
  EXPECT_DOUBLE_EQ(variations.GetVariations(0).GetAt(0)->GetValue(0), 0.01);
  EXPECT_EQ(variations.GetVariations(1).GetCount(), 0);
  EXPECT_TRUE(HasChanges(variations));

  // The filter ramps along the block and lands on the end value.
  CBlock block(2, 100);
  block.Fill(1.0f);
  CBlock output(2, 100);
  block.record.outputs = &output.streams;
  block.record.variations = &variations;
  filter.Process(block.record);
  EXPECT_FLOAT_EQ(output.At(0, 0), 1.0f);
  // Sample i gets 1.0 + 0.01 · i, so the last sample, 99, is at 1.99. The end value 2.0 is not
  // heard within this block; it is what the filter holds afterwards.
  EXPECT_FLOAT_EQ(output.At(1, 99), 1.99f);
  EXPECT_EQ(filter.GetGain(), 2.0);

  variations.Commit(true);
  EXPECT_EQ(variations.GetStartProperties().GetInputParamsValues().GetValue(0), 2.0);
  EXPECT_EQ(variations.GetEndProperties().GetInputParamsValues().GetValue(0), 2.0);
  EXPECT_FALSE(HasDirtyProperties(variations.GetStartProperties()));
  EXPECT_EQ(variations.GetVariations(0).GetCount(), 0);

  // Rate limits: an increase only by the increase rates, a decrease by the
  // decrease rates; 0 means unlimited.
  const double increase[1] = {0.001};
  const double zero[1] = {0.0};
  const CParamsValues increaseRates(1, increase);
  const CParamsValues unlimited(1, zero);
  variations.GetEnd().GetInputParamsValues().SetValue(0, 3.0);
  variations.GetEnd().GetFlags(0).GetItem(0).SetDirty();
  // Going from 2.0 to 3.0 in 100 samples needs 0.01 per sample, but the limit is 0.001, which
  // reaches only 2.0 + 0.1. The end set is rewritten to 2.1, so the requested 3.0 no longer stands
  // in it.
  EXPECT_TRUE(variations.ComputeVariations(100, &increaseRates, &unlimited));
  EXPECT_DOUBLE_EQ(variations.GetVariations(0).GetAt(0)->GetValue(0), 0.001);
  EXPECT_DOUBLE_EQ(variations.GetEndProperties().GetInputParamsValues().GetValue(0), 2.1);
  variations.Commit(false);
  EXPECT_TRUE(variations.GetStartProperties().GetDirtyFlags(0).GetAt(0)->IsDirty()) << "Commit(false) keeps them";
  // The flag kept by Commit(false) is removed so that the next step starts from a start set
  // without flags.
  variations.GetStart().ClearAllDirty();
  variations.GetEnd().GetInputParamsValues().SetValue(0, 0.0);
  variations.GetEnd().GetFlags(0).GetItem(0).SetDirty();
  EXPECT_FALSE(variations.ComputeVariations(100, &increaseRates, &unlimited));
  // From 2.1 down to 0.0 over 100 samples is -0.021. The increase limit of 0.001 must not apply to
  // a falling value.
  EXPECT_DOUBLE_EQ(variations.GetVariations(0).GetAt(0)->GetValue(0), -0.021);

  // n = 0: changed parameters get 0 and keep their one entry.
  EXPECT_FALSE(variations.ComputeVariations(0, nullptr, nullptr));
  EXPECT_EQ(variations.GetVariations(0).GetCount(), 1);
  // Dividing the change by zero samples would give an infinity, so the step is 0 instead.
  EXPECT_EQ(variations.GetVariations(0).GetAt(0)->GetValue(0), 0.0);

  // A sleeping filter sees the start set, the skipped samples, the end set.
  CTestGainFilter sleeper(2, 2);
  sleeper.Initialize(MakeInitRecord(100), 44100.0);
  // Initialize has already left letters in the trace; clearing them leaves just those of the idle
  // call.
  std::fill(std::begin(sleeper.trace), std::end(sleeper.trace), '\0');
  // Brings back the step that the call with n = 0 had set to zero. block.record still points at
  // these variations, so the sleeper receives them.
  variations.ComputeVariations(100, nullptr, nullptr);
  variations.GetStart().SetAllDirty();
  EXPECT_FALSE(sleeper.ProcessIdle(block.record));
  EXPECT_STREQ(sleeper.trace, "psp");
  // Even without processing a sample the filter ends on the end set's gain, so it wakes with
  // current parameters.
  EXPECT_EQ(sleeper.GetGain(), 0.0);
}

// The record's own answer, from its counted flags and entry counts, against
// the interface's look at every flag and value, for the states a record
// can be left in: entries written without a flag, zero or not a number.
TEST(CFilterPropertiesVariations, HasChangesAgreesWithTheFullLook)
{
  CTestGainFilter filter(2, 2);
  filter.Initialize(MakeInitRecord(100), 44100.0);
  struct SCase
  {
    const char* name;
    std::function<void(CFilterPropertiesVariations&)> change;
    bool expected;
  };
  const SCase cases[] = {
      {"nothing", [](CFilterPropertiesVariations&) {}, false},
      {"a start flag", [](CFilterPropertiesVariations& v) { v.GetStart().GetFlags(0).GetItem(0).SetDirty(); }, true},
      {"an end flag", [](CFilterPropertiesVariations& v) { v.GetEnd().GetFlags(0).GetItem(0).SetDirty(); }, true},
      {"a zero entry",
       [](CFilterPropertiesVariations& v) {
         v.GetVariationEntries(0).SetSize(1, false);
         v.GetVariationEntries(0).GetItem(0).SetSize(1);
         // The entry exists and is counted, yet a step of 0 moves nothing, so counting entries
         // alone would give the wrong answer.
         v.GetVariationEntries(0).GetItem(0).SetValue(0, 0.0);
       },
       false},
      {"a moving entry",
       [](CFilterPropertiesVariations& v) {
         // A group other than 0 shows that the look goes beyond the input parameters.
         v.GetVariationEntries(kInputCustomPropertiesGroup).SetSize(1, false);
         v.GetVariationEntries(kInputCustomPropertiesGroup).GetItem(0).SetSize(1);
         v.GetVariationEntries(kInputCustomPropertiesGroup).GetItem(0).SetValue(0, 0.25);
       },
       true},
      {"an entry not a number",
       [](CFilterPropertiesVariations& v) {
         v.GetVariationEntries(0).SetSize(1, false);
         v.GetVariationEntries(0).GetItem(0).SetSize(1);
         // NaN differs from 0 but is neither above nor below it, so a check written with < and >
         // would miss it.
         v.GetVariationEntries(0).GetItem(0).SetValue(0, std::nan(""));
       },
       true},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CFilterPropertiesVariations variations;
    variations.PrepareForFilter(filter, 2);
    variations.ResetForFilter(filter, 2);
    // Without this commit the start flags set by the reset would turn the "nothing" case true.
    variations.Commit(true);
    c.change(variations);
    EXPECT_EQ(HasChanges(variations), c.expected);
    // The qualified name bypasses virtual dispatch and runs the interface's own implementation,
    // which must agree with the answer above.
    EXPECT_EQ(variations.IConstFilterPropertiesVariations::HasChanges(), c.expected);
  }
}

} // namespace

namespace {

// A block whose first samples are NaN and an infinity and the rest 1.
void FillWithNonFinite(CBlock& block)
{
  block.Fill(1.0f);
  for (int channel = 0; channel < block.streams.GetCount(); ++channel)
  {
    block.streams.GetItem(channel).GetWriteData()[0] = std::nanf("");
    block.streams.GetItem(channel).GetWriteData()[1] = -INFINITY;
  }
}

} // namespace

// What a filter outputs that is not finite is silenced and its state
// cleared, when its owner asks for it; by default the output is left as it
// is. A clone (a copied cell) keeps the choice.
TEST(CBaseCoreDSPFilter, RecoveryFromNonFiniteOutputSilencesItAndResets)
{
  for (bool recovers : {false, true})
  {
    SCOPED_TRACE(recovers ? "recovering" : "by default");
    CTestGainFilter original(2, 2);
    original.SetRecoversFromNonFiniteOutput(recovers);
    // The choice is set on the original alone, so the clone can behave accordingly only if Clone
    // carries it over.
    const std::unique_ptr<IFilter> clone(original.Clone());
    auto& filter = dynamic_cast<CTestGainFilter&>(*clone);
    filter.Initialize(MakeInitRecord(64, true), 48000.0);
    CBlock block(2, 64);
    CBlock output(2, 64);
    block.record.outputs = &output.streams;
    block.Fill(1.0f);
    // Initialize resets the filter too, so later counts are compared with this baseline.
    const int resets = filter.resets;
    filter.Process(block.record);
    EXPECT_EQ(filter.resets, resets) << "a clean block resets nothing";
    FillWithNonFinite(block);
    // Created after the block is filled, so that it measures the Process call: recovery has to
    // work without allocating on this thread.
    Korva::Testing::CAllocationCounter counter;
    filter.Process(block.record);
    EXPECT_EQ(counter.GetThreadAllocations(), 0);
    EXPECT_EQ(filter.resets, resets + (recovers ? 1 : 0));
    for (int channel = 0; channel < 2; ++channel)
    {
      // The default gain of 1 lets the NaN and the infinity through to the output. Recovery
      // replaces just those two samples per channel, and both channels together cause one reset.
      EXPECT_EQ(std::isnan(output.At(channel, 0)), !recovers);
      EXPECT_EQ(std::isinf(output.At(channel, 1)), !recovers);
      EXPECT_EQ(output.At(channel, 2), 1.0f) << "the finite samples stay";
    }
  }
}
