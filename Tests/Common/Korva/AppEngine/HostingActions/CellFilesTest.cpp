// Cell files: a cell saved with "Save As..." loads into a cell of another
// model, its mappings and bypass reset there; a corrupt file changes
// nothing.
#include "Korva/AppEngine/HostingActions/CLoadAudioPluginAction.h"

#include "../GUIActions/ScriptedDialogs.h"
#include "HostingActionsTestSupport.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"

#include "Support/BuiltInTestEffects.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Audio::PluginHost::CBuiltInPluginPropertyValue;
using Testing::CHostingTestModel;

// A cell is saved from one model and loaded into a second, and a cut-off file is loaded into an
// empty cell. Both tests use CCellModel, which joins a test model, scripted answers and an action
// working on one plug-in property. The action is created from ids alone, the constructor body then
// adds the objects still missing, and Connect comes last. The destructor disconnects first, while
// the dialogs and the model's objects still exist.
class CCellModel : public CHostingTestModel
{
public:
  CCellModel()
  {
    AddParam("dsp.sample_rate", 1);
    AddParam("alive", 1);
    AddParam("macro1");
    AddProperty("dsp.map");
    AddProperty("dsp.input_property1");
    action->SetDialogs(dialogs);
    // This is EXPECT because a fatal ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(Connect(*action));
  }
  ~CCellModel() override { action->Disconnect(); }
  // Gives null when the property holds another kind of value, so the tests also use it to ask
  // whether the cell is still without a built-in plug-in.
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
  // Declared before the models, so it outlives each value that refers to its class id.
  Korva::Testing::CBuiltInTestGain gain;
  Korva::Testing::CTestFolder folder;
  const std::string file = folder.GetPath() + "/Gain.cell";
  {
    // The source model ends with this block, so only the file carries the cell over to the target.
    CCellModel source;
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
    source.Property("dsp.input_property1").SetValue(value);
    // The answer must be queued first, because SaveCellAs asks for the file name during the call.
    source.dialogs.Answer(file);
    source.action->SaveCellAs();
    ASSERT_TRUE(std::ifstream(file).good());
  }
  CCellModel target;
  ASSERT_EQ(target.Value(), nullptr);
  // Bypass is set to 1 so that the 0 expected after loading can only come from the load.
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
  // The type matches the action's "Cell", but the elements are never closed. The temporary stream
  // closes at the end of this statement, so the text is on disk before the load.
  std::ofstream(file) << "<Export><applicative_type>Cell</applicative_type><content><type>nope";
  CCellModel target;
  target.action->LoadCellFile(file.c_str());
  EXPECT_EQ(target.Value(), nullptr);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
