#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Testing::kBlock;
using Testing::kRate;

// A stereo core with one parameter and no strings, curves, surfaces,
// custom properties or DSP state: the kind of core whose unchanged blocks
// may take the steady road. Its output is the input times the parameter;
// with latencyAtOne set, its latency follows the parameter.
class CSteadyCore : public DSP::CBaseCoreDSPFilter
{
public:
  CSteadyCore() : m_processInfo(2, 2)
  {
    m_processInfo.GetConfigurations().SetSize(1);
    m_processInfo.GetConfigurations().GetItem(0) = DSP::CIOConfiguration(2, 2, "Main");
    m_inputParams.SetSize(1);
    m_inputParams.GetItem(0) =
        DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "Gain", "", "", nullptr, 0.0, 1.0, 0.5);
  }
  IFilter* Clone() const override { return new CSteadyCore(*this); }
  const DSP::IConstFilterProductInfo& GetProductInfo() const override
  {
    static const DSP::CFilterProductInfo info("Korva", "Steady Core", "1.0", "", "", 13, nullptr);
    return info;
  }
  const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override
  {
    if (values.GetCount() > 0)
    {
      gain = static_cast<float>(values.GetValue(0));
      m_latency = static_cast<int>(values.GetValue(0) * latencyAtOne);
    }
  }

  float gain = 0.5f;
  int latencyAtOne = 0;
  // The MIDI events the blocks brought, counted.
  int eventsSeen = 0;

protected:
  void OnPreProcess(DSP::IAudioStreams*, DSP::IAudioStreams*, int,
                    const DSP::IConstFilterPropertiesVariations* variations) override
  {
    if (variations != nullptr)
      OnInputParamsChanged(variations->GetEndProperties().GetInputParamsValues());
  }
  void DoProcess(const DSP::FilterProcessRecord& record) override
  {
    if (record.midiInput != nullptr)
      eventsSeen += record.midiInput->GetCount();
    for (int channel = 0; channel < record.outputs->GetCount(); ++channel)
    {
      // A silent input may be a constant stream (stride 0).
      const DSP::IAudioStream* input = channel < record.inputs->GetCount() ? record.inputs->GetAt(channel) : nullptr;
      DSP::IAudioStream* output = record.outputs->GetAt(channel);
      float* out = output->GetWriteData();
      const int outStride = output->GetStride();
      for (int k = 0; k < record.samplesCount; ++k)
        out[k * outStride] = input != nullptr ? gain * input->GetReadData()[k * input->GetStride()] : 0.0f;
    }
  }

private:
  DSP::CProcessInfo m_processInfo;
};

// One plug-in over the steady core, stereo blocks of 64.
struct SSteadyHost
{
  SSteadyHost()
      : core(new CSteadyCore()), plugin(std::make_unique<CAudioPluginInternalsBase>(core, "App")),
        processor(plugin.GetAudioProcessor())
  {
    Prepare();
    for (auto* streams : {&inputs, &outputs, &mono})
      for (int channel = 0; channel < (streams == &mono ? 1 : 2); ++channel)
      {
        streams->items.push_back(std::make_unique<DSP::CDynamicAudioStream>());
        streams->items.back()->SetSize(kBlock);
      }
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kBlock;
    events.Reserve(16);
    midiOut.Reserve(16);
  }
  void Prepare()
  {
    ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    processor.Initialize(settings, kRate);
  }
  // One block of constant input; answers whether it took the steady road.
  bool Run(float input)
  {
    for (auto* streams : {&inputs, &mono})
      for (auto& stream : streams->items)
        std::fill_n(stream->GetWriteData(), kBlock, input);
    const uint64_t before = plugin.GetSteadyBlocks();
    processor.Process(record);
    return plugin.GetSteadyBlocks() == before + 1;
  }
  // One block of silence but for one sample; answers whether it took the
  // steady road.
  bool RunOneSample(int channel, int k, float value)
  {
    for (auto& stream : inputs.items)
      std::fill_n(stream->GetWriteData(), kBlock, 0.0f);
    inputs.items[channel]->GetWriteData()[k] = value;
    const uint64_t before = plugin.GetSteadyBlocks();
    processor.Process(record);
    return plugin.GetSteadyBlocks() == before + 1;
  }
  float Out(int channel) const { return outputs.items[channel]->GetReadData()[kBlock - 1]; }

  CSteadyCore* core;
  CAudioPluginFromCore plugin;
  IAudioProcessor& processor;
  Testing::CTestHost::CStreams inputs;
  Testing::CTestHost::CStreams outputs;
  Testing::CTestHost::CStreams mono;
  DSP::FilterProcessRecord record;
  MIDI::CBufferMIDITarget events;
  MIDI::CBufferMIDITarget midiOut;
};

// A block where nothing changed goes to the core as it is, with the result
// of the full road, and allocates nothing.
TEST(CAudioPluginSteadyRoad, AnUnchangedBlockTakesTheSteadyRoadWithTheSameResult)
{
  SSteadyHost host;
  EXPECT_FALSE(host.Run(1.0f)) << "the first block after a preparation takes the full road";
  host.Run(1.0f);
  Korva::Testing::CAllocationCounter counter;
  EXPECT_TRUE(host.Run(1.0f));
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_FLOAT_EQ(host.Out(0), 0.5f);
  EXPECT_FLOAT_EQ(host.Out(1), 0.5f);
}

// Each kind of change takes the full road for the block that brings it,
// which applies it as before; once it has passed, the blocks are steady
// again.
TEST(CAudioPluginSteadyRoad, EveryKindOfChangeTakesTheFullRoadForItsBlock)
{
  struct SCase
  {
    const char* name;
    // Makes the change before the block; the block then runs at input.
    std::function<void(SSteadyHost&)> change;
    float input;
    // The block's output on channel 0.
    float expected;
    // Undoes what stays in the record (MIDI, channel sets) after the block.
    std::function<void(SSteadyHost&)> restore;
  };
  const auto none = [](SSteadyHost&) {};
  const SCase cases[] = {
      {"a parameter", [](SSteadyHost& host) { host.processor.SetParameterValueAt(1, 0, 0.25); }, 1.0f, 0.25f, none},
      {"a MIDI event",
       [](SSteadyHost& host) {
         MIDI::CMIDIEvent event;
         MIDI::SetMessageType(event, MIDI::kNoteOn);
         MIDI::SetNoteNumber(event, 60);
         MIDI::SetNoteVelocity(event, 100);
         host.events.AddEvent(event);
         host.record.midiInput = &host.events.GetEvents();
       },
       1.0f, 0.5f, [](SSteadyHost& host) { host.record.midiInput = nullptr; }},
      {"a queued MIDI event",
       [](SSteadyHost& host) {
         MIDI::CMIDIEvent event;
         MIDI::SetMessageType(event, MIDI::kNoteOn);
         MIDI::SetNoteNumber(event, 60);
         host.plugin.GetInternals().GetMIDIQueue().AddEvent(event);
       },
       1.0f, 0.5f, none},
      {"a MIDI output", [](SSteadyHost& host) { host.record.midiOutput = &host.midiOut; }, 1.0f, 0.5f,
       [](SSteadyHost& host) { host.record.midiOutput = nullptr; }},
      {"a channel map", [](SSteadyHost& host) { host.record.inputs = &host.mono; }, 1.0f, 0.5f,
       [](SSteadyHost& host) { host.record.inputs = &host.inputs; }},
      // Fewer outputs than inputs, in another set: the core's second output
      // goes to the map's scratch (channel 0 of the outputs stays as the
      // block before left it).
      {"an output map", [](SSteadyHost& host) { host.record.outputs = &host.mono; }, 1.0f, 0.5f,
       [](SSteadyHost& host) { host.record.outputs = &host.outputs; }},
      {"silence", none, 0.0f, 0.0f, none},
      {"a preparation", [](SSteadyHost& host) { host.Prepare(); }, 1.0f, 0.5f, none},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    SSteadyHost host;
    host.Run(1.0f);
    host.Run(1.0f);
    ASSERT_TRUE(host.Run(1.0f));
    testCase.change(host);
    EXPECT_FALSE(host.Run(testCase.input));
    EXPECT_FLOAT_EQ(host.Out(0), testCase.expected);
    testCase.restore(host);
    host.events.Clear();
    host.Run(1.0f);
    host.Run(1.0f);
    EXPECT_TRUE(host.Run(1.0f)) << "steady again once the change has passed";
  }
}

// A change made between two steady blocks, on any thread, reaches the core
// in the very next block: the steady road's one read of the change signal
// must learn of every kind of writer.
TEST(CAudioPluginSteadyRoad, AChangeBetweenSteadyBlocksReachesTheCoreInTheNextBlock)
{
  const auto queueNote = [](SSteadyHost& host) {
    MIDI::CMIDIEvent event;
    MIDI::SetMessageType(event, MIDI::kNoteOn);
    MIDI::SetNoteNumber(event, 60);
    MIDI::SetNoteVelocity(event, 100);
    host.plugin.GetInternals().GetMIDIQueue().AddEvent(event);
  };
  struct SCase
  {
    const char* name;
    std::function<void(SSteadyHost&)> change;
    // Whether the core shows the change after the next block.
    std::function<bool(const SSteadyHost&)> reached;
  };
  const auto halfGainGone = [](const SSteadyHost& host) { return host.Out(0) != 0.5f; };
  const auto noteSeen = [](const SSteadyHost& host) { return host.core->eventsSeen == 1; };
  const SCase cases[] = {
      {"a parameter set", [](SSteadyHost& host) { host.processor.SetParameterValueAt(1, 0, 0.25); },
       [](const SSteadyHost& host) { return host.Out(0) == 0.25f; }},
      {"a parameter set on another thread",
       [](SSteadyHost& host) { std::thread([&host] { host.processor.SetParameterValueAt(1, 0, 0.25); }).join(); },
       [](const SSteadyHost& host) { return host.Out(0) == 0.25f; }},
      {"a MIDI event queued", queueNote, noteSeen},
      {"a MIDI event queued on another thread",
       [&queueNote](SSteadyHost& host) { std::thread([&] { queueNote(host); }).join(); }, noteSeen},
      // The first block of the crossfade already moves towards the dry
      // signal (1.0).
      {"bypass toggled", [](SSteadyHost& host) { host.processor.SetBypass(true); }, halfGainGone},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    SSteadyHost host;
    for (int block = 0; block < 3; ++block)
      host.Run(1.0f);
    // The second steady block answers from the change signal alone.
    ASSERT_TRUE(host.Run(1.0f));
    ASSERT_TRUE(host.Run(1.0f));
    ASSERT_EQ(host.Out(0), 0.5f);
    testCase.change(host);
    host.Run(1.0f);
    EXPECT_TRUE(testCase.reached(host));
  }
}

// The steady road knows an input is not silent from one sample above the
// threshold, wherever it lies: where the last block had it, elsewhere in
// the same stream or in another; samples at the threshold are silence, and
// a silent block takes the full road's idle processing.
TEST(CAudioPluginSteadyRoad, ALoudSampleAnywhereKeepsTheSteadyRoad)
{
  struct SSample
  {
    int channel;
    int k;
    float value;
  };
  struct SCase
  {
    const char* name;
    SSample before;
    SSample block;
    bool steady;
  };
  const SCase cases[] = {
      {"the same sample again", {1, 60, 0.5f}, {1, 60, 0.5f}, true},
      {"a later sample of the same stream", {0, 5, 1.0f}, {0, 40, 1.0f}, true},
      {"an earlier sample of the same stream", {0, 40, 1.0f}, {0, 5, 1.0f}, true},
      {"the other stream", {0, 5, 1.0f}, {1, 60, 0.5f}, true},
      {"a small negative sample above the threshold", {1, 60, 1.0f}, {0, 0, -1e-9f}, true},
      {"only a sample at the threshold", {0, 5, 1.0f}, {0, 5, 1e-10f}, false},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    SSteadyHost host;
    for (int block = 0; block < 3; ++block)
      host.Run(1.0f);
    ASSERT_TRUE(host.RunOneSample(testCase.before.channel, testCase.before.k, testCase.before.value));
    EXPECT_EQ(host.RunOneSample(testCase.block.channel, testCase.block.k, testCase.block.value), testCase.steady);
    const float expected = testCase.steady ? 0.5f * testCase.block.value : 0.0f;
    EXPECT_FLOAT_EQ(host.outputs.items[testCase.block.channel]->GetReadData()[testCase.block.k], expected);
  }
}

// Bypass and latency hold the plug-in off the steady road for as long as
// they last: the crossfade and the dry signal's delay line need every block.
TEST(CAudioPluginSteadyRoad, BypassAndLatencyKeepTheFullRoadWhileTheyLast)
{
  SSteadyHost host;
  for (int block = 0; block < 3; ++block)
    host.Run(1.0f);
  host.processor.SetBypass(true);
  for (int block = 0; block < 12; ++block)
    EXPECT_FALSE(host.Run(1.0f)) << "bypassed, block " << block;
  EXPECT_FLOAT_EQ(host.Out(0), 1.0f) << "the dry signal once the ramp ended";
  host.processor.SetBypass(false);
  for (int block = 0; block < 12; ++block)
    host.Run(1.0f);
  EXPECT_TRUE(host.Run(1.0f));

  host.core->latencyAtOne = 100;
  host.processor.SetParameterValueAt(1, 0, 0.8);
  for (int block = 0; block < 4; ++block)
    EXPECT_FALSE(host.Run(1.0f)) << "latency, block " << block;
  EXPECT_EQ(host.processor.GetLatency(), 80);
  host.processor.SetParameterValueAt(1, 0, 0.0);
  host.Run(1.0f);
  host.Run(1.0f);
  EXPECT_EQ(host.processor.GetLatency(), 0);
  EXPECT_TRUE(host.Run(1.0f)) << "steady again at no latency";
}
} // namespace
} // namespace Korva::Audio::Plugin
