/*
 * Opens a VST3 test module and a JUCE-built peer through the plug-in adapter and checks product
 * info, presets, saved state, captures, the editor and teardown. The fixture opens the test module
 * first to reach its control object, whose config decides what the module offers and whose log
 * counts what is alive. A test therefore sets the config before it opens an adapter, then reads
 * the log through the same object, even after the adapter is gone. State is judged by sound:
 * RunRamp sends one fixed block through a processor, and equal samples mean equal settings.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/TestAudioStreams.h"

#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using KorvaTests::VST3::STestParam;
using Steinberg::Vst::ParameterInfo;

// Returned by value, while toTUID refers to data inside the FUID, so callers use the result within
// the same expression as the call.
Steinberg::FUID TestClassId()
{
  using namespace KorvaTests::VST3;
  return Steinberg::FUID(kComponentUid[0], kComponentUid[1], kComponentUid[2], kComponentUid[3]);
}

// plainMax 2.0 keeps plain and normalized values apart: a normalized 0.5 arrives at the processing
// side as 1.0, which the preset test relies on.
STestParam Param(Steinberg::Vst::ParamID id, const char* title, Steinberg::int32 flags = ParameterInfo::kCanAutomate)
{
  STestParam param;
  param.id = id;
  param.title = title;
  param.flags = flags;
  param.defaultNormalized = 0.5;
  param.plainMax = 2.0;
  return param;
}

// One block of a ramp through the processor; the output's first channel.
std::vector<float> RunRamp(Audio::Plugin::IAudioProcessor& processor)
{
  Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 256;
  // Initialize comes before Start, and Stop follows the block, so the same processor can be run
  // again, as the state tests do with their second instance.
  processor.Initialize(settings, 48000.0);
  processor.Start();
  CTestAudioStreams inputs(2, 256);
  CTestAudioStreams outputs(2, 256);
  // Channel 0 climbs from -25/32 to 24/32 in 50 samples and then starts over; channel 1 lies 1/32
  // higher. Steps of 1/32 are exact in a float, so the input is the same in each run.
  inputs.Fill([](int channel, int k) { return static_cast<float>((k % 50) - 25 + channel) / 32.0f; });
  RunBlock(processor, inputs, outputs, 256);
  processor.Stop();
  // The samples are copied out because the streams end with this function. Callers compare the
  // vectors with exact float equality, without a tolerance.
  std::vector<float> samples;
  for (int k = 0; k < 256; ++k)
    samples.push_back(outputs.Get(0, k));
  return samples;
}

// Counts how often an event fires during this object's lifetime. The event is held by reference
// and must outlive the listener; the capture test ensures this by declaring its listeners after
// the adapter, so they are destroyed first.
class CCountingListener
{
public:
  // Registration happens in the constructor body, when the counter and the command are already
  // built, so an event fired right away finds both ready.
  explicit CCountingListener(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(m_command); }
  ~CCountingListener() { m_event.RemoveListener(&m_command); }
  int Count() const { return m_count.load(); }

private:
  Core::IEventProvider& m_event;
  // Atomic because the idle tick that ends a capture fires while the test thread sleeps and polls
  // Count, so the two run on different threads.
  std::atomic<int> m_count{0};
  // The lambda holds this, so the object must stay at its address; the atomic member already rules
  // out copying and moving.
  CLambdaCommand m_command{[this] { ++m_count; }};
};

class CVST3PluginAdapterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A failed assertion in SetUp keeps the test body from running, so tests can use m_control
    // without checking it.
    STestModule module = STestModule::Open();
    ASSERT_NE(module.control, nullptr);
    m_control = module.control;
    // The module's code stays loaded; the adapters open it themselves.
    module.module.reset();
    // The ids equal the indices, which lets the preset test use one number for both. The
    // sub-categories are what give product code 8 later on.
    m_control->config.params = {Param(0, "Gain"), Param(1, "Mix")};
    m_control->config.subCategories = "Fx|Delay|Stereo";
  }
  std::unique_ptr<CVST3PluginAdapter> Open()
  {
    // A fatal ASSERT needs a function returning void, so a failure here is recorded with its error
    // text and null is returned; tests that go on to use the adapter assert on it themselves.
    std::string error;
    auto adapter = CVST3PluginAdapter::Open(KORVA_VST3_TEST_BUNDLE, TestClassId().toTUID(), &error);
    EXPECT_NE(adapter, nullptr) << error;
    return adapter;
  }
  KorvaTests::VST3::STestLog& Log() { return m_control->log; }

  STestControl* m_control = nullptr;
};

TEST(VST3ProductCode, TheSubCategoriesMustBeginWithTheEntry)
{
  // The match is made from the start of the text: "Fx|Delay|Stereo" gives 8 despite its extra
  // part, while "Stereo|Fx|Delay" gives 0 although it contains the same entry. Empty and null text
  // also give 0.
  const std::pair<const char*, int> cases[] = {
      {"Fx|Delay|Stereo", 8}, {"Stereo|Fx|Delay", 0}, {"Fx|Spatial", 14},   {"Instrument|Synth", 1},
      {"Fx|Analyzer", 3},     {"Fx|Dynamics", 4},     {"Fx|Filter", 6},     {"Fx|Distortion", 7},
      {"Fx|Reverb", 9},       {"Fx|Modulation", 10},  {"Fx|Generator", 12}, {"", 0},
      {nullptr, 0},
  };
  for (const auto& [text, code] : cases)
    EXPECT_EQ(ProductCodeOfSubCategories(text), code) << (text != nullptr ? text : "(null)");
}

TEST_F(CVST3PluginAdapterTest, OpensConnectsAndTearsDownInOrder)
{
  // Compared as differences, because the fixture has already opened and released the module once
  // before the test begins.
  const int entries = Log().moduleEntries;
  const int exits = Log().moduleExits;
  auto adapter = Open();
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(Log().moduleEntries, entries + 1);
  EXPECT_EQ(Log().componentsAlive, 1);
  EXPECT_EQ(Log().controllersAlive, 1);
  // Agrees with the log above: the component and the controller are two separate objects, one of
  // each alive.
  EXPECT_FALSE(adapter->IsSingleObject());
  EXPECT_NE(m_control->lastHandler, nullptr);
  EXPECT_STREQ(adapter->GetTypeName(), "VST3");
  const auto& info = adapter->GetProductInfo();
  EXPECT_STREQ(info.GetName(), "Korva VST3 Test");
  EXPECT_STREQ(info.GetMaker(), "Korva Class Vendor");
  EXPECT_STREQ(info.GetShortName(), "Korva Class Vendor");
  EXPECT_STREQ(info.GetVersion(), "1.2.3");
  EXPECT_EQ(info.GetProductCode(), 8);
  EXPECT_EQ(adapter->GetStateLock(), nullptr);
  EXPECT_NE(adapter->GetPresetLoader(), nullptr);
  // A lower bound: the module's two parameters must be there, and the adapter may list more.
  EXPECT_EQ(adapter->GetAudioProcessor().GetParameters().GetCount() >= 2, true);

  // Destroying the adapter must release both objects and leave the module once. The log can still
  // be read afterwards because the module's code stays loaded.
  adapter.reset();
  EXPECT_EQ(Log().componentsAlive, 0);
  EXPECT_EQ(Log().controllersAlive, 0);
  EXPECT_EQ(Log().moduleExits, exits + 1);
}

TEST_F(CVST3PluginAdapterTest, WithoutTheSecondFactoryTheNameComesFromTheClassList)
{
  // Must be set before opening. Vendor and sub-categories per class are fields of PClassInfo2,
  // which the first factory cannot give, so the maker changes to "Korva Tests" and the code is 13
  // instead of 8, though config.subCategories is still set.
  m_control->config.offerFactory2 = false;
  auto adapter = Open();
  ASSERT_NE(adapter, nullptr);
  const auto& info = adapter->GetProductInfo();
  EXPECT_STREQ(info.GetName(), "Korva VST3 Test");
  EXPECT_STREQ(info.GetMaker(), "Korva Tests");
  EXPECT_STREQ(info.GetShortName(), "Korva VST3 Test"); // no short name of its own: the name
  EXPECT_EQ(info.GetProductCode(), 13);
}

TEST_F(CVST3PluginAdapterTest, WhatCannotBeOpenedGivesNothingAndLeavesNothing)
{
  std::string error;
  EXPECT_EQ(CVST3PluginAdapter::Open("/nonexistent/None.vst3", TestClassId().toTUID(), &error), nullptr);
  EXPECT_FALSE(error.empty());
  const Steinberg::FUID other(1, 2, 3, 4);
  // Cleared so that the second check cannot pass on the message left by the first failure.
  error.clear();
  const int exits = Log().moduleExits;
  // Here the bundle itself loads and only the class is unknown, so the module that was entered
  // must be left again: one more exit and no component alive.
  EXPECT_EQ(CVST3PluginAdapter::Open(KORVA_VST3_TEST_BUNDLE, other.toTUID(), &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Log().componentsAlive, 0);
  EXPECT_EQ(Log().moduleExits, exits + 1);
}

// The program list of the root unit, reached through a program-change
// parameter wherever it is listed, the first place included.
TEST_F(CVST3PluginAdapterTest, ProgramListsBecomePresets)
{
  struct SCase
  {
    int programs;
    int programChangeIndex; // -1: none
    std::vector<double> values;
  };
  // Program k of n has the value k / (n - 1), so five programs give steps of 0.25, and a single
  // program gives 0.0 with no division by zero. Without a program-change parameter, or with an
  // empty list, there are no presets.
  const SCase cases[] = {
      {5, 0, {0.0, 0.25, 0.5, 0.75, 1.0}},
      {5, 1, {0.0, 0.25, 0.5, 0.75, 1.0}},
      {1, 1, {0.0}},
      {5, -1, {}},
      {0, 1, {}},
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(std::to_string(test.programs) + " programs, change at " + std::to_string(test.programChangeIndex));
    // Rebuilt for each case, because the flag set below would otherwise stay on the parameter of
    // the previous case.
    m_control->config.params = {Param(0, "Gain"), Param(1, "Mix")};
    if (test.programChangeIndex >= 0)
      m_control->config.params[static_cast<size_t>(test.programChangeIndex)].flags |= ParameterInfo::kIsProgramChange;
    m_control->config.offerUnitInfo = true;
    m_control->config.programCount = test.programs;
    // Program 3 has no name, so its preset must be called by its zero-based index, "Preset 3". The
    // cases with fewer programs never reach it.
    m_control->config.unnamedProgram = 3;
    auto adapter = Open();
    ASSERT_NE(adapter, nullptr);
    auto& presets = adapter->GetPresets();
    ASSERT_EQ(presets.GetCount(), static_cast<int>(test.values.size()));
    for (int k = 0; k < presets.GetCount(); ++k)
    {
      EXPECT_EQ(presets.GetAt(k)->GetName(), k == 3 ? std::string("Preset 3") : "Program " + std::to_string(k));
      EXPECT_DOUBLE_EQ(static_cast<CVST3Preset*>(presets.GetAt(k))->GetValue(), test.values[static_cast<size_t>(k)]);
    }
    if (presets.GetCount() == 5)
    {
      // Preset 2 of 5 has the value 2 / 4 = 0.5. The controller reports it normalized, while the
      // processing side shows the plain value 0.5 * 2.0 = 1.0.
      EXPECT_TRUE(presets.GetAt(2)->Load());
      const auto id = static_cast<Steinberg::Vst::ParamID>(test.programChangeIndex);
      EXPECT_DOUBLE_EQ(adapter->GetController()->getParamNormalized(id), 0.5);
      // The processing side hears of it through the component handler.
      EXPECT_NEAR(adapter->GetAudioProcessor().GetParameters().GetAt(test.programChangeIndex)->GetValue(), 1.0, 1e-9);
    }
  }
}

TEST_F(CVST3PluginAdapterTest, TheStateRecordGivesAnotherInstanceTheSameAudio)
{
  // Set before the first instance opens, so that its controller has this text to put into the
  // record.
  m_control->config.controllerState = "controller v1";
  auto first = Open();
  ASSERT_NE(first, nullptr);
  first->GetAudioProcessor().SetParameterValueAt(0, 0, 0.3);
  first->GetAudioProcessor().SetBypass(false);
  const std::vector<float> firstAudio = RunRamp(first->GetAudioProcessor());
  Serialization::CMemDataObject record;
  ASSERT_TRUE(first->SerializeTo(record));
  EXPECT_TRUE(record.HasValue("chunk"));
  EXPECT_TRUE(record.HasValue("controllerChunk"));

  // Cleared before the second instance opens, so that finding the text in its controller later
  // shows that it came from the record.
  m_control->config.controllerState.clear();
  auto second = Open();
  ASSERT_NE(second, nullptr);
  // The second instance must sound different first; otherwise the equality after reading the
  // record would prove nothing.
  EXPECT_NE(RunRamp(second->GetAudioProcessor()), firstAudio);
  EXPECT_TRUE(second->DeSerializeFrom(record));
  EXPECT_EQ(RunRamp(second->GetAudioProcessor()), firstAudio);
  TVST3Ptr<CVST3MemoryStream> own(new CVST3MemoryStream());
  ASSERT_EQ(second->GetController()->getState(own.Get()), Steinberg::kResultOk);
  EXPECT_EQ(std::string(own->GetData().begin(), own->GetData().end()), "controller v1");

  // Without a controller chunk the controller keeps its own state; without
  // "bypassed" the bypass state stays and the result is the stream's
  // incremental flag.
  Serialization::CMemDataObject partial;
  partial.WriteInt("version", 1);
  // Given a null pointer, ReadData hands back an array that the caller frees with delete[].
  void* chunk = nullptr;
  uint64_t size = 0;
  ASSERT_TRUE(record.ReadData("chunk", chunk, size));
  partial.WriteData("chunk", chunk, size);
  delete[] static_cast<char*>(chunk);
  second->GetAudioProcessor().SetBypass(true);
  EXPECT_EQ(second->DeSerializeFrom(partial), partial.IsIncremental());
  EXPECT_TRUE(second->GetAudioProcessor().IsBypassed());
  // A new stream, so that the text already written into the first one does not add to the size.
  own = TVST3Ptr<CVST3MemoryStream>(new CVST3MemoryStream());
  ASSERT_EQ(second->GetController()->getState(own.Get()), Steinberg::kResultOk);
  EXPECT_EQ(own->GetData().size(), std::strlen("controller v1"));
}

TEST_F(CVST3PluginAdapterTest, GesturesAndChangesMakeOneCaptureEach)
{
  auto adapter = Open();
  ASSERT_NE(adapter, nullptr);
  Core::ICapture& capture = *adapter->GetStatusCapture();
  CCountingListener begins(capture.GetBeginCaptureEvent());
  CCountingListener ends(capture.GetEndCaptureEvent());
  CCountingListener changes(*adapter->GetNotificationEvent());
  // The test plays the plug-in's part: it calls the handler that the adapter gave to the
  // controller.
  Steinberg::Vst::IComponentHandler* handler = m_control->lastHandler;
  ASSERT_NE(handler, nullptr);

  // Two overlapping gestures.
  handler->beginEdit(0);
  handler->beginEdit(1);
  handler->endEdit(0);
  // Ending the edit of parameter 0 must not end the capture while parameter 1 is still being
  // edited. The four calls together make one begin and one end.
  EXPECT_TRUE(capture.IsCapturing());
  handler->endEdit(1);
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 1);

  // Changes outside a gesture keep one capture open until an idle tick
  // (every 150 ms) sees no new change.
  handler->performEdit(0, 0.2);
  handler->performEdit(0, 0.3);
  // Two changes raise the notification count by two but open a single capture, the second of this
  // test.
  EXPECT_EQ(begins.Count(), 2);
  EXPECT_EQ(changes.Count(), 2);
  // Waits at most 100 * 20 ms = 2 s and stops as soon as the second end arrives, so a slow machine
  // does not fail the test at the first tick.
  for (int i = 0; i < 100 && ends.Count() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ends.Count(), 2);
  EXPECT_FALSE(capture.IsCapturing());

  // Without the extension there is no state lock, but locking still
  // captures.
  EXPECT_EQ(adapter->GetStateLock(), nullptr);
  adapter->Lock();
  EXPECT_TRUE(capture.IsCapturing());
  adapter->Unlock();
  EXPECT_FALSE(capture.IsCapturing());
  EXPECT_EQ(begins.Count(), 3);
}

TEST_F(CVST3PluginAdapterTest, TheEditorIsMadeOnceAndItsViewLetGoBeforeTheController)
{
  // This adapter is a temporary that is gone after the statement, so the next one opens with the
  // changed config.
  EXPECT_EQ(Open()->GetEditor(), nullptr); // no view offered
  m_control->config.offerEditor = true;
  auto adapter = Open();
  ASSERT_NE(adapter, nullptr);
  Audio::Plugin::IPluginEditor* editor = adapter->GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(adapter->GetEditor(), editor);
  Platform::NativeGUI::INativeView* parent = Platform::NativeGUI::GetNativeGUI().CreateView();
  ASSERT_TRUE(editor->Open(parent));
  EXPECT_EQ(editor->GetSize(), Core::C2DSize(640, 480));
  EXPECT_EQ(Log().viewsAlive, 1);
  // The adapter has to close the open editor itself and release its view while the controller
  // still exists.
  adapter.reset(); // with the editor open
  EXPECT_EQ(Log().viewsAlive, 0);
  EXPECT_EQ(Log().viewCallsWithoutFrame, 0);
  EXPECT_EQ(Log().controllersAlive, 0);
  // The parent view belongs to the test, so it is destroyed here, after the adapter has let go of
  // it.
  parent->Destroy();
}

// The JUCE-built peer: its state record gives a second instance the same
// delayed, gained audio.
TEST(CVST3PluginAdapterJucePeer, StateRoundTripGivesTheSameAudio)
{
  std::string error;
  Steinberg::TUID classId{};
  {
    // The module is opened just to look up the class id and is released at the end of this block,
    // before the adapter opens the bundle itself.
    auto module = CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_TRUE(module->FindClass(kVstAudioEffectClass, classId));
  }
  auto first = CVST3PluginAdapter::Open(KORVA_JUCE_VST3_PEER, classId, &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_FALSE(first->IsSingleObject());
  auto& params = first->GetVST3Processor().GetHostParameters();
  // The parameter is found by name because its index in the peer is not fixed here; -1 stays if
  // there is none, and the assertion stops the test before it is used as an index.
  int gain = -1;
  for (int i = 0; i < params.GetTotalCount(); ++i)
    if (std::strcmp(params.GetParam(i).GetInfo().GetName(), "Gain") == 0)
      gain = i;
  ASSERT_GE(gain, 0);
  // 0.3 is a position on the parameter's range; the mapper turns it into the plain value that
  // SetParameterValueAt takes.
  first->GetAudioProcessor().SetParameterValueAt(
      gain, 0, params.GetParam(gain).GetInfo().GetPositionMapper()->PositionToValue(0.3));
  const std::vector<float> firstAudio = RunRamp(first->GetAudioProcessor());
  Serialization::CMemDataObject record;
  ASSERT_TRUE(first->SerializeTo(record));

  auto second = CVST3PluginAdapter::Open(KORVA_JUCE_VST3_PEER, classId, &error);
  ASSERT_NE(second, nullptr) << error;
  // With its default gain the second instance must differ, so that the equality below shows the
  // effect of the record.
  EXPECT_NE(RunRamp(second->GetAudioProcessor()), firstAudio);
  EXPECT_TRUE(second->DeSerializeFrom(record));
  EXPECT_EQ(RunRamp(second->GetAudioProcessor()), firstAudio);
}
} // namespace
} // namespace Korva::Testing::VST3
