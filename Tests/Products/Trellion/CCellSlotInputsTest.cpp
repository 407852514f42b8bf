// A cell whose plug-in has fewer inputs than the block (a mono-input effect
// in a stereo cell): a plug-in that may read any stream of its record sees
// only the first ones, and a VST2 plug-in, which reads no stream past its
// own inputs, gets the block's set as it is and makes what its own
// processReplacing makes on the first stream, also when the set's streams
// change between blocks.
#include "Products/Trellion/CCellSlot.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Support/CTestCellPlugin.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace PluginsFilters {
namespace {

using Korva::Testing::CTestAudioStreams;

constexpr int kFrames = 64;
// DPF's MaBitcrush (dpf-plugins-vst): one input, two outputs.
constexpr const char* kMonoInputPlugin = "/usr/lib/vst/MaBitcrush-vst.so";

float Signal(int channel, int k)
{
  return 0.5f * std::sin(0.05f * static_cast<float>(k) + 1.3f * static_cast<float>(channel + 1));
}

// A stereo cell holding item (its reference taken over), run in place on
// two different channels.
class CStereoCell
{
public:
  explicit CStereoCell(CCellSlot::CustomPropertyItem* item) : m_streams(2, kFrames)
  {
    CCellSlot::CustomPropertyItem* previous = nullptr;
    (void)m_slot.Assign(item, previous);
    item->Release();
    m_slot.SetProcessingChannels(2);
    m_streams.Fill(Signal);
  }
  ~CStereoCell() { m_slot.Reset()->Release(); }
  CStereoCell(const CStereoCell&) = delete;
  CStereoCell& operator=(const CStereoCell&) = delete;

  bool HasPlugin() const { return m_slot.HasPlugin(); }
  void Block()
  {
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &m_streams.Streams();
    record.outputs = &m_streams.Streams();
    record.samplesCount = kFrames;
    m_slot.Process(record, nullptr);
  }
  float Get(int channel, int k) const { return m_streams.Get(channel, k); }
  Korva::Audio::DSP::CDynamicAudioStreams& Streams() { return m_streams.Streams(); }

private:
  CCellSlot m_slot;
  CTestAudioStreams m_streams;
};

TEST(CCellSlotInputsTest, APluginThatMayReadAnyStreamSeesOnlyItsOwnInputs)
{
  Korva::Testing::STestPluginShape shape;
  shape.inputs = 1;
  shape.gain = 0.5f;
  CStereoCell cell(Korva::Testing::CTestCellValue::MakeItem(shape));
  ASSERT_TRUE(cell.HasPlugin());
  cell.Block();
  // The test plug-in feeds each output from the last input it is given: a
  // second stream seen would put channel 1's own signal there.
  for (int k = 0; k < kFrames; ++k)
    for (int channel = 0; channel < 2; ++channel)
      ASSERT_FLOAT_EQ(cell.Get(channel, k), 0.5f * Signal(0, k)) << "channel " << channel << ", sample " << k;
}

CCellSlot::CustomPropertyItem* MakeVSTItem(const char* path, Korva::Audio::VSTHost::CVSTPluginAdapter*& adapter)
{
  auto* value = new Korva::Audio::VSTHost::CVSTPluginPropertyValue();
  value->OpenPlugin(path, 0);
  Korva::Audio::DSP::AudioInitSettings settings;
  settings.sampleRate = 48000.0;
  settings.maxBlockSize = kFrames;
  settings.inputsCount = 2;
  settings.outputsCount = 2;
  value->InitAudio(settings);
  adapter = value->GetAdapter();
  return new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
}

// The mono-input plug-in in a stereo cell, and a second instance of it
// whose own call (processReplacing) is the reference; the second cell only
// keeps that instance alive.
struct CMonoPluginInACellAndAlone
{
  Korva::Audio::VSTHost::CVSTPluginAdapter* inCell = nullptr;
  Korva::Audio::VSTHost::CVSTPluginAdapter* alone = nullptr;
  CStereoCell cell{MakeVSTItem(kMonoInputPlugin, inCell)};
  CStereoCell holder{MakeVSTItem(kMonoInputPlugin, alone)};
};

TEST(CCellSlotInputsTest, AMonoInputVST2PluginMakesWhatItsOwnCallMakesOnTheFirstChannel)
{
  if (!std::filesystem::exists(kMonoInputPlugin))
    GTEST_SKIP() << "dpf-plugins-vst is not installed";
  CMonoPluginInACellAndAlone plugins;
  CStereoCell& cell = plugins.cell;
  ASSERT_TRUE(cell.HasPlugin());
  ASSERT_NE(plugins.alone, nullptr);
  VST2::AEffect* effect = plugins.alone->GetEffect();
  ASSERT_EQ(effect->numInputs, 1);
  ASSERT_EQ(effect->numOutputs, 2);

  // A few blocks, so that the plug-in's state carries over as it does in
  // a cell.
  std::vector<float> input(kFrames);
  std::vector<float> outputs[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
  for (int block = 0; block < 3; ++block)
  {
    for (int k = 0; k < kFrames; ++k)
      input[static_cast<size_t>(k)] = block == 0 ? Signal(0, k) : cell.Get(0, k);
    float* in[] = {input.data()};
    float* out[] = {outputs[0].data(), outputs[1].data()};
    effect->processReplacing(effect, in, out, kFrames);
    cell.Block();
    for (int channel = 0; channel < 2; ++channel)
      for (int k = 0; k < kFrames; ++k)
        ASSERT_EQ(cell.Get(channel, k), outputs[channel][static_cast<size_t>(k)])
            << "block " << block << ", channel " << channel << ", sample " << k;
  }
}

// The cell's set changes between blocks as the grid's buffers may: its
// streams' memory moves, it loses its second stream and gets a new one.
// Every block the cell's plug-in makes what its own call makes on the
// block's first channel, in the streams as they are now; pointers kept from
// a block before would leave the new memory as it was filled.
TEST(CCellSlotInputsTest, AVST2PluginInACellFollowsItsSetsChangesBetweenBlocks)
{
  if (!std::filesystem::exists(kMonoInputPlugin))
    GTEST_SKIP() << "dpf-plugins-vst is not installed";
  CMonoPluginInACellAndAlone plugins;
  CStereoCell& cell = plugins.cell;
  ASSERT_TRUE(cell.HasPlugin());
  ASSERT_NE(plugins.alone, nullptr);
  VST2::AEffect* effect = plugins.alone->GetEffect();
  Korva::Audio::DSP::CDynamicAudioStreams& streams = cell.Streams();

  enum class EChange
  {
    kNone,
    kMemoryMoved,
    kOneStream,
    kTwoStreams
  };
  std::vector<float> input(kFrames);
  std::vector<float> outputs[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
  int block = 0;
  for (EChange change : {EChange::kNone, EChange::kNone, EChange::kMemoryMoved, EChange::kNone, EChange::kOneStream,
                         EChange::kTwoStreams, EChange::kNone})
  {
    SCOPED_TRACE(static_cast<int>(change));
    if (change == EChange::kMemoryMoved)
      for (int channel = 0; channel < 2; ++channel)
      {
        const float* before = streams.GetItem(channel).GetReadData();
        // Past the allocator's small blocks, so the memory cannot stay.
        streams.GetItem(channel).SetSize(1 << 16);
        ASSERT_NE(streams.GetItem(channel).GetReadData(), before);
      }
    else if (change == EChange::kOneStream)
      streams.SetSize(1);
    else if (change == EChange::kTwoStreams)
    {
      streams.SetSize(2);
      streams.GetItem(1).SetSize(kFrames);
    }
    const int channels = streams.GetCount();
    for (int channel = 0; channel < channels; ++channel)
    {
      float* samples = streams.GetItem(channel).GetWriteData();
      for (int k = 0; k < kFrames; ++k)
        samples[k] = Signal(channel, k + block * kFrames);
    }
    for (int k = 0; k < kFrames; ++k)
      input[static_cast<size_t>(k)] = Signal(0, k + block * kFrames);
    float* in[] = {input.data()};
    float* out[] = {outputs[0].data(), outputs[1].data()};
    effect->processReplacing(effect, in, out, kFrames);
    cell.Block();
    for (int channel = 0; channel < channels; ++channel)
      for (int k = 0; k < kFrames; ++k)
        ASSERT_EQ(cell.Get(channel, k), outputs[channel][static_cast<size_t>(k)])
            << "block " << block << ", channel " << channel << ", sample " << k;
    ++block;
  }
}

} // namespace
} // namespace PluginsFilters
