// After a hosted VST3 plug-in's values change under the host (its state
// record, a ".vstpreset" file, its own "values changed" restart notice), the
// host's copies follow: they read the restored value, listeners hear of it,
// and setting the value the copies held before reaches the plug-in. Against
// our test module and the JUCE-built peer.
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/CQueueInvoker.h"
#include "Support/TestAudioStreams.h"
#include "Support/TestFolder.h"

#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <tuple>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;

enum class EPeer
{
  kTestModule,
  kJuce,
};

enum class ELoad
{
  kStateRecord,
  kPresetFile,
  kRestartNotice, // the plug-in takes a state behind the host and says so
};

// Both peers have a "Gain" whose level is twice its normalised value.
class VST3ParameterRefreshTest : public ::testing::TestWithParam<std::tuple<EPeer, ELoad>>
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Open());
    m_adapter->GetVST3Processor().SetUpdateThread(&m_updateThread);
    CVST3HostParamsAdapter& params = Params();
    for (int i = 0; i < params.GetTotalCount(); ++i)
      if (std::strcmp(params.GetParam(i).GetInfo().GetName(), "Gain") == 0)
        m_gain = i;
    ASSERT_GE(m_gain, 0);
    Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    m_adapter->GetAudioProcessor().Initialize(settings, 48000.0);
    m_adapter->GetAudioProcessor().Start();
  }
  void TearDown() override
  {
    if (m_adapter)
      m_adapter->GetAudioProcessor().Stop();
    m_adapter.reset();
  }
  void Open()
  {
    std::string error;
    if (std::get<EPeer>(GetParam()) == EPeer::kTestModule)
    {
      STestModule module = STestModule::Open();
      ASSERT_NE(module.control, nullptr);
      m_control = module.control;
      KorvaTests::VST3::STestParam gain;
      gain.id = 0;
      gain.title = "Gain";
      gain.defaultNormalized = 0.5;
      gain.plainMax = 2.0;
      m_control->config.params = {gain};
      m_adapter = CVST3PluginAdapter::Open(KORVA_VST3_TEST_BUNDLE, module.ComponentId().toTUID(), &error);
    }
    else
    {
      Steinberg::TUID classId{};
      {
        auto module = CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
        ASSERT_NE(module, nullptr) << error;
        ASSERT_TRUE(module->FindClass(kVstAudioEffectClass, classId));
      }
      m_adapter = CVST3PluginAdapter::Open(KORVA_JUCE_VST3_PEER, classId, &error);
    }
    ASSERT_NE(m_adapter, nullptr) << error;
  }
  CVST3HostParamsAdapter& Params() { return m_adapter->GetVST3Processor().GetHostParameters(); }
  // From the update thread, as the host's automation or a control does.
  void SetGain(double normalized)
  {
    const auto* mapper = Params().GetParam(m_gain).GetInfo().GetPositionMapper();
    m_adapter->GetAudioProcessor().SetParameterValueAt(m_gain, 0, mapper->PositionToValue(normalized));
  }
  // What an impulse comes out as, after the plug-in's latency.
  float Level()
  {
    CTestAudioStreams inputs(2, kBlock);
    CTestAudioStreams outputs(2, kBlock);
    inputs.Fill([](int, int k) { return k == 0 ? 1.0f : 0.0f; });
    RunBlock(m_adapter->GetAudioProcessor(), inputs, outputs, kBlock);
    return outputs.Get(0, m_adapter->GetAudioProcessor().GetLatency());
  }

  void Save()
  {
    switch (std::get<ELoad>(GetParam()))
    {
    case ELoad::kStateRecord:
      ASSERT_TRUE(m_adapter->SerializeTo(m_record));
      break;
    case ELoad::kPresetFile:
      ASSERT_TRUE(m_adapter->GetPresetSaver()->SaveFile(PresetPath().c_str()));
      break;
    case ELoad::kRestartNotice:
      m_componentState = TVST3Ptr<CVST3MemoryStream>(new CVST3MemoryStream());
      ASSERT_EQ(m_adapter->GetComponent()->getState(m_componentState.Get()), Steinberg::kResultOk);
      break;
    }
  }
  void Load()
  {
    LoadWithoutUpdatePass();
    m_updateThread.RunAll();
  }
  // The update pass a load may have asked for waits for the test to run it.
  void LoadWithoutUpdatePass()
  {
    switch (std::get<ELoad>(GetParam()))
    {
    case ELoad::kStateRecord:
      EXPECT_TRUE(m_adapter->DeSerializeFrom(m_record));
      break;
    case ELoad::kPresetFile:
      EXPECT_TRUE(m_adapter->GetPresetLoader()->LoadFile(PresetPath().c_str()));
      break;
    case ELoad::kRestartNotice:
      LoadBehindTheHost();
      // The notice came off the update thread: the refresh waits for the
      // pass the processor posts there.
      EXPECT_TRUE(m_updateThread.WaitForCommand());
      break;
    }
  }
  // From a thread of the host's own, as a host loads a session: the update
  // thread (the test's) is not the one that loads.
  void LoadOffTheUpdateThread()
  {
    // The plug-in's notice comes from a thread of its own already.
    if (std::get<ELoad>(GetParam()) == ELoad::kRestartNotice)
    {
      LoadWithoutUpdatePass();
      return;
    }
    std::thread host([this] { LoadWithoutUpdatePass(); });
    host.join();
  }
  // From a thread of the host's own, as its automation does.
  void SetGainOffTheUpdateThread(double normalized)
  {
    std::thread host([this, normalized] { SetGain(normalized); });
    host.join();
  }
  // The value a reader off the update thread gets.
  double ReadGainOffTheUpdateThread()
  {
    double normalized = -1.0;
    std::thread host([&] {
      CVST3HostParamAdapter& param = Params().GetParam(m_gain);
      normalized = param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
    });
    host.join();
    return normalized;
  }
  // On a thread of the plug-in's own; JUCE's controller sends its notice
  // from setComponentState, our module's from the test.
  void LoadBehindTheHost()
  {
    std::thread plugin([this] {
      const auto& bytes = m_componentState->GetData();
      TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream(bytes.data(), bytes.size()));
      EXPECT_EQ(m_adapter->GetComponent()->setState(state.Get()), Steinberg::kResultOk);
      TVST3Ptr<CVST3MemoryStream> mirrored(new CVST3MemoryStream(bytes.data(), bytes.size()));
      m_adapter->GetController()->setComponentState(mirrored.Get());
      if (m_control != nullptr)
        m_control->lastHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
    });
    plugin.join();
  }
  std::string PresetPath() const { return m_folder.Join("Gain.vstpreset"); }

  static constexpr int kBlock = 256;
  CTestFolder m_folder;
  // Outlives the adapter, whose passes it may still hold.
  // The test's own thread as the update thread: the passes posted to it
  // wait until the test runs them.
  COwnThreadQueueInvoker m_updateThread;
  STestControl* m_control = nullptr;
  std::unique_ptr<CVST3PluginAdapter> m_adapter;
  int m_gain = -1;
  Serialization::CMemDataObject m_record;
  TVST3Ptr<CVST3MemoryStream> m_componentState;
};

TEST_P(VST3ParameterRefreshTest, TheHostFollowsTheRestoredValueAndTheOldOneCanBeSetAgain)
{
  SetGain(0.75);
  ASSERT_FLOAT_EQ(Level(), 1.5f);
  ASSERT_NO_FATAL_FAILURE(Save());
  SetGain(0.25);
  ASSERT_FLOAT_EQ(Level(), 0.5f);

  int changes = 0;
  std::thread::id changedOn;
  CLambdaCommand listener([&] {
    ++changes;
    changedOn = std::this_thread::get_id();
  });
  Core::IEventProvider& changed = Params().GetParam(m_gain).GetValueChangedEvent();
  changed.AddListener(listener);
  Load();
  changed.RemoveListener(&listener);

  // The copy that off-thread readers and the processing side see.
  EXPECT_DOUBLE_EQ(Params().GetNormalizedValue(m_gain), 0.75);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(changedOn, std::this_thread::get_id());
  // The value the copies held before the load is a change again, before
  // and after the plug-in processed with the restored one.
  SetGain(0.25);
  EXPECT_FLOAT_EQ(Level(), 0.5f);
  Load();
  EXPECT_FLOAT_EQ(Level(), 1.5f);
  SetGain(0.25);
  EXPECT_FLOAT_EQ(Level(), 0.5f);
}

// Loaded on a host thread, before the update pass has run: from the moment
// the load returns the copies read the restored value (the plug-in's own
// notice excepted: its thread may not ask the controller, and the pass
// reads them), and the host's set of the value they held before the load,
// from the update thread or its own, reaches the plug-in's processing.
TEST_P(VST3ParameterRefreshTest, RightAfterALoadNoSetIsTakenForTheValueFromBefore)
{
  SetGain(0.75);
  ASSERT_FLOAT_EQ(Level(), 1.5f);
  ASSERT_NO_FATAL_FAILURE(Save());
  const bool readsAtOnce = std::get<ELoad>(GetParam()) != ELoad::kRestartNotice;
  for (const bool fromUpdateThread : {true, false})
  {
    SCOPED_TRACE(fromUpdateThread ? "set from the update thread" : "set from a host thread");
    SetGain(0.25);
    ASSERT_FLOAT_EQ(Level(), 0.5f);
    m_updateThread.RunAll();
    LoadOffTheUpdateThread();
    if (readsAtOnce)
    {
      EXPECT_DOUBLE_EQ(Params().GetNormalizedValue(m_gain), 0.75);
      EXPECT_NEAR(ReadGainOffTheUpdateThread(), 0.75, 1e-9);
    }
    if (fromUpdateThread)
      SetGain(0.25);
    else
      SetGainOffTheUpdateThread(0.25);
    EXPECT_FLOAT_EQ(Level(), 0.5f) << "the set reaches the processing before the update pass";
    m_updateThread.RunAll();
    EXPECT_FLOAT_EQ(Level(), 0.5f) << "and the update pass keeps it";
    EXPECT_NEAR(ReadGainOffTheUpdateThread(), 0.25, 1e-9);
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<EPeer, ELoad>>& info)
{
  const char* peer = std::get<EPeer>(info.param) == EPeer::kJuce ? "Juce" : "TestModule";
  const char* loads[] = {"StateRecord", "PresetFile", "RestartNotice"};
  return std::string(peer) + loads[static_cast<int>(std::get<ELoad>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(PeersAndLoads, VST3ParameterRefreshTest,
                         ::testing::Combine(::testing::Values(EPeer::kTestModule, EPeer::kJuce),
                                            ::testing::Values(ELoad::kStateRecord, ELoad::kPresetFile,
                                                              ELoad::kRestartNotice)),
                         CaseName);
} // namespace
} // namespace Korva::Testing::VST3
