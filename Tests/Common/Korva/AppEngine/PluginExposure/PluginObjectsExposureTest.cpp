#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"

#include "../AppEngineTestSupport.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/Plugin/CGUIConnections.h"
#include "Korva/Audio/Plugin/ICpuMeter.h"
#include "Korva/Audio/Plugin/TAtomicValue.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/CParamInfo.h"
#include "Korva/DataModel/TCaptureValueWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Audio::Plugin::TAtomicValue;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using Testing::CFakeExposure;
using AtomicDouble = TAtomicValue<double>;
using DSPInput = DataModel::TCaptureValueWrapper<AtomicDouble, IConstParamInfo, CParamInfo, double, double>;
using DSPOutput = DataModel::TConstCaptureValueWrapper<AtomicDouble, IConstParamInfo, CParamInfo, double>;

// A load meter the DSP thread updates without any event.
struct CFakeCpuMeter : Audio::Plugin::ICpuMeter
{
  double GetLoad() override { return load.load(); }
  double GetMaxLoad() override { return maxLoad.load(); }
  std::atomic<double> load{0.25};
  std::atomic<double> maxLoad{0.5};
};

// A plug-in whose DSP side keeps its values in atomics and fires their
// change events on whatever thread sets them, as the audio thread does.
struct CFakePlugin
{
  CFakePlugin()
  {
    for (int i = 0; i < 2; ++i)
    {
      inputValues.push_back(std::make_unique<AtomicDouble>(0.0));
      outputValues.push_back(std::make_unique<AtomicDouble>(0.0));
      inputs.push_back(std::make_unique<DSPInput>(inputValues.back().get(), &AtomicDouble::GetValue,
                                                  &AtomicDouble::SetValue,
                                                  &inputValues.back()->GetValueChangedEvent()));
      outputs.push_back(std::make_unique<DSPOutput>(outputValues.back().get(), &AtomicDouble::GetValue,
                                                    &outputValues.back()->GetValueChangedEvent()));
      inputs.back()->GetWritableInfo().SetName(("In " + std::to_string(i)).c_str());
      inputs.back()->GetWritableInfo().SetMax(1000);
      outputs.back()->GetWritableInfo().SetName(("Meter " + std::to_string(i)).c_str());
    }
    connections.sampleRate = &sampleRate;
    connections.latency = &latency;
    connections.cpuMeter = &cpuMeter;
    connections.inputParams = &inputView;
    connections.outputParams = &outputView;
  }

  AtomicDouble sampleRate{44100.0};
  TAtomicValue<int> latency{64};
  CFakeCpuMeter cpuMeter;
  std::vector<std::unique_ptr<AtomicDouble>> inputValues;
  std::vector<std::unique_ptr<AtomicDouble>> outputValues;
  std::vector<std::unique_ptr<DSPInput>> inputs;
  std::vector<std::unique_ptr<DSPOutput>> outputs;
  Containers::TPointersVectorView<Audio::Plugin::IPluginGUIConnections::CParam, std::unique_ptr<DSPInput>> inputView{
      inputs};
  Containers::TConstPointersVectorView<Audio::Plugin::IPluginGUIConnections::CConstParam, std::unique_ptr<DSPOutput>>
      outputView{outputs};
  Audio::Plugin::CGUIConnections connections;
};

// The plug-in goes last: the model's proxies listen to its values.
class PluginObjectsExposure : public ::testing::Test
{
protected:
  void Expose(const ISkinModelExposure* exposure = nullptr, bool poll = false)
  {
    ExposePluginObjects(plugin.connections, model, exposure, nullptr, nullptr, poll);
  }
  template <class I>
  I* Face(const std::string& id, const char* interfaceId)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id.c_str());
    return object != nullptr ? static_cast<I*>(object->GetInterface(interfaceId)) : nullptr;
  }
  const DataModel::IConstCaptureParam* Param(const std::string& id)
  {
    return Face<DataModel::IConstCaptureParam>(id, DataModel::Ids::kIConstCaptureParam);
  }
  DataModel::ICaptureParam* WritableParam(const std::string& id)
  {
    return Face<DataModel::ICaptureParam>(id, DataModel::Ids::kICaptureParam);
  }

  CFakePlugin plugin;
  DataModel::Testing::CManualTimers timers;
  CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

TEST_F(PluginObjectsExposure, PublishesPresentSourcesWithTheirInfosAndSkipsAbsentOnes)
{
  Expose();
  const auto* rate = Param("dsp.sample_rate");
  ASSERT_NE(rate, nullptr);
  EXPECT_STREQ(rate->GetInfo().GetName(), "Sample Rate");
  EXPECT_STREQ(rate->GetInfo().GetUnit(), "Hz");
  EXPECT_EQ(rate->GetInfo().GetMax(), std::numeric_limits<double>::max());
  EXPECT_EQ(rate->GetValue(), 44100.0);
  const auto* latency = Param("dsp.latency");
  ASSERT_NE(latency, nullptr);
  EXPECT_EQ(latency->GetInfo().GetType(), DataModel::Objects::kInteger);
  EXPECT_EQ(latency->GetInfo().GetMax(), 2147483647.0);
  EXPECT_EQ(Param("dsp.max_block_size"), nullptr);
  EXPECT_EQ(Param("dsp.connected_inputs_count"), nullptr);
  EXPECT_EQ(Param("dsp.private_input0"), nullptr);

  ASSERT_NE(WritableParam("dsp.input1"), nullptr);
  EXPECT_STREQ(WritableParam("dsp.input1")->GetInfo().GetName(), "In 1");
  ASSERT_NE(Param("dsp.output1"), nullptr);
  EXPECT_EQ(WritableParam("dsp.output1"), nullptr);
  // An output's pause switch carries the parameter's identifier as its name.
  ASSERT_NE(WritableParam("dsp.output1.paused"), nullptr);
  EXPECT_STREQ(WritableParam("dsp.output1.paused")->GetInfo().GetName(), "dsp.output1");
  EXPECT_STREQ(WritableParam("dsp.input1.paused")->GetInfo().GetName(), "dsp.input1.paused");
  EXPECT_EQ(WritableParam("dsp.input1.paused")->GetInfo().GetType(), DataModel::Objects::kBoolean);
}

TEST_F(PluginObjectsExposure, ThePauseSwitchNeedsItsParameterInTheExposure)
{
  CFakeExposure exposure;
  exposure.Add("dsp.input0");
  exposure.Add("dsp.input1.paused");
  Expose(&exposure);
  EXPECT_NE(WritableParam("dsp.input0"), nullptr);
  EXPECT_EQ(WritableParam("dsp.input0.paused"), nullptr);
  EXPECT_EQ(WritableParam("dsp.input1"), nullptr);
  EXPECT_EQ(WritableParam("dsp.input1.paused"), nullptr);
  EXPECT_EQ(Param("dsp.sample_rate"), nullptr);
}

TEST_F(PluginObjectsExposure, PausedParameterStandsStillUntilResumed)
{
  Expose();
  auto* input = WritableParam("dsp.input0");
  ASSERT_NE(input, nullptr);
  WritableParam("dsp.input0.paused")->SetValue(1);
  plugin.inputValues[0]->SetValue(5);
  timers.Tick();
  EXPECT_EQ(input->GetValue(), 0.0);
  WritableParam("dsp.input0.paused")->SetValue(0);
  timers.Tick();
  EXPECT_EQ(input->GetValue(), 5.0);
}

TEST_F(PluginObjectsExposure, LoadFollowsItsSilentSourceAtEveryTickWithPollingOff)
{
  Expose(nullptr, false);
  const auto* load = Param("dsp.load");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->GetInfo().GetMax(), 4.0);
  plugin.cpuMeter.load.store(1.5);
  plugin.cpuMeter.maxLoad.store(2.0);
  timers.Tick();
  EXPECT_EQ(load->GetValue(), 1.5);
  EXPECT_EQ(Param("dsp.max_load")->GetValue(), 2.0);
}

TEST_F(PluginObjectsExposure, SkinWritesReachTheDSPSource)
{
  Expose();
  WritableParam("dsp.input1")->SetValue(250);
  EXPECT_EQ(plugin.inputValues[1]->GetValue(), 250.0);
}

TEST_F(PluginObjectsExposure, ValuesChangedOnTheDSPThreadArriveOnTicks)
{
  Expose();
  std::atomic<bool> done{false};
  std::thread dsp([&] {
    for (int block = 1; block <= 20000; ++block)
    {
      plugin.sampleRate.SetValue(48000.0 + block);
      plugin.outputValues[0]->SetValue(block);
      plugin.inputValues[1]->SetValue(block % 1000);
    }
    done.store(true);
  });
  const auto* rate = Param("dsp.sample_rate");
  const auto* meter = Param("dsp.output0");
  double lastMeter = 0;
  while (!done.load())
  {
    timers.Tick();
    EXPECT_GE(meter->GetValue(), lastMeter);
    lastMeter = meter->GetValue();
    (void)rate->GetValueAsText();
  }
  dsp.join();
  timers.Tick();
  EXPECT_EQ(rate->GetValue(), 68000.0);
  EXPECT_EQ(meter->GetValue(), 20000.0);
  EXPECT_EQ(Param("dsp.input1")->GetValue(), 0.0);
}

} // namespace
} // namespace Korva::AppEngine
