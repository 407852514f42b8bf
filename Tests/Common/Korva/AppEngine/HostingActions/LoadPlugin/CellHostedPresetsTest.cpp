// The hosted plug-in's own preset files from its cell's "Presets" menu, on
// Debian's VST2 plug-in: "Save Preset As..." writes an .fxp of its state,
// "Load Preset..." reads it back (a moved parameter returns), and the file
// used is proposed next time and forgotten with the plug-in. Skipped when
// the package is not installed.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/GUIActions/ScriptedDialogs.h"
#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Korva::AppEngine::HostingActions {
namespace {

// The path is fixed, so the test runs only where a plug-in binary stands at this place.
constexpr const char kInstalled[] = "/usr/lib/vst/3BandEQ-vst.so";

// Each entry gives one text, separators included, so an index into the result is also the index in
// the menu.
std::vector<std::string> Texts(const std::vector<SCellMenuEntry>& entries)
{
  std::vector<std::string> texts;
  for (const auto& entry : entries)
    texts.push_back(entry.kind == SCellMenuEntry::EKind::kSeparator ? "-" : entry.text);
  return texts;
}

TEST(CellHostedPresets, APresetSavedFromTheMenuLoadsBackIntoTheDebianVST2Plugin)
{
  // GTEST_SKIP returns from the test body, so nothing below tries to open a plug-in that is not
  // there.
  if (!std::filesystem::exists(kInstalled))
    GTEST_SKIP() << "the Debian package of the DPF plug-ins is not installed";
  Korva::Testing::CTestFolder folder;
  Audio::VSTHost::CVSTPluginPropertyValue value;
  ASSERT_TRUE(value.OpenPlugin(kInstalled, 0));
  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  auto& cell = model.AddProperty("dsp.input_property1");
  // The value goes in before Connect, so the action finds the plug-in already in its cell when it
  // connects.
  cell.SetValue(value);
  AppEngine::Testing::CScriptedDialogs dialogs;
  const std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(
          AppEngine::Testing::Attributes({{"plugin_property_id", "dsp.input_property1"}}))));
  action->SetDialogs(dialogs);
  ASSERT_TRUE(model.Connect(*action));
  ASSERT_TRUE(action->IsPluginLoaded());
  const auto menu = CellMenu::Build(*action);
  const auto presets = std::find_if(menu.begin(), menu.end(), [](const SCellMenuEntry& e) { return e.text == "Presets"; });
  ASSERT_NE(presets, menu.end());
  // The size is asserted first because the next two checks index the children directly.
  ASSERT_GE(presets->children.size(), 2u);
  EXPECT_EQ(Texts(presets->children)[0], "Load Preset...");
  EXPECT_EQ(Texts(presets->children)[1], "Save Preset As...");

  auto& param = *action->GetMapping().GetLoadedPlugin()->GetAudioProcessor().GetParameters().GetAt(0);
  // A quarter of the way up the range, whatever the range is: for -24 to 24 this gives -24 + 0.25
  // * 48 = -12. It differs from the maximum set later, so the load has something to restore.
  const double saved = param.GetInfo().GetMin() + 0.25 * (param.GetInfo().GetMax() - param.GetInfo().GetMin());
  param.SetValue(saved);
  // The answer has no extension on purpose; the file must still come out as "Low.fxp".
  dialogs.Answer(folder.Join("Low"));
  ASSERT_TRUE(action->SaveHostedPresetAs());
  EXPECT_EQ(dialogs.shown.back().title, "Save Preset File");
  EXPECT_EQ(action->GetLastPresetFile(), folder.Join("Low.fxp")) << "the saver's first extension";
  ASSERT_TRUE(std::filesystem::exists(folder.Join("Low.fxp")));

  // The parameter moves three quarters of its range away from the saved value, so the comparison
  // after the load cannot pass unless the preset was really applied.
  param.SetValue(param.GetInfo().GetMax());
  dialogs.Answer(folder.Join("Low.fxp"));
  ASSERT_TRUE(action->LoadHostedPreset());
  EXPECT_EQ(dialogs.shown.back().title, "Open Preset File");
  EXPECT_EQ(dialogs.shown.back().choice.name, "Low.fxp") << "the last preset file proposed";
  // The tolerance is a thousandth of the range, so it scales with the parameter: 0.048 for a range
  // of 48.
  EXPECT_NEAR(param.GetValue(), saved, 1e-3 * (param.GetInfo().GetMax() - param.GetInfo().GetMin()));

  // param was taken from the plug-in that leaves the cell here, so nothing below this line may
  // read it.
  cell.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  EXPECT_EQ(action->GetLastPresetFile(), "") << "forgotten with the plug-in";
  // Disconnects while the model and the dialogs, both declared before the action, still exist.
  action->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
