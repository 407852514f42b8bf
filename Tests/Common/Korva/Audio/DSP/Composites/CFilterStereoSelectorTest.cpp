/*
 * Checks a wrapper that lets a filter work on all of a stereo signal or on just its left, right,
 * mid or side part. The fixture sets the gain, initialises the selector and feeds it the same
 * two-sample block on each run, so the expected samples can be worked out by hand. Other tests
 * follow how the wrapped filter is reconfigured when the mode changes, using its call trace and
 * its channel counts in use. A separate filter that allocates nothing serves the allocation test.
 */
#include "Korva/Audio/DSP/Composites/CFilterStereoSelector.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

#include "Common/Korva/Audio/DSP/CTestGainFilter.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CTestGainFilter;

namespace {

// Two samples are enough to show that a result depends on the sample as well as on the channel.
constexpr int kBlock = 2;

// A selector over a stereo gain filter at 0.5, fed L = {1, 2}, R = {3, 5}.
class CSelectorFixture
{
public:
  explicit CSelectorFixture(int channels = 2, double gain = 0.5)
      : selector(new CTestGainFilter(channels, channels), /*owned=*/true)
  {
    // The gain is set before Initialize, and applyDefaults is false below, so that initialising
    // does not put the default back in its place.
    CFilterProperties properties;
    properties.InitFromFilter(selector);
    properties.GetInputParamsValues().SetValue(0, gain);
    selector.SetProperties(properties);
    FilterInitRecord init;
    init.maxBlockSize = kBlock;
    init.applyDefaults = false;
    selector.Initialize(init, 48000.0);
    inputs.SetSize(channels);
    outputs.SetSize(channels);
    for (int channel = 0; channel < channels; ++channel)
    {
      inputs.GetItem(channel).SetSize(kBlock);
      outputs.GetItem(channel).SetSize(kBlock);
    }
    // The record points at the fixture's own streams, so a copied fixture would still refer to the
    // original's.
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kBlock;
  }

  // The cast to a reference throws if the wrapped filter is of another type, so a test cannot go
  // on with a wrong object.
  CTestGainFilter& Wrapped() { return dynamic_cast<CTestGainFilter&>(*selector.GetWrappedFilter()); }

  std::vector<std::vector<float>> Run()
  {
    const float left[kBlock] = {1.0f, 2.0f};
    const float right[kBlock] = {3.0f, 5.0f};
    // The inputs are written afresh on every run, so a test may call Run again after a mode
    // change.
    std::memcpy(inputs.GetItem(0).GetWriteData(), left, sizeof(left));
    // A mono fixture has no second stream to fill.
    if (inputs.GetCount() > 1)
      std::memcpy(inputs.GetItem(1).GetWriteData(), right, sizeof(right));
    selector.Process(record);
    std::vector<std::vector<float>> result;
    for (int channel = 0; channel < outputs.GetCount(); ++channel)
    {
      const float* data = outputs.GetAt(channel)->GetReadData();
      // The samples are copied, so a result stays valid when a later run overwrites the outputs.
      result.emplace_back(data, data + kBlock);
    }
    return result;
  }

  CFilterStereoSelector selector;
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  FilterProcessRecord record;
};

using Channels = std::vector<std::vector<float>>;

// Halves its input and allocates nothing when it is initialised, so that
// what a mode change allocates is the selector's own.
class CHalvingFilter : public CBaseCoreDSPFilter
{
public:
  IFilter* Clone() const override { return new CHalvingFilter(); }
  const IConstFilterProductInfo& GetProductInfo() const override
  {
    static const CFilterProductInfo info;
    return info;
  }
  const IProcessInfo& GetProcessInfo() const override
  {
    // A symmetric layout of 2 lists both 1x1 and 2x2, so the filter can be run on a single part as
    // well as on the stereo pair.
    static const CProcessInfo info(2);
    return info;
  }
  void DoProcess(const FilterProcessRecord& record) override
  {
    // Follows the channels in use, not the two in the layout.
    for (int channel = 0; channel < GetOutputsInUse(); ++channel)
    {
      const float* in = record.inputs->GetAt(channel)->GetReadData();
      float* out = record.outputs->GetAt(channel)->GetWriteData();
      for (int sample = 0; sample < record.samplesCount; ++sample)
        out[sample] = in[sample] * 0.5f;
    }
  }
};

struct ModeCase
{
  int mode;
  // Indexed by channel, then by sample.
  Channels expected;
};

class CFilterStereoSelectorModes : public testing::TestWithParam<ModeCase>
{};

} // namespace

// Hand-computed: mid = {2, 3.5}, side = {1, 1.5}; the wrapped filter halves
// the part it is given.
TEST_P(CFilterStereoSelectorModes, ProcessesOnlyTheSelectedPart)
{
  CSelectorFixture fixture;
  fixture.selector.SetChannelMode(GetParam().mode);
  const Channels result = fixture.Run();
  for (size_t channel = 0; channel < 2; ++channel)
    for (size_t sample = 0; sample < kBlock; ++sample)
      EXPECT_FLOAT_EQ(result[channel][sample], GetParam().expected[channel][sample])
          << "channel " << channel << " sample " << sample;
}

// In the input, mid is (L + R) / 2 and side is (R - L) / 2; decoding gives L = mid - side and R =
// mid + side. For kMid, mid is halved to {1, 1.75}, so L = {0, 0.25} and R = {2, 3.25}. For kSide,
// side becomes {0.5, 0.75}, so L = {1.5, 2.75} and R = {2.5, 4.25}.
INSTANTIATE_TEST_SUITE_P(Modes, CFilterStereoSelectorModes,
                         testing::Values(ModeCase{CFilterStereoSelector::kAll, {{0.5f, 1.0f}, {1.5f, 2.5f}}},
                                         ModeCase{CFilterStereoSelector::kLeft, {{0.5f, 1.0f}, {3.0f, 5.0f}}},
                                         ModeCase{CFilterStereoSelector::kRight, {{1.0f, 2.0f}, {1.5f, 2.5f}}},
                                         ModeCase{CFilterStereoSelector::kMid, {{0.0f, 0.25f}, {2.0f, 3.25f}}},
                                         ModeCase{CFilterStereoSelector::kSide, {{1.5f, 2.75f}, {2.5f, 4.25f}}}));

TEST(CFilterStereoSelector, SideWithSilencedFilterGivesMidOnBothChannels)
{
  // A gain of 0 removes the side completely, which leaves L = R = mid.
  CSelectorFixture fixture(2, 0.0);
  fixture.selector.SetChannelMode(CFilterStereoSelector::kSide);
  const Channels result = fixture.Run();
  EXPECT_EQ(result[0], (std::vector<float>{2.0f, 3.5f}));
  EXPECT_EQ(result[1], (std::vector<float>{2.0f, 3.5f}));
}

TEST(CFilterStereoSelector, MonoConfigurationPassesTheBlockWhole)
{
  CSelectorFixture fixture(1);
  // Mid needs two channels. With one, the mode is kept aside and the filter gets the plain block:
  // {1, 2} halved.
  fixture.selector.SetChannelMode(CFilterStereoSelector::kMid);
  EXPECT_EQ(fixture.Run()[0], (std::vector<float>{0.5f, 1.0f}));
}

TEST(CFilterStereoSelector, OnlyChangesToAndFromAllReinitialise)
{
  CSelectorFixture fixture;
  CTestGainFilter& wrapped = fixture.Wrapped();
  // The trace grows as the wrapped filter is called, so an unchanged length shows that a mode
  // change did not reinitialise it.
  const size_t initialised = std::strlen(wrapped.trace);
  EXPECT_EQ(wrapped.GetInputsInUse(), 2);
  fixture.selector.SetChannelMode(CFilterStereoSelector::kLeft);
  EXPECT_EQ(wrapped.GetInputsInUse(), 1);
  EXPECT_EQ(wrapped.GetOutputsInUse(), 1);
  // Every current value is given again: the gain stays 0.5.
  EXPECT_DOUBLE_EQ(wrapped.GetGain(), 0.5);
  const size_t afterLeft = std::strlen(wrapped.trace);
  EXPECT_GT(afterLeft, initialised);
  // Left, right and side each use one channel, so moving between them needs no new configuration;
  // only kAll needs two.
  fixture.selector.SetChannelMode(CFilterStereoSelector::kRight);
  fixture.selector.SetChannelMode(CFilterStereoSelector::kSide);
  EXPECT_EQ(std::strlen(wrapped.trace), afterLeft);
  fixture.selector.SetChannelMode(CFilterStereoSelector::kAll);
  EXPECT_EQ(wrapped.GetInputsInUse(), 2);
  // The selector reports the configuration its owner asked for.
  EXPECT_EQ(fixture.selector.GetCurrentIOConfiguration().GetInputsInfo().GetCount(), 2);
}

TEST(CFilterStereoSelector, NeverInitialisedChangesModeQuietly)
{
  CFilterStereoSelector selector(new CTestGainFilter(2, 2), /*owned=*/true);
  selector.SetChannelMode(CFilterStereoSelector::kLeft);
  EXPECT_EQ(selector.GetChannelMode(), CFilterStereoSelector::kLeft);
  // An empty trace means that the mode was stored without calling into the filter. It takes effect
  // once the selector is initialised.
  EXPECT_STREQ(dynamic_cast<CTestGainFilter*>(selector.GetWrappedFilter())->trace, "");
}

TEST(CFilterStereoSelector, CloneKeepsModeAndValues)
{
  CSelectorFixture fixture;
  fixture.selector.SetChannelMode(CFilterStereoSelector::kRight);
  std::unique_ptr<IFilter> clone(fixture.selector.Clone());
  auto& copy = dynamic_cast<CFilterStereoSelector&>(*clone);
  EXPECT_EQ(copy.GetChannelMode(), CFilterStereoSelector::kRight);
  FilterInitRecord init;
  init.maxBlockSize = kBlock;
  // The clone is initialised on its own and comes up with one channel in use, so the copied mode
  // already shapes its first configuration.
  copy.Initialize(init, 48000.0);
  EXPECT_DOUBLE_EQ(dynamic_cast<CTestGainFilter*>(copy.GetWrappedFilter())->GetGain(), 0.5);
  EXPECT_EQ(dynamic_cast<CTestGainFilter*>(copy.GetWrappedFilter())->GetInputsInUse(), 1);
}

TEST(CFilterStereoSelector, ModeChangesAndBlocksDoNotAllocate)
{
  CSelectorFixture fixture;
  CFilterStereoSelector selector(new CHalvingFilter(), /*owned=*/true);
  FilterInitRecord init;
  init.maxBlockSize = kBlock;
  init.applyDefaults = true;
  selector.Initialize(init, 48000.0);
  Korva::Testing::CAllocationCounter counter;
  // The sequence goes both between the single-part modes and to and from mode 0, so it covers
  // changes with and without reinitialising.
  for (int mode : {1, 2, 3, 4, 0, 3, 0, 1})
  {
    selector.SetChannelMode(mode);
    selector.Process(fixture.record);
    (void)selector.ProcessIdle(fixture.record);
  }
  // Read before Run is called, because Run builds vectors and would add to the count.
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  // The fixture's Run is used here only to load the input samples; the Process call after it
  // overwrites the outputs with this selector's result.
  selector.SetChannelMode(CFilterStereoSelector::kMid);
  (void)fixture.Run();
  selector.Process(fixture.record);
  // Mid halved: L = mid / 2 - side, R = mid / 2 + side.
  EXPECT_FLOAT_EQ(fixture.outputs.GetAt(0)->GetReadData()[1], 0.25f);
  EXPECT_FLOAT_EQ(fixture.outputs.GetAt(1)->GetReadData()[1], 3.25f);
}

TEST(CFilterStereoSelector, IdleMidClearsSideAndDecodes)
{
  CSelectorFixture fixture;
  fixture.selector.SetChannelMode(CFilterStereoSelector::kMid);
  (void)fixture.Run();
  // The outputs still hold the mid result of the run, such as 3.25 on channel 1, so samples left
  // uncleared would show up below.
  FilterProcessRecord idle = fixture.record;
  idle.inputs = nullptr;
  (void)fixture.selector.ProcessIdle(idle);
  // The wrapped filter has no tail: mid and side are silent, so are L and R.
  for (int channel = 0; channel < 2; ++channel)
    for (int sample = 0; sample < kBlock; ++sample)
      EXPECT_EQ(fixture.outputs.GetAt(channel)->GetReadData()[sample], 0.0f);
}
