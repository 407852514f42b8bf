// New values for a cell: a plug-in file (chosen or dropped on the cell) read
// by the cell property's loader for its extension, with the cell's
// mappings, bypass, custom name and colour reset; and the colour dialog
// over the cell's colour.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/GUIActions/ScriptedDialogs.h"
#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

#include <gtest/gtest.h>

#include <functional>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;
using Testing::CParamsPluginValue;

// The cell property's metadata: one loader under one name, recording the
// loader names asked for and the paths loaded.
class CLoaderMetadata : public Runtime::IClonableNamedObjectsFactory
{
public:
  // Accepts any path and makes a plug-in with two parameters. The fixture's cell starts with
  // three, so the parameter count tells the first loaded plug-in from the old one.
  class CLoader : public DataModel::Objects::IDynamicPropertyValueLoader
  {
  public:
    explicit CLoader(CLoaderMetadata& owner) : m_owner(owner) {}
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override
    {
      m_owner.loaded.emplace_back(path);
      return new CParamsPluginValue(CParamsPluginValue::Infos(2));
    }

  private:
    // A reference to the recording metadata, which must therefore outlive each loader it creates.
    CLoaderMetadata& m_owner;
  };

  explicit CLoaderMetadata(std::string name) : m_name(std::move(name)) {}
  // Notes each loader name before deciding whether to answer it, so names without a loader are
  // recorded as well. The cast to the interface precedes the conversion to void*, so the caller
  // gets the address of that interface.
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    if (std::string(name).find("_file_loader") != std::string::npos)
      asked.emplace_back(name);
    if (name != m_name || std::string(interfaceId) != DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId())
      return nullptr;
    return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new CLoader(*this));
  }
  bool ReleaseObject(void*, const char*) override { return false; }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  // A clone takes over the name but not the records; what a clone is asked for does not show up in
  // this object's lists.
  IClonableNamedObjectsFactory* Clone() const override { return new CLoaderMetadata(m_name); }

  std::vector<std::string> asked;
  std::vector<std::string> loaded;

private:
  std::string m_name;
};

// A cell with three parameters, a macro, bypass, custom name and colour, so a test can see which
// of them a load resets. Its property carries the recording metadata as the source of loaders.
class CCellNewValueTest : public ::testing::Test
{
protected:
  CCellNewValueTest()
  {
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    model.AddParam("macro1");
    model.AddProperty("dsp.map");
    model.AddProperty("dsp.input_property6").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(3)));
    // The ids are the action's "cell.color" with a suffix for each component. They start at 0.5
    // with a default of 1, so a reset to the default can be told from an untouched component.
    for (const char* c : {"cell.color.r", "cell.color.g", "cell.color.b"})
    {
      auto& component = model.AddParam(c, 0.5);
      component.GetWritableInfo().SetMin(0);
      component.GetWritableInfo().SetMax(1);
      component.GetWritableInfo().SetDefault(1);
      colors.push_back(&component);
    }
    // The property gets the address of a fixture member, so the destructor takes it out again once
    // the action is disconnected.
    model.Property("dsp.input_property6").GetWritableInfo().AttachMetadata(&metadata, false);
    action->SetDialogs(dialogs);
  }
  ~CCellNewValueTest() override
  {
    action->Disconnect();
    model.Property("dsp.input_property6").GetWritableInfo().AttachMetadata(nullptr, false);
  }

  // Offers a loader for the extension "vst3" alone. It is declared before the model, so it is
  // destroyed after it.
  CLoaderMetadata metadata{"vst3_file_loader"};
  AppEngine::Testing::CScriptedDialogs dialogs;
  CHostingTestModel model;
  DataModel::Objects::CCaptureParam& bypass = model.AddParam("cell.bypass");
  DataModel::Objects::CCaptureString& custom = model.AddString("cell.custom");
  std::vector<DataModel::Objects::CCaptureParam*> colors;
  std::unique_ptr<CLoadAudioPluginAction> action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property6"},
                                                               {"plugin_bypass_param_id", "cell.bypass"},
                                                               {"plugin_custom_name_string_id", "cell.custom"},
                                                               {"plugin_color_id", "cell.color"},
                                                               {"param_mapping_property_id", "dsp.map"},
                                                               {"mapping_parameters_ids", "macro1"},
                                                               {"track_plugin_undo", "false"}})))};
};

// A file dropped on the cell in the skin is the same load as one chosen in
// the menu's dialog: the drop target hands it to the action, which resets
// the old content's mappings, bypass, custom name and colour.
TEST_F(CCellNewValueTest, AFileChosenOrDroppedIsReadByTheLoaderOfItsExtensionAndResetsTheCell)
{
  ASSERT_TRUE(model.Connect(*action));
  IFileDropHandler* drops = model.FileDropHandlerOf("dsp.input_property6");
  ASSERT_EQ(drops, action.get()) << "the action takes the files dropped on its cell";
  // Both ways of loading go through the same loop and checks. The dialog comes first, which is why
  // exactly one shown dialog can be expected in its step.
  const struct
  {
    const char* way;
    std::function<void()> load;
  } ways[] = {
      {"chosen",
       [&] {
         dialogs.Answer(std::string("/plugins/Synth.VST3"));
         action->LoadPluginFile("/plugins", "*.vst3", "VST3");
         // An ASSERT in a lambda leaves only the lambda, so a failure here still lets the checks
         // in the loop run.
         ASSERT_EQ(dialogs.shown.size(), 1u);
         EXPECT_EQ(dialogs.shown[0].title, "Open VST3 (64-bit)");
       }},
      {"dropped", [&] { EXPECT_TRUE(drops->LoadDroppedFile("/plugins/Synth.VST3")); }},
  };
  for (const auto& way : ways)
  {
    metadata.asked.clear();
    metadata.loaded.clear();
    // This toggle creates a mapping in both rounds, because the load of the first round has
    // emptied the table. If that reset failed, the second toggle would meet a parameter that is
    // already mapped.
    action->ToggleMappingFromMenu(0);
    ASSERT_FALSE(CHostingTestModel::Table(model.Property("dsp.map"))->GetAt(0).IsEmpty()) << way.way;
    // Bypass, name and colour are all moved off their reset values, so the checks after the load
    // cannot pass by chance.
    bypass.SetValue(1);
    custom.SetValue("Lead EQ");
    for (auto* component : colors)
      component->SetValue(0.25);
    way.load();
    const std::vector<std::string> loaded = {"/plugins/Synth.VST3"};
    EXPECT_EQ(metadata.loaded, loaded) << way.way;
    // The file ends in "VST3" while the loader's name starts with "vst3", so the load works only
    // if the extension is converted before the loader is asked for.
    EXPECT_EQ(metadata.asked.front(), "vst3_file_loader") << way.way << ": the extension in lower case";
    EXPECT_EQ(action->GetMapping().GetLoadedPlugin()->GetAudioProcessor().GetParameters().GetCount(), 2);
    EXPECT_EQ(bypass.GetValue(), 0) << way.way;
    EXPECT_STREQ(custom.GetValue(), "") << way.way;
    for (auto* component : colors)
      EXPECT_EQ(component->GetValue(), 1) << way.way << ": the colour's default";
    EXPECT_TRUE(CHostingTestModel::Table(model.Property("dsp.map"))->GetAt(0).IsEmpty()) << way.way;
  }
  action->Disconnect();
  EXPECT_EQ(model.FileDropHandlerOf("dsp.input_property6"), nullptr) << "a disconnected action takes no drop";
}

// A dropped file that gives no value leaves the cell as it was, and the
// drop target learns it (to say so in the log).
TEST_F(CCellNewValueTest, ADroppedFileWithoutALoaderChangesNothing)
{
  ASSERT_TRUE(model.Connect(*action));
  bypass.SetValue(1);
  custom.SetValue("Lead EQ");
  const auto* before = action->GetCellValue();
  EXPECT_FALSE(model.FileDropHandlerOf("dsp.input_property6")->LoadDroppedFile("/takes/notes.txt"));
  // Compares pointers: the cell must still hold the very same object, not an equal new one.
  EXPECT_EQ(action->GetCellValue(), before);
  EXPECT_EQ(bypass.GetValue(), 1);
  EXPECT_STREQ(custom.GetValue(), "Lead EQ");
}

TEST_F(CCellNewValueTest, NoExtensionOrNoLoaderLoadsNothing)
{
  ASSERT_TRUE(model.Connect(*action));
  const auto* before = action->GetCellValue();
  // The first two paths have no extension and ask for no loader; in the second the dot belongs to
  // a folder. The third asks for "vst_file_loader" and then for the fallback "ANY_file_loader",
  // and neither exists here. That makes the two names expected below.
  EXPECT_FALSE(action->LoadPluginPath("/plugins/Synth"));
  EXPECT_FALSE(action->LoadPluginPath("/plugins.d/Synth"));
  EXPECT_FALSE(action->LoadPluginPath("/plugins/Synth.vst"));
  const std::vector<std::string> asked = {"vst_file_loader", "ANY_file_loader"};
  EXPECT_EQ(metadata.asked, asked);
  EXPECT_EQ(action->GetCellValue(), before);
  // An answer without a path stands for a cancelled dialog.
  dialogs.Answer(std::nullopt);
  action->LoadPluginFile("/plugins", "*.vst3", "VST3");
  EXPECT_TRUE(metadata.loaded.empty()) << "a cancelled dialog loads nothing";
}

TEST_F(CCellNewValueTest, TheColourDialogEditsTheCellsColourInByteSteps)
{
  ASSERT_TRUE(model.Connect(*action));
  // The dialog is made to fail, so any change of the components comes from the action's own
  // handling of the colour. Each starts at 0.5, which is 127.5 of 255 and rounds to the byte 128;
  // written back, that is 128 / 255, about 0.502.
  dialogs.colorDialogShows = false;
  action->SelectColor();
  ASSERT_EQ(dialogs.initialColors.size(), 1u);
  for (auto* component : colors)
    EXPECT_DOUBLE_EQ(component->GetValue(), 128.0 / 255.0) << "a panel that failed sets the initial bytes back";
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
