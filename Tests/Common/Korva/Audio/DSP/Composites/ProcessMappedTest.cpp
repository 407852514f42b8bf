/*
 * Runs a doubling test filter through channel maps and checks what reaches each host channel, then
 * checks how slot sizes become channel and bus counts. In the first test a host object owns the
 * buffers, streams, scratch and filter, and its process record ties them together for each mapped
 * call. Inputs hold 1 and 2, so a single output value tells which input was read, and whether it
 * was doubled, passed through or silenced. The second test calls the mapper directly and then
 * through a factory that builds mappers from a prototype.
 */
#include "Common/Korva/Audio/DSP/CTestGainFilter.h"
#include "Common/Korva/Audio/DSP/IOMapTestSupport.h"

#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Composites/CAutoAudioIOMapper.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CTestGainFilter;

namespace {

constexpr int kSamples = 8;

// A stereo host whose inputs and outputs share their buffers (in place), or
// not. Input channel c holds c + 1; the test filter doubles.
class CHost
{
public:
  explicit CHost(bool inPlace)
  {
    for (int channel = 0; channel < 2; ++channel)
    {
      m_inputMemory[channel].assign(kSamples, static_cast<float>(channel + 1));
      // No case expects 9, so an output channel that was never written shows up as a failure.
      m_outputMemory[channel].assign(kSamples, 9.0f);
      // In place, the output stream is attached to the input's memory, so writing output c
      // destroys input c.
      float* output = inPlace ? m_inputMemory[channel].data() : m_outputMemory[channel].data();
      m_inputs[channel].Attach(m_inputMemory[channel].data(), kSamples);
      m_outputs[channel].Attach(output, kSamples);
    }
    // The record holds addresses of this object's own members, so the host has to stay where it
    // was built while the record is in use.
    record.inputs = &m_inputVector;
    record.outputs = &m_outputVector;
    record.samplesCount = kSamples;
    // The scratch streams get their full size here, one per channel, so that the mapped call finds
    // room for a copy of a whole block.
    scratch.SetSize(2);
    for (int channel = 0; channel < 2; ++channel)
      scratch.GetItem(channel).SetSize(kSamples);
    filter.Initialize(FilterInitRecord{true, kSamples, 0, -1, -1, -1, false}, 48000.0);
    const double gain = 2.0;
    // With a gain of 2, channel 0 gives 2 and channel 1 gives 4 when nothing is remapped. These
    // values are exact in float, which is why the tests can compare with EXPECT_EQ.
    filter.OnInputParamsChanged(CParamsValues(1, &gain));
  }

  // Reads the last sample of the block, so a mapping that stops early is caught.
  float Out(int channel) const { return m_outputs[channel].GetReadData()[kSamples - 1]; }
  bool Silent(int channel) const { return m_outputs[channel].IsSilent(); }

  CTestGainFilter filter{2, 2};
  FilterProcessRecord record;
  CDynamicAudioStreams scratch;

private:
  std::vector<float> m_inputMemory[2];
  std::vector<float> m_outputMemory[2];
  CAudioStream m_inputs[2];
  CAudioStream m_outputs[2];
  CAudioStreams m_inputVector{2, m_inputs};
  CAudioStreams m_outputVector{2, m_outputs};
};

CProcessorIOMap MakeMap(std::vector<int> inputs, std::vector<int> outputs, bool mute)
{
  return Korva::Audio::DSP::Testing::MakeIOMap(inputs, outputs, mute);
}

TEST(CProcessorIOMap, MappedBlocks)
{
  struct CCase
  {
    const char* name;
    std::vector<int> inputs, outputs;
    bool mute, inPlace;
    float out0, out1;
    bool silent0;
  };
  // Inputs list the host channel each filter input reads, outputs the host channel each filter
  // output goes to. With outputs {1, -1}, filter output 0 lands on channel 1 as 1 * 2 = 2 and
  // output 1 is dropped. Nothing then writes channel 0, so it carries its own input, 1, or silence
  // when mute is set. An empty output list leaves the outputs on their own channels.
  const CCase cases[] = {
      {"identity", {0, 1}, {0, 1}, false, false, 2.0f, 4.0f, false},
      {"both inputs read channel 1", {1, 1}, {0, 1}, false, false, 4.0f, 4.0f, false},
      {"output 1 discarded, channel 0 passes through", {0, 1}, {1, -1}, false, false, 1.0f, 2.0f, false},
      {"channel 0 muted", {0, 1}, {1, -1}, true, false, 0.0f, 2.0f, true},
      {"input from a missing channel is silence", {5, 1}, {0, 1}, false, false, 0.0f, 4.0f, true},
      {"output to a missing channel goes nowhere", {0, 1}, {5, 1}, false, false, 1.0f, 4.0f, false},
      {"swapped in place reads inputs as they were", {1, 0}, {0, 1}, false, true, 4.0f, 2.0f, false},
      {"inputs alone swapped in place read inputs as they were", {1, 0}, {}, false, true, 4.0f, 2.0f, false},
      {"one input for both in place", {1}, {}, false, true, 4.0f, 4.0f, false},
  };
  for (const CCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    CHost host(testCase.inPlace);
    CProcessorIOMap map = MakeMap(testCase.inputs, testCase.outputs, testCase.mute);
    map.ProcessMapped(host.filter, host.record, &host.scratch, -1, -1);
    EXPECT_EQ(host.Out(0), testCase.out0);
    EXPECT_EQ(host.Out(1), testCase.out1);
    // Only channel 0 has an expected flag. A muted channel, or one fed from a missing input, must
    // be flagged silent as well as hold zeros.
    EXPECT_EQ(host.Silent(0), testCase.silent0);
  }

  // Without scratch streams the swap overwrites input 0 before it is read.
  CHost host(true);
  CProcessorIOMap swap = MakeMap({1, 0}, {0, 1}, false);
  swap.ProcessMapped(host.filter, host.record, nullptr, -1, -1);
  // Filter input 0 reads channel 1, and 2 * 2 = 4 is written over channel 0. Filter input 1 then
  // reads that 4 instead of the original 1 and gives 8; with scratch streams the same map gives 2.
  EXPECT_EQ(host.Out(1), 8.0f);

  // Once sized, a mapped block allocates nothing.
  CHost steady(false);
  CProcessorIOMap map = MakeMap({1, 0}, {1, 0}, true);
  // This first block runs before the counter exists, so whatever it allocates is not held against
  // the steady state.
  map.ProcessMapped(steady.filter, steady.record, &steady.scratch, -1, -1);
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 4; ++block)
    map.ProcessMapped(steady.filter, steady.record, &steady.scratch, -1, -1);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST(CAutoAudioIOMapper, MapsSlotsToPlugins)
{
  const CProcessInfo stereo(2, 2);
  const CProcessInfo instrument(2, 16);
  struct CCase
  {
    const CProcessInfo* plugin;
    int inputs, outputs, outputBuses;
    int expectedInputs, expectedOutputs, expectedInputBuses, expectedOutputBuses;
  };
  // Each case asks for 0 output buses, so the expected bus counts are the mapper's own choice. The
  // slot's output count decides the channels of the stereo plug-in: 2 in and 1 out becomes 1 and
  // 1, while 1 in and 2 out becomes 2 and 2. For the instrument, 16 outputs give 8 buses with two
  // inputs but 2 buses without any.
  const CCase cases[] = {
      {&stereo, 2, 1, 0, 1, 1, 1, 1},
      {&stereo, 1, 2, 0, 2, 2, 1, 1},
      {&instrument, 2, 16, 0, 2, 16, 0, 8},
      {&instrument, 0, 16, 0, 0, 16, 0, 2},
      {&stereo, 2, 2, 0, 2, 2, 0, 0},
  };
  const CAutoAudioIOMapper mapper;
  for (const CCase& testCase : cases)
  {
    AudioInitSettings settings;
    settings.sampleRate = 44100.0;
    settings.inputsCount = testCase.inputs;
    settings.outputsCount = testCase.outputs;
    settings.outputBusesCount = testCase.outputBuses;
    settings.offline = true;
    const AudioInitSettings result = mapper.Map(*testCase.plugin, settings);
    EXPECT_EQ(result.inputsCount, testCase.expectedInputs) << testCase.inputs << "x" << testCase.outputs;
    EXPECT_EQ(result.outputsCount, testCase.expectedOutputs) << testCase.inputs << "x" << testCase.outputs;
    EXPECT_EQ(result.inputBusesCount, testCase.expectedInputBuses) << testCase.inputs << "x" << testCase.outputs;
    EXPECT_EQ(result.outputBusesCount, testCase.expectedOutputBuses) << testCase.inputs << "x" << testCase.outputs;
    // Settings that have nothing to do with channels must come through the mapping unchanged.
    EXPECT_TRUE(result.offline);
    EXPECT_EQ(result.sampleRate, 44100.0);
  }
  // A side chain: more inputs than outputs on a plug-in that has more.
  const CProcessInfo sideChain(4, 2);
  AudioInitSettings wide;
  wide.inputsCount = 4;
  wide.outputsCount = 2;
  EXPECT_EQ(mapper.Map(sideChain, wide).inputBusesCount, 2);

  const CAutoAudioIOMapper minimums(2, 2);
  // The factory is given the address of the prototype, whose minimums of 2 and 2 the objects it
  // creates must take over.
  CAutoAudioIOMappingFactory factory(&minimums);
  EXPECT_EQ(factory.CreateObject("AudioInitConfig", "{00000000-0000-0000-0000-000000000000}", nullptr), nullptr);
  // A wrong or null name gives no object, even with the right interface id.
  EXPECT_EQ(factory.CreateObject("Other", IAudioInitConfig::GetInterfaceId(), nullptr), nullptr);
  EXPECT_EQ(factory.CreateObject(nullptr, IAudioInitConfig::GetInterfaceId(), nullptr), nullptr);
  void* object = factory.CreateObject("AudioInitConfig", IAudioInitConfig::GetInterfaceId(), nullptr);
  ASSERT_NE(object, nullptr);
  AudioInitSettings mono;
  mono.inputsCount = 0;
  mono.outputsCount = 0;
  // The slot asks for 0 inputs and gets 2. The cast from void* holds because the object was
  // requested by this same interface's id.
  EXPECT_EQ(static_cast<IAudioInitConfig*>(object)->Map(stereo, mono).inputsCount, 2) << "the prototype's minimum";
  // A refused release must leave the object alive, since the next line still has to release it.
  EXPECT_FALSE(factory.ReleaseObject(object, "{00000000-0000-0000-0000-000000000000}"));
  EXPECT_TRUE(factory.ReleaseObject(object, IAudioInitConfig::GetInterfaceId()));
  // The caller owns the clone, hence the unique_ptr.
  const std::unique_ptr<Korva::Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
  EXPECT_EQ(clone->CreateNamesIterator(), nullptr);
}

} // namespace
