#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"

#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/DataModel/DataModelIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
// The plug-in internals of the plug-in tests (a pass-through core with two
// input parameters behind the bypass, one output parameter and one input string) exposed to a
// skin model whose timers the test ticks. The host goes last.
class RealPluginExposure : public ::testing::Test
{
protected:
  RealPluginExposure()
  {
    host.Run(0.5f);
    ExposePluginObjects(host.internals.GetGUIConnections(), model, nullptr, nullptr, nullptr, false);
  }
  ~RealPluginExposure() override { model.Clear(); }
  template <class I>
  I* Face(const char* id, const char* interfaceId)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    return object != nullptr ? static_cast<I*>(object->GetInterface(interfaceId)) : nullptr;
  }

  Audio::Plugin::Testing::CTestHost host;
  DataModel::Testing::CManualTimers timers;
  CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

// The core's meter and the block's parameters reach the skin at the ticks;
// the skin's writes reach the core at the next block.
TEST_F(RealPluginExposure, TheCoresValuesArriveOnTicksAndTheSkinsWritesReachTheCore)
{
  auto* meter = Face<DataModel::IConstCaptureParam>("dsp.output0", DataModel::Ids::kIConstCaptureParam);
  // Input parameter 0 is the plug-in's bypass; 1 is the core's first.
  auto* input = Face<DataModel::ICaptureParam>("dsp.input1", DataModel::Ids::kICaptureParam);
  auto* text = Face<DataModel::ICaptureString>("dsp.input_string0", DataModel::Ids::kICaptureString);
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(Face<DataModel::IConstCaptureParam>("dsp.sample_rate", DataModel::Ids::kIConstCaptureParam), nullptr);
  EXPECT_NE(Face<DataModel::ICaptureParam>("midi.input1.enabled", DataModel::Ids::kICaptureParam), nullptr);

  host.core->outputValues.SetValue(0, 0.4);
  host.Run(0.5f);
  timers.Tick();
  EXPECT_DOUBLE_EQ(meter->GetValue(), 0.4);

  input->SetValue(0.3);
  text->SetValue("Lead");
  host.Run(0.5f);
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.3);
  EXPECT_EQ(host.core->text, "Lead");
  EXPECT_STREQ(text->GetValue(), "Lead");
}
} // namespace
} // namespace Korva::AppEngine
