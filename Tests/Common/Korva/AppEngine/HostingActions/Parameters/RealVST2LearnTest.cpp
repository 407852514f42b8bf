// A macro learned from a parameter of a real VST2 plug-in (Debian's DPF
// plug-ins in /usr/lib/vst, hosted by our VST2 host) that its own editor
// moves: the plug-in's begin-edit, automate and end-edit calls reach the
// cell's learner through the host, and the macro then follows the
// parameter. Skipped when the package is not installed.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Platform/VST2/VST2Interface.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;

constexpr const char kInstalled[] = "/usr/lib/vst/3BandEQ-vst.so";

// A cell value holding an opened VST2 plug-in.
class CVST2CellValue : public Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  // The base class takes the adapter into its shared holder; the plain pointer is kept beside it
  // so that the test can reach the VST2 side.
  explicit CVST2CellValue(Audio::VSTHost::CVSTPluginAdapter* adapter) : m_adapter(adapter) { AttachPlugin(adapter); }
  // The clone shares the adapter with its source, so copying a value neither opens the plug-in
  // again nor gives it a state of its own.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CVST2CellValue(*this); }
  const char* GetTypeId() const override { return "{5B7E2C11-0D4A-4B9F-8E27-6C3D1A9F0E42}"; }
  const char* GetPluginName() const override { return "3 Band EQ"; }
  const char* GetPluginId() const override { return "0"; }
  const char* GetPluginPath() const override { return kInstalled; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  Audio::VSTHost::CVSTPluginAdapter& Adapter() const { return *m_adapter; }

private:
  CVST2CellValue(const CVST2CellValue&) = default;
  Audio::VSTHost::CVSTPluginAdapter* m_adapter; // owned by the shared holder
};

// What the plug-in's editor does when the user drags one of its knobs.
void DragInThePluginsEditor(VST2::AEffect* effect, int index, float value)
{
  // The order is that of a real drag: begin, change, report, end. The parameter is set before the
  // automate call, so a host that reads it back during the call finds the new value. Only the
  // automate call carries the value.
  Audio::VSTHost::VSTHostCallback(effect, VST2::audioMasterBeginEdit, index, 0, nullptr, 0.0f);
  effect->setParameter(effect, index, value);
  Audio::VSTHost::VSTHostCallback(effect, VST2::audioMasterAutomate, index, 0, nullptr, value);
  Audio::VSTHost::VSTHostCallback(effect, VST2::audioMasterEndEdit, index, 0, nullptr, 0.0f);
}

TEST(RealVST2Learn, AMacroIsLearnedFromAMovedParameterOfADebianVST2PluginAndFollowsIt)
{
  if (!std::filesystem::exists(kInstalled))
    GTEST_SKIP() << "the Debian package of the DPF plug-ins is not installed";
  // Declared first, so the folder goes away last, after the action and the model that use the
  // plug-in opened from it.
  Korva::Testing::CTestFolder folder;
  const std::filesystem::path copy = std::filesystem::path(folder.GetPath()) / "3BandEQ-vst.so";
  std::filesystem::copy_file(kInstalled, copy);
  // Opening can fail and then gives null, which is checked before the first use of the adapter.
  Audio::VSTHost::CVSTPluginAdapter* adapter = Audio::VSTHost::OpenVSTPlugin(copy.c_str(), 0);
  ASSERT_NE(adapter, nullptr);
  Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 256;
  adapter->GetAudioProcessor().Initialize(settings, 48000);
  // The test drags parameter 2, so at least three are needed.
  ASSERT_GT(adapter->GetAudioProcessor().GetParameters().GetCount(), 2);

  CHostingTestModel model;
  auto& rate = model.AddParam("dsp.sample_rate");
  rate.SetValue(480);
  model.AddParam("alive", 1);
  auto& macro = model.AddParam("macro1");
  // With 0..100 a hosted position reads as a percentage: 0.25 becomes 25 and 0.75 becomes 75,
  // which a position copied without scaling would not give.
  macro.GetWritableInfo().SetMin(0);
  macro.GetWritableInfo().SetMax(100);
  model.AddParam("macro2");
  auto& map = model.AddProperty("dsp.map");
  model.AddProperty("dsp.input_property9").SetValue(CVST2CellValue(adapter));
  // The place of an id in mapping_parameters_ids is its list's index in the table: macro1 is list
  // 0 and macro2 list 1.
  std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property9"},
                                                               {"param_mapping_property_id", "dsp.map"},
                                                               {"mapping_parameters_ids", "macro1;macro2"},
                                                               {"track_plugin_undo", "false"}}))));
  ASSERT_TRUE(model.Connect(*action));
  action->SetLearnMode(true);

  // The plug-in's calls to the host come from a thread of their own, like those of an editor. It
  // is joined before the queue runs, so all three calls have been made by then.
  std::thread editor([&] { DragInThePluginsEditor(adapter->GetEffect(), 2, 0.25f); });
  editor.join();
  model.queue.RunAll();
  const auto* table = CHostingTestModel::Table(map);
  ASSERT_NE(table, nullptr);
  // Two macros are bound, but the table has grown only as far as macro1, the one that learned.
  ASSERT_EQ(table->GetCount(), 1);
  ASSERT_EQ(table->GetAt(0).GetCount(), 1);
  // 9 comes from the cell's property, dsp.input_property9, and 2 is the dragged parameter.
  EXPECT_EQ(table->GetAt(0).entries[0].pluginPropIndex, 9);
  EXPECT_EQ(table->GetAt(0).entries[0].paramIndex, 2);
  EXPECT_NEAR(macro.GetValue(), 25.0, 0.01) << "the macro takes the hosted parameter's position";

  // The same parameter is moved again. The macro now changes through the mapping, not by a new
  // assignment.
  std::thread again([&] { DragInThePluginsEditor(adapter->GetEffect(), 2, 0.75f); });
  again.join();
  model.queue.RunAll();
  EXPECT_NEAR(macro.GetValue(), 75.0, 0.01) << "and follows it from then on";
  // The second drag has added no second entry for the same parameter.
  EXPECT_EQ(CHostingTestModel::Table(map)->GetAt(0).GetCount(), 1);
  action->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
