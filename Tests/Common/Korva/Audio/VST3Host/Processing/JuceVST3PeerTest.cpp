// Our host driving a VST3 plug-in built with JUCE's VST3 wrapper (the one
// most Linux VST3 plug-ins use), as it drives our own test module.
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/TestAudioStreams.h"

#include "Korva/Audio/VST3Host/Processing/CVST3AudioProcessor.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;

// Samples the peer must report as latency and delay its audio by: an impulse at sample 0 comes out
// at sample 32.
constexpr int kPeerLatency = 32;

// Opens the peer module, creates one instance and wraps its interfaces in a CVST3AudioProcessor,
// which the tests drive through its host parameters and Run. A test that runs audio calls
// Initialize first, as SetUp does not prepare the processor.
class JuceVST3PeerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    m_module = CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
    ASSERT_NE(m_module, nullptr) << error;
    m_instance = SInstance::Create(*m_module);
    ASSERT_TRUE(m_instance.processor);
    m_processor = std::make_unique<CVST3AudioProcessor>(m_instance.processor.Get(), m_instance.component.Get(),
                                                        m_instance.controller.Get(), m_instance.classIdText);
  }
  void TearDown() override
  {
    // gtest calls TearDown after a fatal failure in SetUp too, so m_processor may be null. The
    // processor gives up its interfaces first and only then is the plug-in terminated; otherwise
    // it would hold interfaces of a terminated plug-in.
    if (m_processor)
      m_processor->ReleaseInterfaces();
    m_processor.reset();
    m_instance.Terminate();
  }
  // Searches up to GetTotalCount() and returns the first parameter with exactly this name, or -1.
  int IndexOf(const char* name)
  {
    auto& params = m_processor->GetHostParameters();
    for (int i = 0; i < params.GetTotalCount(); ++i)
      if (std::strcmp(params.GetParam(i).GetInfo().GetName(), name) == 0)
        return i;
    return -1;
  }
  void Initialize(int maxBlockSize)
  {
    Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = maxBlockSize;
    m_processor->Initialize(settings, 48000.0);
  }
  void Run(CTestAudioStreams& inputs, CTestAudioStreams& outputs, int samples, const CTestMIDIEvents* midi = nullptr)
  {
    RunBlock(*m_processor, inputs, outputs, samples, midi);
  }
  // The string is built from a byte range, so zero bytes in the state do not cut it short before a
  // search.
  std::string ComponentState()
  {
    TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream());
    EXPECT_EQ(m_instance.component->getState(stream.Get()), Steinberg::kResultOk);
    const auto& bytes = stream->GetData();
    return std::string(bytes.begin(), bytes.end());
  }

  // Declared first so that it is destroyed last: the two members below use code that lives in the
  // module.
  std::unique_ptr<CVST3Module> m_module;
  SInstance m_instance;
  std::unique_ptr<CVST3AudioProcessor> m_processor;
};

TEST_F(JuceVST3PeerTest, ParametersLatencyAndLayoutsAreThoseThePeerDeclares)
{
  auto& params = m_processor->GetHostParameters();
  const int gain = IndexOf("Gain");
  const int invert = IndexOf("Invert");
  ASSERT_GE(gain, 0);
  ASSERT_GE(invert, 0);
  EXPECT_GE(IndexOf("Mode"), 0);
  EXPECT_GT(params.GetCount(), std::max(gain, invert));
  EXPECT_EQ(params.GetParam(invert).GetInfo().GetType(), DataModel::Objects::kBoolean);
  // The caller owns the returned text and frees it with delete[].
  char* text = params.GetParam(gain).GetValueAsText();
  ASSERT_NE(text, nullptr);
  EXPECT_GT(std::strlen(text), 0u);
  delete[] text;
  // JUCE's wrapper adds its own bypass parameter; the processor finds it.
  EXPECT_GE(IndexOf("Bypass"), 0);
  EXPECT_FALSE(m_processor->IsBypassed());
  EXPECT_EQ(m_processor->GetLatency(), kPeerLatency);
  const auto& info = m_processor->GetProcessInfo();
  EXPECT_EQ(info.GetInputsInfo().GetCount(), 2);
  EXPECT_EQ(info.GetOutputsInfo().GetCount(), 2);
  EXPECT_GE(info.GetIOConfigurations().GetCount(), 3); // default, mono, stereo
}

TEST_F(JuceVST3PeerTest, AudioComesOutDelayedAndFollowsTheGain)
{
  Initialize(256);
  CTestAudioStreams inputs(2, 256);
  CTestAudioStreams outputs(2, 256);
  // The channels get opposite signs, so that swapped channels would show.
  inputs.Fill([](int channel, int k) { return k == 0 ? (channel == 0 ? 1.0f : -1.0f) : 0.0f; });
  Run(inputs, outputs, 256);
  EXPECT_FLOAT_EQ(outputs.Get(0, kPeerLatency), 1.0f);
  EXPECT_FLOAT_EQ(outputs.Get(1, kPeerLatency), -1.0f);
  EXPECT_FLOAT_EQ(outputs.Get(0, kPeerLatency - 1), 0.0f);
  // Gain 0.5 of its 0..2 range through the host parameter: half the level.
  const int gain = IndexOf("Gain");
  CVST3HostParamAdapter& param = m_processor->GetHostParameters().GetParam(gain);
  m_processor->SetParameterValueAt(gain, 0, param.GetInfo().GetPositionMapper()->PositionToValue(0.25));
  // The inputs still hold their impulse, so this block gives a new one at sample 32; the first
  // left the delay in the block before.
  Run(inputs, outputs, 256);
  EXPECT_FLOAT_EQ(outputs.Get(0, kPeerLatency), 0.5f);
}

// JUCE's controller converts any number: the host clamps what it sends into
// the normalised range and sends no NaN, so the gain keeps its last value.
TEST_F(JuceVST3PeerTest, HostValuesReachThePeerClampedAndANaNNever)
{
  Initialize(256);
  CTestAudioStreams inputs(2, 256);
  CTestAudioStreams outputs(2, 256);
  inputs.Fill([](int, int k) { return k == 0 ? 1.0f : 0.0f; });
  const int gain = IndexOf("Gain");
  CVST3HostParamAdapter& param = m_processor->GetHostParameters().GetParam(gain);
  const double quarter = param.GetInfo().GetPositionMapper()->PositionToValue(0.25);
  const double infinity = std::numeric_limits<double>::infinity();
  struct SCase
  {
    double sent;
    float level; // the peer's gain runs over 0..2
  };
  // The host's call and the parameter object a skin or a macro sets.
  const auto sendThroughHostCall = [&](double value) { m_processor->SetParameterValueAt(gain, 0, value); };
  const auto sendThroughParameter = [&](double value) { param.SetValue(value); };
  // Both ways of sending run the same list. The quarter first sets a known 0.25 * 2 = 0.5, so that
  // NaN has a value to leave in place; 50.0 and infinity end at the upper limit 2.0, and -3.0 at
  // 0.0. The closing quarter shows that the parameter still follows after them.
  for (const auto& send : {std::function<void(double)>(sendThroughHostCall),
                           std::function<void(double)>(sendThroughParameter)})
    for (const SCase& c : {SCase{quarter, 0.5f}, SCase{std::numeric_limits<double>::quiet_NaN(), 0.5f},
                           SCase{50.0, 2.0f}, SCase{-3.0, 0.0f}, SCase{infinity, 2.0f}, SCase{quarter, 0.5f}})
    {
      send(c.sent);
      Run(inputs, outputs, 256);
      EXPECT_FLOAT_EQ(outputs.Get(0, kPeerLatency), c.level) << c.sent;
      // A stored NaN would fail these bounds too, since a comparison with NaN is false.
      EXPECT_GE(m_processor->GetHostParameters().GetNormalizedValue(gain), 0.0) << c.sent;
      EXPECT_LE(m_processor->GetHostParameters().GetNormalizedValue(gain), 1.0) << c.sent;
    }
}

TEST_F(JuceVST3PeerTest, LongBlocksReachThePeerInPreparedPieces)
{
  // The block of 1000 is longer than the 128 prepared for, so it has to be split: 7 * 128 + 104.
  Initialize(128);
  CTestAudioStreams inputs(2, 1000);
  CTestAudioStreams outputs(2, 1000);
  // A ramp of period 97 does not line up with 128, so a piece repeated or out of place would
  // change the values.
  inputs.Fill([](int, int k) { return static_cast<float>(k % 97); });
  Run(inputs, outputs, 1000);
  // Output 159 is input 127, the last sample of the first 128: 127 % 97 = 30. Output 999 is input
  // 967, which gives 94.
  for (int k : {kPeerLatency, 127 + kPeerLatency, 999})
    EXPECT_FLOAT_EQ(outputs.Get(0, k), static_cast<float>((k - kPeerLatency) % 97)) << k;
}

TEST_F(JuceVST3PeerTest, NotesReachThePeerAndItsStateRoundTrips)
{
  Initialize(256);
  CTestAudioStreams inputs(2, 256);
  CTestAudioStreams outputs(2, 256);
  CTestMIDIEvents midi;
  midi.Add(3, {0x90, 60, 100});
  midi.Add(50, {0x90, 64, 100});
  midi.Add(51, {0x80, 60, 0});
  midi.Add(200, {0x91, 67, 90});
  const int gain = IndexOf("Gain");
  CVST3HostParamAdapter& param = m_processor->GetHostParameters().GetParam(gain);
  m_processor->SetParameterValueAt(gain, 0, param.GetInfo().GetPositionMapper()->PositionToValue(0.75));
  Run(inputs, outputs, 256, &midi);
  const std::string state = ComponentState();
  // Three of the four messages are note ons; the note off does not count, and the note on the
  // second channel does. The gain is 0.75 * 2 = 1.5.
  EXPECT_NE(state.find("notesReceived=\"3\""), std::string::npos) << state;
  EXPECT_NE(state.find("id=\"gain\" value=\"1.5\""), std::string::npos) << state;

  // A second instance of the class takes the state.
  SInstance second = SInstance::Create(*m_module);
  // The first instance stays alive beside the second, which its destructor terminates when the
  // test ends. Only the gain is compared after the transfer.
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(state.data(), state.size()));
  EXPECT_EQ(second.component->setState(stream.Get()), Steinberg::kResultOk);
  TVST3Ptr<CVST3MemoryStream> again(new CVST3MemoryStream());
  EXPECT_EQ(second.component->getState(again.Get()), Steinberg::kResultOk);
  const std::string restored(again->GetData().begin(), again->GetData().end());
  EXPECT_NE(restored.find("id=\"gain\" value=\"1.5\""), std::string::npos) << restored;
}
} // namespace
} // namespace Korva::Testing::VST3
