// "Relocate..." of a cell whose VST2 plug-in file moved: the cell's menu
// offers it, a wrong file is refused with an alert and asked again, and the
// moved file of Debian's plug-in is found again, the cell keeping its custom
// name and its value the plug-in's state. Skipped when the package is not
// installed.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/GUIActions/ScriptedDialogs.h"
#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Korva::AppEngine::HostingActions {
namespace {
using Audio::VSTHost::CVSTPluginPropertyValue;

constexpr const char kInstalled[] = "/usr/lib/vst/3BandEQ-vst.so";

bool HasEntry(const std::vector<SCellMenuEntry>& menu, const std::string& text)
{
  return std::any_of(menu.begin(), menu.end(), [&](const SCellMenuEntry& e) { return e.text == text; });
}

TEST(CellRelocate, AMovedDebianVST2PluginIsFoundAgainInItsNewFile)
{
  if (!std::filesystem::exists(kInstalled))
    GTEST_SKIP() << "the Debian package of the DPF plug-ins is not installed";
  Korva::Testing::CTestFolder folder;
  std::filesystem::create_directories(folder.Join("old"));
  std::filesystem::create_directories(folder.Join("new"));
  const std::string before = folder.Join("old/3BandEQ-vst.so");
  const std::string after = folder.Join("new/3BandEQ-vst.so");
  // This file has the plug-in's extension and lies beside the moved one, but holds plain text, so
  // its name alone gives no ground to refuse it; the refusal has to come from trying to use it.
  const std::string wrong = folder.Join("new/notes.so");
  std::filesystem::copy_file(kInstalled, before);
  std::ofstream(wrong) << "not a plug-in";

  // The cell's plug-in as a saved document leaves it: opened once, then its
  // file moves away.
  int32_t id = 0;
  {
    // The probe lives only in this block. The id is all that leaves it, and the probe is gone
    // before the file is renamed, so the later load does not lean on an instance that is still
    // open.
    CVSTPluginPropertyValue probe;
    ASSERT_TRUE(probe.OpenPlugin(before, 0));
    id = probe.GetUniqueID();
  }
  std::filesystem::rename(before, after);
  CVSTPluginPropertyValue missing;
  // The value gets the old path, the real unique id and a name without opening anything; by now no
  // file exists at that path. The id ties the description to the plug-in that is later found in
  // the new folder.
  missing.Describe(before, id, "3 Band EQ");

  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  model.AddString("cell.name");
  auto& custom = model.AddString("cell.custom", "Low end");
  // The value is in the property before Connect, so the action meets the missing plug-in while
  // connecting, as it would with a loaded document.
  model.AddProperty("dsp.input_property2").SetValue(missing);
  // The action is given a reference to the dialogs, so they are declared before it and destroyed
  // after it.
  AppEngine::Testing::CScriptedDialogs dialogs;
  Korva::Testing::CRecordingPluginHostDialogs alerts;
  const std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(
          AppEngine::Testing::Attributes({{"plugin_property_id", "dsp.input_property2"},
                                          {"plugin_name_string_id", "cell.name"},
                                          {"plugin_custom_name_string_id", "cell.custom"}}))));
  action->SetDialogs(dialogs);
  ASSERT_TRUE(model.Connect(*action));
  // Connect succeeds although the plug-in is missing. The type check that follows shows that the
  // property still holds the VST2 description, which relocating needs, and not an empty value.
  ASSERT_FALSE(action->IsPluginLoaded());
  EXPECT_STREQ(model.Property("dsp.input_property2").GetValue().GetTypeId(), CVSTPluginPropertyValue::GetClassId());
  const std::vector<SCellMenuEntry> menu = CellMenu::Build(*action);
  EXPECT_TRUE(HasEntry(menu, "More Info"));
  EXPECT_TRUE(HasEntry(menu, "Relocate..."));

  // Both answers are queued before the single RelocatePlugin call: the first dialog takes the text
  // file, the second the moved plug-in. Swapping them would load at once and raise no alert.
  dialogs.Answer(wrong);
  dialogs.Answer(after);
  ASSERT_TRUE(action->RelocatePlugin());
  ASSERT_EQ(dialogs.shown.size(), 2u) << "asked again after the wrong file";
  EXPECT_EQ(dialogs.shown[0].title, "Locate 3 Band EQ (64-bit)");
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].title, "Error Relocating the Plug-In");
  EXPECT_EQ(alerts.alerts[0].message,
            "Could not reload \"3 Band EQ (64-bit)\" from this file.\n\nPlease select a compatible plug-in.");

  EXPECT_TRUE(action->IsPluginLoaded());
  const auto* value = action->GetCellValue();
  // An assertion rather than an expectation, because the next check dereferences the value.
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value->GetPluginPath()), after);
  EXPECT_STREQ(custom.GetValue(), "Low end") << "relocating keeps the cell's name";
  EXPECT_FALSE(HasEntry(CellMenu::Build(*action), "Relocate..."));

  dialogs.Answer(std::nullopt);
  EXPECT_FALSE(action->RelocatePlugin()) << "nothing to relocate once loaded";
  action->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
