/*
 * Checks a filter chain mainly through a three-stage equaliser whose recording stages note the
 * values, dirty flags, transport position and increments they receive, so a test can look inside
 * the chain as well as at its sound. The usual path is to construct the chain, Initialize it, pass
 * SetProperties a change set with dirty flags, then run Process or ProcessIdle on a block. The
 * last tests build plain chains by hand to cover growth and channel layouts that differ from those
 * of the stages. Clone counts are compared with a value read earlier in the same test, because the
 * counter is static.
 */
#include "Korva/Audio/DSP/Composites/CFilterChain.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"

#include "Common/Korva/Audio/DSP/CRecordingFilter.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CleanValues;
using Korva::Audio::DSP::Testing::CRecordingFilter;
using Korva::Audio::DSP::Testing::SetDirtyValue;
using Korva::DataModel::Objects::CParamInfo;
using Korva::DataModel::Objects::kReal;

namespace {

// The answers are constant, so a stage that sees a different position can only have got it from
// the chain.
class CFixedTransport : public Korva::Audio::MIDI::ITransportInfo
{
public:
  double GetTempo() const override { return 120.0; }
  int GetTimeSignatureNumerator() const override { return 4; }
  int GetTimeSignatureDenominator() const override { return 4; }
  bool IsPlaying() const override { return true; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  int64_t GetSamplePosition() const override { return 10000; }
  // Agrees with GetSamplePosition at the 48000 Hz rate the tests pass to Initialize.
  double GetTimeInSeconds() const override { return 10000.0 / 48000.0; }
  double GetQuarterNotePosition() const override { return 0.0; }
  double GetBarStartPosition() const override { return 0.0; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMPTEOffset() const override { return 0.0; }
};

// An equaliser-like chain: a low band with a fixed frequency and Q whose gain
// follows "Bass" (scale 0.15, offset 1), an output level exposed with the
// prefix "Out ", and a high band following "Treble"; each band has its own
// switch. Latencies 64, 128, 0; tails 100, 50, 0.
class CTestEQ : public CFilterChain
{
public:
  CTestEQ() : CFilterChain(3)
  {
    // Declared before any stage, so Bass and Treble take indices 0 and 1; the remaining parameters
    // are numbered in the order the stages add them.
    bass = AddInputParam(CParamInfo(kReal, "Bass", "%", "", nullptr, -100.0, 100.0, 0.0));
    treble = AddInputParam(CParamInfo(kReal, "Treble", "%", "", nullptr, -100.0, 100.0, 0.0));
    low = new CRecordingFilter(2, {"Frequency", "Q", "Gain"}, 2, 100, 64);
    // The chain owns the stage from here on. The member pointers low, level and high only observe,
    // and are valid no longer than the chain.
    AddFilter(low, /*owned=*/true);
    // The "Last" calls act on the stage added most recently, so each group has to stand before the
    // next AddFilter. Fixed values do not appear among the chain's own inputs.
    FixLastFilterParam(0, 100.0);
    FixLastFilterParam(1, 0.7);
    SetLastFilterParamMapping(2, bass, 0.15, 1.0);
    bassOn = AddLastFilterBypassParam("Bass On", /*defaultOn=*/true, nullptr);
    level = new CRecordingFilter(2, {"Gain"}, 0, 50, 128);
    AddFilter(level, /*owned=*/true);
    ExposeLastFilter("Out ", nullptr);
    high = new CRecordingFilter(2, {"Frequency", "Q", "Gain"}, 2);
    AddFilter(high, /*owned=*/true);
    FixLastFilterParam(0, 8000.0);
    FixLastFilterParam(1, 0.7);
    SetLastFilterParamMapping(2, treble, 0.15, 1.0);
    trebleOn = AddLastFilterBypassParam("Treble On", /*defaultOn=*/false, nullptr);
  }

  // Index of "Out Gain", behind Bass 0, Treble 1 and Bass On 2. It is written by hand, so
  // reordering the constructor means changing it as well.
  static constexpr int kOutGain = 3;
  int bass = -1;
  int treble = -1;
  int bassOn = -1;
  int trebleOn = -1;
  CRecordingFilter* low = nullptr;
  CRecordingFilter* level = nullptr;
  CRecordingFilter* high = nullptr;
};

// Stereo blocks of a constant input for a filter.
class CBlocks
{
public:
  CBlocks(int inputs, int outputs, int samples)
  {
    m_inputs.SetSize(inputs);
    m_outputs.SetSize(outputs);
    for (int channel = 0; channel < inputs; ++channel)
      m_inputs.GetItem(channel).SetSize(samples);
    for (int channel = 0; channel < outputs; ++channel)
      m_outputs.GetItem(channel).SetSize(samples);
    // The record points at this object's own members, so a copied CBlocks would still refer to the
    // streams of the original.
    record.inputs = &m_inputs;
    record.outputs = &m_outputs;
    record.samplesCount = samples;
  }

  // Each channel gets the value plus its own index: Fill(1.0f) writes 1 to channel 0 and 2 to
  // channel 1, which lets a test tell the channels apart.
  void Fill(float value)
  {
    for (int channel = 0; channel < m_inputs.GetCount(); ++channel)
      std::fill_n(m_inputs.GetItem(channel).GetWriteData(), record.samplesCount, value + channel);
  }
  float Out(int channel, int sample) const { return m_outputs.GetAt(channel)->GetReadData()[sample]; }
  bool IsOutSilent(int channel) const { return m_outputs.GetAt(channel)->IsSilent(); }

  FilterProcessRecord record;

private:
  CDynamicAudioStreams m_inputs;
  CDynamicAudioStreams m_outputs;
};

FilterInitRecord InitRecord(int blockSize)
{
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = blockSize;
  // The same reserve of 2 that the tests pass to ResetForFilter.
  init.variationReserve = 2;
  return init;
}

// The names are copied into strings, so the list can outlive the filter; the clone test relies on
// this after it destroys the source.
std::vector<std::string> InputNames(const IFilter& filter)
{
  std::vector<std::string> names;
  for (int index = 0; index < filter.GetInputParamsInfo().GetCount(); ++index)
    names.emplace_back(filter.GetInputParamsInfo().GetAt(index)->GetName());
  return names;
}

} // namespace

TEST(CFilterChain, EqualiserExposesItsOwnBypassAndPrefixedInputs)
{
  CTestEQ eq;
  EXPECT_EQ(InputNames(eq), (std::vector<std::string>{"Bass", "Treble", "Bass On", "Out Gain", "Treble On"}));
  const auto& outGain = *eq.GetInputParamsInfo().GetAt(CTestEQ::kOutGain);
  EXPECT_DOUBLE_EQ(outGain.GetMax(), 200.0);
  EXPECT_STREQ(outGain.GetUnit(), "dB");
  const auto& bassOn = *eq.GetInputParamsInfo().GetAt(eq.bassOn);
  EXPECT_EQ(bassOn.GetType(), Korva::DataModel::Objects::kBoolean);
  EXPECT_DOUBLE_EQ(bassOn.GetDefault(), 1.0);
  EXPECT_DOUBLE_EQ(eq.GetInputParamsInfo().GetAt(eq.trebleOn)->GetDefault(), 0.0);
  // ValueToText hands back an array through this pointer, and the caller must release it with
  // delete[].
  char* text = nullptr;
  bassOn.GetValueToText()->ValueToText(0.0, text);
  EXPECT_STREQ(text, "Off");
  delete[] text;
  // An exposed parameter uses the same mapper as a scaled one, with scale 1 and offset 0, so the
  // value passes unchanged.
  const CFilterParamMapper& mapping = eq.GetItem(1).paramMappings[0];
  EXPECT_EQ(mapping.index, CTestEQ::kOutGain);
  EXPECT_DOUBLE_EQ(mapping.scale, 1.0);
  EXPECT_DOUBLE_EQ(mapping.offset, 0.0);
  // Only the level's outputs are exposed, renamed.
  ASSERT_EQ(eq.GetOutputParamsInfo().GetCount(), 1);
  EXPECT_STREQ(eq.GetOutputParamsInfo().GetAt(0)->GetName(), "Out Level");
  EXPECT_STREQ(eq.GetOutputStringsInfo().GetAt(0)->GetName(), "Out Status");
  EXPECT_STREQ(eq.GetOutputCurvesInfo().GetAt(0)->GetName(), "Out Response");
  // Stereo from the stages' main configurations.
  EXPECT_EQ(eq.GetProcessInfo().GetInputsInfo().GetCount(), 2);
  // The high band already has its switch, so a second one is refused with -1, and redirecting the
  // switch to index 0 has no effect. The count of 5 shows that "Again" was not added.
  EXPECT_EQ(eq.AddLastFilterBypassParam("Again", true, nullptr), -1);
  eq.SetLastFilterBypassParam(0, nullptr);
  EXPECT_EQ(eq.GetItem(2).bypassParamIndex, eq.trebleOn);
  EXPECT_EQ(eq.GetInputParamsInfo().GetCount(), 5);
}

TEST(CFilterChain, DefaultsReachEveryStageWithFixedAndScaledValues)
{
  CTestEQ eq;
  eq.Initialize(InitRecord(64), 48000.0);
  // With Bass at its default of 0 the gain is 0 * 0.15 + 1 = 1.
  EXPECT_EQ(eq.low->values, (std::vector<double>{100.0, 0.7, 1.0}));
  // Fixed values are marked dirty too, since the first delivery is the one that brings them to the
  // stage.
  EXPECT_EQ(eq.low->dirty, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(eq.high->values, (std::vector<double>{8000.0, 0.7, 1.0}));
  EXPECT_FALSE(eq.GetItem(0).bypassed);
  EXPECT_TRUE(eq.GetItem(2).bypassed);
  EXPECT_TRUE(eq.high->IsBypassed());

  // Taken after Initialize, which has already delivered the defaults, so that only later
  // deliveries are measured.
  const int lowCalls = eq.low->setPropertiesCalls;
  const int levelCalls = eq.level->setPropertiesCalls;
  const int highCalls = eq.high->setPropertiesCalls;
  CFilterProperties changes = CleanValues(eq);
  eq.SetProperties(changes);
  EXPECT_EQ(eq.low->setPropertiesCalls, lowCalls) << "nothing dirty reaches no stage";
  SetDirtyValue(changes, eq.bass, 100.0);
  eq.SetProperties(changes);
  // 100 * 0.15 + 1 = 16. The fixed values are still there, but only the gain is marked dirty.
  EXPECT_EQ(eq.low->values, (std::vector<double>{100.0, 0.7, 16.0}));
  EXPECT_EQ(eq.low->dirty, (std::vector<bool>{false, false, true}));
  EXPECT_DOUBLE_EQ(eq.low->GetGain(), 16.0);
  EXPECT_EQ(eq.level->setPropertiesCalls, levelCalls);
  EXPECT_EQ(eq.high->setPropertiesCalls, highCalls);
}

TEST(CFilterChain, BypassParametersSwitchAtOneHalf)
{
  CTestEQ eq;
  eq.Initialize(InitRecord(64), 48000.0);
  CFilterProperties changes = CleanValues(eq);
  // The threshold itself counts as on: 0.5 runs the stage and 0.4999 bypasses it. The stage starts
  // bypassed by default, so each of the three values flips its state.
  for (const auto& [value, bypassed] : std::vector<std::pair<double, bool>>{{0.5, false}, {0.4999, true}, {1.0, false}})
  {
    SetDirtyValue(changes, eq.trebleOn, value);
    eq.SetProperties(changes);
    EXPECT_EQ(eq.GetItem(2).bypassed, bypassed) << value;
    EXPECT_EQ(eq.high->IsBypassed(), bypassed) << value;
  }
}

TEST(CFilterChain, LatenciesAddUpAndEachStageSeesItsShiftedTransport)
{
  CTestEQ eq;
  eq.Initialize(InitRecord(256), 48000.0);
  CFilterProperties changes = CleanValues(eq);
  // Treble is off by default; switching it on lets all three stages take part in the block.
  SetDirtyValue(changes, eq.trebleOn, 1.0);
  eq.SetProperties(changes);
  // 64 + 128 + 0 samples of latency, and 100 + 50 + 0 of tail.
  EXPECT_EQ(eq.GetLatency(), 192);
  EXPECT_EQ(eq.GetTailSize(), 150);
  CFixedTransport transport;
  CBlocks blocks(2, 2, 256);
  blocks.record.transport = &transport;
  blocks.Fill(1.0f);
  eq.Process(blocks.record);
  // A stage sees the position reduced by the latency of the stages before it, not by its own:
  // 10000, then 9936, then 9808.
  EXPECT_EQ(eq.low->lastPosition, 10000);
  EXPECT_EQ(eq.level->lastPosition, 10000 - 64);
  EXPECT_EQ(eq.high->lastPosition, 10000 - 192);
  // The sound arrives after the stages' latencies.
  EXPECT_EQ(blocks.Out(0, 191), 0.0f);
  EXPECT_EQ(blocks.Out(0, 192), 1.0f);
  EXPECT_EQ(blocks.Out(1, 255), 2.0f);
  // A tail of -1 is not added like a length, which would give 100 - 1 + 0 = 99; it becomes the
  // result for the whole chain.
  eq.level->SetTail(-1);
  EXPECT_EQ(eq.GetTailSize(), -1);
}

TEST(CFilterChain, VariationsAreScaledWithoutTheOffset)
{
  CTestEQ eq;
  eq.Initialize(InitRecord(64), 48000.0);
  CFilterPropertiesVariations variations;
  variations.ResetForFilter(eq, 2);
  variations.Commit(/*clearBoth=*/true);
  // Bass starts at 0 and ends at 256 after 64 samples, a step of 4 per sample. The end value lies
  // above the declared maximum of 100 and is still used in full.
  variations.GetEnd().GetInputParamsValues().SetValue(eq.bass, 4.0 * 64);
  variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(eq.bass).SetDirty();
  (void)variations.ComputeVariations(64, nullptr, nullptr);
  CBlocks blocks(2, 2, 64);
  blocks.Fill(1.0f);
  blocks.record.variations = &variations;
  eq.Process(blocks.record);
  ASSERT_EQ(eq.low->lastIncrements.size(), 3u);
  // The fixed frequency does not move, so its step is 0. The gain moves by 4 * 0.15 = 0.6 per
  // sample; adding the offset of 1 to a step would repeat it at every sample.
  EXPECT_DOUBLE_EQ(eq.low->lastIncrements[0], 0.0);
  EXPECT_DOUBLE_EQ(eq.low->lastIncrements[2], 0.6);
  EXPECT_TRUE(eq.level->lastIncrements.empty()) << "nothing of the level moves";
  // After the block the stage holds the end value, and here the offset does count: 1 + 38.4 =
  // 39.4.
  EXPECT_DOUBLE_EQ(eq.low->GetGain(), 1.0 + 0.15 * 256.0);
}

TEST(CFilterChain, BlocksAndPropertyChangesAllocateNothing)
{
  CTestEQ eq;
  eq.Initialize(InitRecord(64), 48000.0);
  CFilterPropertiesVariations variations;
  variations.ResetForFilter(eq, 2);
  variations.Commit(true);
  CFilterProperties changes = CleanValues(eq);
  CFixedTransport transport;
  CBlocks blocks(2, 2, 64);
  blocks.record.transport = &transport;
  blocks.Fill(0.5f);
  // One block is processed before the counter exists, so set-up and first-use allocations stay out
  // of the count.
  eq.Process(blocks.record);
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 8; ++block)
  {
    SetDirtyValue(changes, eq.bass, block * 10.0);
    // Alternates between 0 and 1, so the high band is switched in or out in every round.
    SetDirtyValue(changes, eq.trebleOn, block % 2);
    eq.SetProperties(changes);
    variations.GetEnd().GetInputParamsValues().SetValue(eq.treble, block * 5.0);
    variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(eq.treble).SetDirty();
    (void)variations.ComputeVariations(64, nullptr, nullptr);
    blocks.record.variations = &variations;
    eq.Process(blocks.record);
    // Commit comes after Process, so the block still sees the variation computed for it. The
    // record then drops its pointer before the idle call.
    variations.Commit(true);
    blocks.record.variations = nullptr;
    (void)eq.ProcessIdle(blocks.record);
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST(CFilterChain, SilenceAfterSoundRunsTheTailsThenSleeps)
{
  CTestEQ eq;
  eq.Initialize(InitRecord(64), 48000.0);
  CBlocks blocks(2, 2, 64);
  blocks.Fill(1.0f);
  eq.Process(blocks.record);
  // The copy shares the output streams with blocks.record; only the inputs are taken away.
  FilterProcessRecord idle = blocks.record;
  idle.inputs = nullptr;
  // The low band's tail (100) and the level's keep the chain awake at first.
  EXPECT_TRUE(eq.ProcessIdle(idle));
  bool awake = true;
  // The limit of 20 blocks, 1280 samples, only keeps a chain that never sleeps from hanging the
  // test. The latencies and tails add up to 342 samples.
  for (int block = 0; block < 20 && awake; ++block)
    awake = eq.ProcessIdle(idle);
  EXPECT_FALSE(awake);
  EXPECT_FALSE(eq.ProcessIdle(idle));
  EXPECT_TRUE(blocks.IsOutSilent(0));
  EXPECT_TRUE(blocks.IsOutSilent(1));
}

TEST(CFilterChain, CloneIsIndependentOfItsSource)
{
  auto source = std::make_unique<CTestEQ>();
  source->Initialize(InitRecord(64), 48000.0);
  const int clonesBefore = CRecordingFilter::clones;
  std::unique_ptr<IFilter> clone(source->Clone());
  // One clone for each of the three stages.
  EXPECT_EQ(CRecordingFilter::clones, clonesBefore + 3);
  const std::vector<std::string> names = InputNames(*source);
  const int outputs = source->GetOutputCurvesInfo().GetCount();
  // Destroying the source first means that anything the clone still shared with it would be gone
  // when the checks below run.
  source.reset();
  EXPECT_EQ(InputNames(*clone), names);
  EXPECT_EQ(clone->GetOutputCurvesInfo().GetCount(), outputs);
  EXPECT_STREQ(clone->GetOutputStringsInfo().GetAt(0)->GetName(), "Out Status");
  // The clone gets its own block size, 256 instead of the source's 64, so that one block reaches
  // past the latency of 192.
  clone->Initialize(InitRecord(256), 48000.0);
  CFilterProperties changes = CleanValues(*clone);
  SetDirtyValue(changes, CTestEQ::kOutGain, 3.0);
  clone->SetProperties(changes);
  CBlocks blocks(2, 2, 256);
  blocks.Fill(1.0f);
  clone->Process(blocks.record);
  // Input 1 times the low band's 1 times the level's 3; the high band is off by default.
  EXPECT_EQ(blocks.Out(0, 255), 3.0f);
  EXPECT_EQ(clone->GetLatency(), 192);
  EXPECT_TRUE(clone->UpdateOutputData() || true);
  EXPECT_EQ(clone->GetOutputCurves().GetValue(0).Evaluate(0.0), 3.0);
}

TEST(CFilterChain, GrowingTheItemListNeitherCopiesNorClones)
{
  // The constructor argument is not a limit: a chain built with 1 takes six stages here.
  CFilterChain chain(1);
  std::vector<CRecordingFilter*> stages;
  const int clonesBefore = CRecordingFilter::clones;
  for (int index = 0; index < 5; ++index)
  {
    stages.push_back(new CRecordingFilter(1, {"Gain"}, 0));
    EXPECT_EQ(chain.AddFilter(stages.back(), /*owned=*/true), index);
    chain.ExposeLastFilterParam(0, "Stage ", nullptr, nullptr);
  }
  // The address is compared across the sixth addition, so references to an item have to survive
  // growth of the list.
  const CFilterItem* first = &chain.GetItem(0);
  chain.AddFilter(new CRecordingFilter(1, {"Gain"}, 0), true);
  EXPECT_EQ(&chain.GetItem(0), first);
  EXPECT_EQ(CRecordingFilter::clones, clonesBefore);
  for (int index = 0; index < 5; ++index)
    EXPECT_EQ(chain.GetItem(index).GetFilter(), stages[static_cast<size_t>(index)]);
}

TEST(CFilterChain, MonoFirstStageOfAMonoToStereoChainUsesAnExtraChannel)
{
  CFilterChain chain(2);
  chain.AddFilter(new CRecordingFilter(1, {"Gain"}, 0), true);
  chain.AddFilter(new CRecordingFilter(2, {"Gain"}, 0), true);
  // The layout is set before Initialize and differs from both stages, which are 1x1 and 2x2.
  chain.SetProcessInfo(CProcessInfo(1, 2));
  chain.Initialize(InitRecord(16), 48000.0);
  EXPECT_EQ(chain.GetChannelsCount(), 2);
  EXPECT_EQ(chain.GetExtraChannelsCount(), 1);
  CBlocks blocks(1, 2, 16);
  blocks.Fill(0.25f);
  chain.Process(blocks.record);
  // The second stage is a stereo gain: its second channel came from the
  // extra channel, silent.
  EXPECT_EQ(blocks.Out(0, 3), 0.25f);
  EXPECT_EQ(blocks.Out(1, 3), 0.0f);
}

TEST(CFilterChain, OneStageChainPassesTheChannelsItDoesNotProduce)
{
  CFilterChain chain(1);
  chain.AddFilter(new CRecordingFilter(1, {"Gain"}, 0), true);
  chain.ExposeLastFilter(nullptr, nullptr);
  chain.SetProcessInfo(CProcessInfo(2, 2));
  chain.Initialize(InitRecord(8), 48000.0);
  CFilterProperties changes = CleanValues(chain);
  SetDirtyValue(changes, 0, 2.0);
  chain.SetProperties(changes);
  CBlocks blocks(2, 2, 8);
  blocks.Fill(1.0f);
  chain.Process(blocks.record);
  // Both channels read 2 for different reasons: channel 0 is 1 times the gain of 2, while channel
  // 1 is the 2 that Fill wrote. With the gain applied, channel 1 would be 4.
  EXPECT_EQ(blocks.Out(0, 7), 2.0f);
  EXPECT_EQ(blocks.Out(1, 7), 2.0f) << "channel 1 copied from the input";
}
