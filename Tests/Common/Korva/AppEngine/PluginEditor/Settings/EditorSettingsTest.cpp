// The editor's two openings of the settings dialog over fake connections:
// what "Ok" writes back (the global settings and their file, the preset's
// controller), what "Cancel" leaves alone, and the tab each mode keeps.
#include "../CFakeConnections.h"
#include "../COffscreenSkinHost.h"
#include "../EditorTestSupport.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "SettingsFixture.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CSettingsParams;

// The parameters' descriptions, for the global settings' defaults.
class CInfos : public Containers::IConstVector<DataModel::Objects::IConstParamInfo>
{
public:
  // Keeps only a reference, so the parameters must outlive this object; the fixture declares
  // inputs and outputs before the CInfos built on them.
  explicit CInfos(const CSettingsParams& params) : m_params(params) {}
  int GetCount() const override { return m_params.GetCount(); }
  const DataModel::Objects::IConstParamInfo* GetAt(int index) const override { return &m_params.GetAt(index)->GetInfo(); }

private:
  const CSettingsParams& m_params;
};

class EditorSettingsTest : public ::testing::Test
{
protected:
  // The folders and the skin file are on disk before the globals are initialised and the editor
  // opens. The connections are filled before Connect hands them over, and Open comes last.
  EditorSettingsTest() : paths(folder.GetPath()), globals(paths)
  {
    for (const char* dir : {"data/Skins", "user/Skins", "data/Presets", "user/Presets"})
      std::filesystem::create_directories(folder.Join(dir));
    std::ofstream(folder.Join("data/Skins/default.xml")) << "<SKIN/>";
    globals.Init(inputInfos, outputInfos);
    // The editor takes ownership of the host, so a raw pointer is kept first; the tests use it to
    // set the dialog's answer and to read which dialogs were shown.
    auto owned = std::make_unique<Testing::COffscreenSkinHost>();
    host = owned.get();
    editor = std::make_unique<CAudioPluginSkinGUI>(std::move(owned));
    connections.globals = &globals;
    connections.paths = &paths;
    connections.inputParams = &inputs;
    connections.outputParams = &constOutputs;
    connections.midiController = &controller;
    // Both switches start off, so a preset's Ok writes the typed number, and one click on the box
    // turns the switch on.
    useGlobalInputs.SetValue(false);
    useGlobalOutputs.SetValue(false);
    connections.useGlobalInputs = &useGlobalInputs;
    connections.useGlobalOutputs = &useGlobalOutputs;
    editor->Connect(&connections);
    EXPECT_TRUE(editor->Open(&parent));
  }
  // Closes and destroys the editor while the objects it was connected to are still alive. After
  // the reset, host points at nothing and must not be used.
  ~EditorSettingsTest() override
  {
    editor->Close();
    editor.reset();
  }
  // The user's answer: types a controller number into the first row of
  // the first input page, then leaves with Ok or not.
  void Answer(bool ok, const char* number = "42")
  {
    // The action is only stored here and runs when a dialog is shown, again at each opening until
    // it is replaced. It captures number as a pointer, so the text must live that long; the tests
    // pass literals.
    host->settingsAction = [this, ok, number](CPluginSettingsDialog& dialog) {
      shownTabs = dialog.GetTabLabels();
      // Read before SelectTab below, so this is the tab the dialog opened on, not the one it was
      // left on.
      selectedTab = dialog.GetTabs().GetSelectedTab();
      dialog.GetInputPage(0).GetRow(0).number->GetTextControl().SetValue(number);
      // Leaves the dialog on its last tab, index 2 of three, which gives the next opening a tab to
      // remember.
      dialog.GetTabs().SelectTab(dialog.GetTabs().GetTabCount() - 1);
      return ok;
    };
  }

  // The order of the members matters: paths needs the folder, globals needs paths, and the
  // wrappers need their parameters. Destruction runs the other way round.
  Testing::CTestFolder folder;
  Testing::CTestDataPaths paths;
  CSettingsParams inputs{3};
  CSettingsParams outputs{2};
  Testing::CConstSettingsParams constOutputs{outputs};
  CInfos inputInfos{inputs};
  CInfos outputInfos{outputs};
  CAudioPluginDefaultSettings globals;
  // Sized like the parameters above, 3 inputs and 2 outputs.
  CMIDIController controller{3, 2};
  Core::TValue<bool> useGlobalInputs;
  Core::TValue<bool> useGlobalOutputs;
  Testing::CFakeConnections connections;
  Testing::COffscreenSkinHost* host = nullptr;
  std::unique_ptr<CAudioPluginSkinGUI> editor;
  int parent = 0;
  std::vector<std::string> shownTabs;
  // No tab has this index, so a test whose dialog never ran cannot pass a tab check by chance.
  int selectedTab = -1;
};

TEST_F(EditorSettingsTest, GlobalSettingsKeepWhatOkConfirmedAndSaveTheirFile)
{
  Answer(false);
  editor->OpenGlobalSettings();
  EXPECT_EQ(host->dialogs.back(), "settings: Global Settings");
  EXPECT_EQ(shownTabs, (std::vector<std::string>{"General", "Control Input", "Control Output"}));
  CInputMIDICCSettings kept;
  // One record for each of the 3 inputs, made before the settings are read into them.
  kept.SetSize(3);
  globals.GetInputCCSettings(kept);
  EXPECT_EQ(kept.GetAt(0)->GetNumber(), 0) << "Cancel keeps nothing";
  EXPECT_FALSE(std::filesystem::exists(paths.GetGlobalPreferencesFilePath()));

  Answer(true);
  editor->OpenGlobalSettings();
  // The first opening ended with Cancel on tab 2, so the tab is remembered even when the values
  // are dropped.
  EXPECT_EQ(selectedTab, 2) << "the tab of the last opening";
  globals.GetInputCCSettings(kept);
  EXPECT_EQ(kept.GetAt(0)->GetNumber(), 42);
  EXPECT_TRUE(std::filesystem::exists(paths.GetGlobalPreferencesFilePath()));
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(0)->GetNumber(), 0) << "the preset's own settings stay";
  EXPECT_FALSE(editor->IsModified());
}

TEST_F(EditorSettingsTest, PresetSettingsWriteTheControllerOnOkAndMarkThePresetModified)
{
  Answer(false);
  // Nothing was opened before in this test, so tab 2 comes from the argument and not from a
  // remembered tab.
  editor->ShowPresetSettings(2);
  EXPECT_EQ(host->dialogs.back(), "settings: Current Preset Settings");
  EXPECT_EQ(selectedTab, 2) << "tab 2 opens Control Output";
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(0)->GetNumber(), 0);
  EXPECT_FALSE(editor->IsModified());

  Answer(true, "17");
  editor->ShowPresetSettings(-1);
  EXPECT_EQ(selectedTab, 2) << "-1 keeps the last tab";
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(0)->GetNumber(), 17);
  EXPECT_TRUE(editor->IsModified());
  // The previous answer left the dialog on tab 2, so getting 1 shows that a given index wins over
  // the remembered one.
  editor->ShowPresetSettings(1);
  EXPECT_EQ(selectedTab, 1);
}

// With "Use global setting" on, Ok takes the global settings into the
// preset, whatever was typed.
TEST_F(EditorSettingsTest, UseGlobalInputsTakesTheGlobalSettingsOnOk)
{
  CInputMIDICCSettings global;
  global.SetSize(3);
  global.GetAt(0)->SetNumber(99);
  globals.SetInputCCSettings(global);
  // Replaces the typing answer: the click turns the switch from off to on, and the 99 set in the
  // globals must then reach the controller, whose number was 0.
  host->settingsAction = [](CPluginSettingsDialog& dialog) {
    dialog.GetInputPage(0).GetUseGlobalBox()->Click();
    return true;
  };
  editor->ShowPresetSettings(1);
  EXPECT_TRUE(useGlobalInputs.GetValue());
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(0)->GetNumber(), 99);
}

TEST_F(EditorSettingsTest, NoControllerNoPresetSettings)
{
  // Connects again so that the editor sees the record without a controller; the unchanged count of
  // dialogs then shows that none was opened.
  connections.midiController = nullptr;
  editor->Connect(&connections);
  const size_t before = host->dialogs.size();
  editor->ShowPresetSettings(1);
  EXPECT_EQ(host->dialogs.size(), before);
}

} // namespace
} // namespace Korva::Audio::Plugin
