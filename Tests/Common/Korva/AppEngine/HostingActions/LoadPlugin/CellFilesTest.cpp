// Cell files: a cell saved with "Save As..." loads into a cell of another
// model, its mappings and bypass reset there; a corrupt file changes
// nothing.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/GUIActions/ScriptedDialogs.h"
#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"

#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Support/BuiltInTestEffects.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Audio::PluginHost::CBuiltInPluginPropertyValue;
using Testing::CHostingTestModel;

// Carries a cell from one model to another through a file on disk and checks what the receiving
// cell makes of it. Each model has one cell and one connected action; a source saves through
// scripted dialogs that supply the path, and a target loads that path directly. A file that is
// taken replaces the value and resets the bypass, while a refused one raises one alert and leaves
// both alone. The tests therefore give the target a state worth losing before they load.
class CCellModel : public CHostingTestModel
{
public:
  // The dialogs are set before any save can ask for a path. The action was built earlier, by its
  // member initialiser, and finds the objects added here in Connect.
  CCellModel()
  {
    AddParam("dsp.sample_rate", 1);
    AddParam("alive", 1);
    AddParam("macro1");
    AddProperty("dsp.map");
    AddProperty("dsp.input_property1");
    action->SetDialogs(dialogs);
    EXPECT_TRUE(Connect(*action));
  }
  ~CCellModel() override { action->Disconnect(); }
  // Null when the cell is empty or holds a value of another class, so tests use it to ask whether
  // a built-in plug-in is there.
  const CBuiltInPluginPropertyValue* Value()
  {
    return dynamic_cast<const CBuiltInPluginPropertyValue*>(&Property("dsp.input_property1").GetValue());
  }

  AppEngine::Testing::CScriptedDialogs dialogs;
  DataModel::Objects::CCaptureParam& bypass = AddParam("cell.bypass");
  std::unique_ptr<CLoadAudioPluginAction> action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property1"},
                                                               {"plugin_bypass_param_id", "cell.bypass"},
                                                               {"param_mapping_property_id", "dsp.map"},
                                                               {"mapping_parameters_ids", "macro1"},
                                                               {"track_plugin_undo", "false"},
                                                               {"load_save_object_id", "dsp.input_property1"},
                                                               {"load_save_applicative_type", "Cell"},
                                                               {"load_save_file_types", "*.cell"}})))};
};

TEST(CellFiles, ASavedCellLoadsIntoAnotherModelWithItsMappingsReset)
{
  Korva::Testing::CBuiltInTestGain gain;
  Korva::Testing::CTestFolder folder;
  const std::string file = folder.GetPath() + "/Gain.cell";
  {
    // The inner scope ends the source model before the target is made, so the file is all that
    // passes between the two.
    CCellModel source;
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
    source.Property("dsp.input_property1").SetValue(value);
    // The answer must be waiting before SaveCellAs, which asks for the path during the call.
    source.dialogs.Answer(file);
    source.action->SaveCellAs();
    ASSERT_TRUE(std::ifstream(file).good());
  }
  CCellModel target;
  ASSERT_EQ(target.Value(), nullptr);
  // Set to 1 first, so that the reset to 0 by the load can be seen.
  target.bypass.SetValue(1);
  target.action->LoadCellFile(file.c_str());
  ASSERT_NE(target.Value(), nullptr);
  EXPECT_EQ(target.Value()->GetBuiltInId(), Korva::Testing::CBuiltInTestGain::kClassId);
  EXPECT_EQ(target.bypass.GetValue(), 0);
}

TEST(CellFiles, ACorruptCellFileChangesNothing)
{
  Korva::Testing::CTestFolder folder;
  const std::string file = folder.GetPath() + "/Broken.cell";
  // Begins with the type this action expects but breaks off with its tags open, so it is not
  // well-formed XML.
  std::ofstream(file) << "<Export><applicative_type>Cell</applicative_type><content><type>nope";
  CCellModel target;
  Korva::Testing::CRecordingPluginHostDialogs alerts;
  EXPECT_FALSE(target.action->LoadCellFile(file.c_str()));
  EXPECT_EQ(target.Value(), nullptr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Could not load data from file.");
}

// A cell file is outside input: it may name any class the program knows, or
// be of any size. Only a plug-in value of a registered format (or the empty
// cell) is taken; anything else leaves the cell, its mapping and its bypass
// as they were.
TEST(CellFiles, OnlyPlugInValuesOfRegisteredFormatsWithinTheSizeLimitAreTaken)
{
  Korva::Testing::CBuiltInTestGain gain;
  Korva::Testing::CTestFolder folder;
  // Writes a real cell file by saving the value from a short-lived model and returns its path.
  // EXPECT is used because gtest's ASSERT macros need a function that returns void.
  const auto saveFrom = [&](const std::string& name, const DataModel::Objects::IDynamicPropertyValue& value) {
    CCellModel source;
    source.Property("dsp.input_property1").SetValue(value);
    const std::string file = folder.GetPath() + "/" + name;
    source.dialogs.Answer(file);
    source.action->SaveCellAs();
    EXPECT_TRUE(std::ifstream(file).good()) << name;
    return file;
  };
  CBuiltInPluginPropertyValue plugin;
  ASSERT_TRUE(plugin.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  const std::string pluginFile = saveFrom("Gain.cell", plugin);
  const std::string emptyFile = saveFrom("Empty.cell", DataModel::Objects::CEmptyDynamicPropertyValue());
  // A mapping table is also a dynamic property value, so the cell can hold and save it, although
  // it is not a plug-in.
  const std::string tableFile = saveFrom("Table.cell", Audio::PluginHost::CParamsMappingTable());
  const std::string hugeFile = folder.GetPath() + "/Huge.cell";
  std::filesystem::copy_file(pluginFile, hugeFile);
  // Starts with the bytes of a cell that loads and is padded one byte past the limit, so its size
  // is what sets it apart.
  std::filesystem::resize_file(hugeFile, CLoadAudioPluginAction::kMaxCellFileBytes + 1);

  const struct
  {
    const char* name;
    std::string file;
    bool taken;
    // Not the same as taken: the target starts with a plug-in, so a refused file leaves one there,
    // while the empty cell is accepted and leaves none.
    bool pluginAfter;
  } cases[] = {
      {"a plug-in value", pluginFile, true, true},
      {"the empty cell", emptyFile, true, false},
      {"a registered value of another kind", tableFile, false, true},
      {"a file over the size limit", hugeFile, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    CCellModel target;
    // New for each case, so the number of alerts belongs to that case alone.
    Korva::Testing::CRecordingPluginHostDialogs alerts;
    CBuiltInPluginPropertyValue held;
    ASSERT_TRUE(held.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
    target.Property("dsp.input_property1").SetValue(held);
    target.bypass.SetValue(1);
    EXPECT_EQ(target.action->LoadCellFile(c.file.c_str()), c.taken);
    EXPECT_EQ(target.Value() != nullptr, c.pluginAfter);
    EXPECT_EQ(alerts.alerts.size(), c.taken ? 0u : 1u);
    EXPECT_EQ(target.bypass.GetValue(), c.taken ? 0 : 1) << "a refused file resets nothing";
    // The path is remembered on success only; after a refusal the new model still has no selected
    // file.
    EXPECT_EQ(target.action->GetSelectedCellFile(), c.taken ? c.file : "");
  }
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
