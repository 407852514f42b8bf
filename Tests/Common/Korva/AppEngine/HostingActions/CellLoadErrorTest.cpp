// What a cell whose plug-in did not load shows: "Plug-In Missing!", error 1,
// "More Info" with the load error; and the alerts of mappings that found no
// free macro.
#include "Korva/AppEngine/HostingActions/CCellMenuModel.h"
#include "Korva/AppEngine/HostingActions/CLoadAudioPluginAction.h"

#include "HostingActionsTestSupport.h"

#include "Korva/Core/IDestroy.h"
#include "Korva/DataModel/Objects/IDelayLoadedPropertyValue.h"
#include "Support/CRecordingPluginHostDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;
using Testing::CParamsPluginValue;

// A hosted plug-in value whose plug-in could not be created.
class CMissingPluginValue : public Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  CMissingPluginValue() = default;
  // The class has no state of its own, so a new object is as good as a copy. The caller owns it.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CMissingPluginValue(); }
  const char* GetTypeId() const override { return "{9E4F0B2A-7C31-4D8E-A1F5-3B6C2D8E9F07}"; }
  // This name comes back in the title and the text of the load error alert.
  const char* GetPluginName() const override { return "Ghost"; }
  const char* GetPluginId() const override { return "ghost"; }
  const char* GetPluginPath() const override { return "/nowhere/Ghost.vst3"; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

// Holds an action on an empty cell and records what it tells the user. Connecting is left to each
// test, because some put the value in first and one installs it into a connected cell.
class CCellLoadErrorTest : public ::testing::Test
{
protected:
  CCellLoadErrorTest()
  {
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    model.AddParam("macro1");
    model.AddProperty("dsp.map");
    model.AddProperty("dsp.input_property2");
  }
  ~CCellLoadErrorTest() override { action->Disconnect(); }

  // Nothing passes this object to the action: constructing it is enough for the alerts to arrive
  // here. It is declared first, so it is destroyed after the model and the action.
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  CHostingTestModel model;
  DataModel::Objects::CCaptureString& name = model.AddString("cell.name");
  DataModel::Objects::CCaptureParam& error = model.AddParam("cell.error");
  // Only macro1 is listed for mapping, so a second parameter finds no free control.
  std::unique_ptr<CLoadAudioPluginAction> action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property2"},
                                                               {"plugin_name_string_id", "cell.name"},
                                                               {"plugin_error_param_id", "cell.error"},
                                                               {"param_mapping_property_id", "dsp.map"},
                                                               {"mapping_parameters_ids", "macro1"},
                                                               {"track_plugin_undo", "0"}})))};
};

TEST_F(CCellLoadErrorTest, AMissingPluginShowsItsLoadErrorUnderMoreInfo)
{
  // The value is in place before Connect, so connecting alone must set the name and the error.
  model.Property("dsp.input_property2").SetValue(CMissingPluginValue());
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_STREQ(name.GetValue(), "Plug-In Missing!");
  EXPECT_EQ(error.GetValue(), 1);
  const auto menu = CellMenu::Build(*action);
  // This is fatal because the next checks index the first two entries.
  ASSERT_GE(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, "More Info");
  EXPECT_EQ(menu[1].text, "Bypass");
  EXPECT_FALSE(menu[1].enabled);
  menu[0].run();
  // A count of one covers both steps: connecting said nothing, and choosing "More Info" raised the
  // alert.
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Error Loading Ghost");
  EXPECT_EQ(dialogs.alerts[0].message, "Could not load the following plug-in:\nGhost\n\nPlease check that your plug-in "
                                       "is properly installed and 64-bit Intel compatible.\n");
}

TEST_F(CCellLoadErrorTest, AParameterEntryWithoutAFreeMacroSaysSo)
{
  // Two parameters compete for one macro: index 0 takes it silently, index 1 gets the alert.
  model.Property("dsp.input_property2").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(2)));
  ASSERT_TRUE(model.Connect(*action));
  action->ToggleMappingFromMenu(0);
  EXPECT_TRUE(dialogs.alerts.empty());
  action->ToggleMappingFromMenu(1);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Parameter Mapping Failed");
  EXPECT_EQ(dialogs.alerts[0].message, "Could not map parameter: all controls are already assigned.");
  // Mapping all fails for the same reason, as parameter 1 still has no control. It returns false
  // and adds a second alert with a title of its own.
  EXPECT_FALSE(action->MapAllParameters());
  ASSERT_EQ(dialogs.alerts.size(), 2u) << "without a message string the shortage is an alert";
  EXPECT_EQ(dialogs.alerts[1].title, "Not Enough Controls for All Parameters");
}

} // namespace
} // namespace Korva::AppEngine::HostingActions

namespace Korva::AppEngine::HostingActions {
namespace {

// A value whose plug-in is made in the background: it shares one pending
// load with its clones; the test ends the load.
class CLoadingValue : public Audio::PluginHost::CAudioPluginPropertyValue,
                      public virtual DataModel::Objects::IDelayLoadedPropertyValue
{
public:
  // The state of one load, held jointly by the value, its clones and the handle given to the
  // watcher, so it lives until the last of them is gone.
  struct SLoad
  {
    // Set by StartDelayedLoad and cleared by Finish; non-null means the load is running. The
    // command is not deleted here.
    Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed = nullptr;
    // Set when the watcher drops its handle, also if the load has ended by then.
    bool cancelled = false;
  };
  // Starts a separate load state; copies made by Clone share it instead.
  CLoadingValue() : m_load(std::make_shared<SLoad>()) {}
  const void* GetInterface(const char* id) const override
  {
    // Compares the text of the ids, not their addresses. The cast to the interface comes before
    // the conversion to void*, because with several bases the sub-object may have another address
    // than the value itself.
    if (std::string(id) == IDelayLoadedPropertyValue::GetInterfaceId())
      return static_cast<const IDelayLoadedPropertyValue*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
  }
  // as_const selects the const overload above; without it this method would call itself without
  // end.
  void* GetInterface(const char* id) override { return const_cast<void*>(std::as_const(*this).GetInterface(id)); }
  // Copies the shared pointer, not the load. The test can therefore end a load through its own
  // object although the cell works with another copy.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CLoadingValue(*this); }
  const char* GetTypeId() const override { return "{2D7C4E91-5A3B-4F60-8E12-9B4A6C3D7E58}"; }
  const char* GetPluginName() const override { return "Slow"; }
  const char* GetPluginId() const override { return "slow"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  // Keeps the command for Finish and returns a handle that the caller owns. Deleting the handle is
  // how the watcher cancels.
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed) override
  {
    m_load->completed = completed;
    struct CCancel : Core::IDestroy
    {
      explicit CCancel(std::shared_ptr<SLoad> load) : load(std::move(load)) {}
      ~CCancel() override { load->cancelled = true; }
      std::shared_ptr<SLoad> load;
    };
    return new CCancel(m_load);
  }
  bool IsLoading() const override { return m_load->completed != nullptr; }
  // Ends the load with value (owned by whoever receives it).
  void Finish(DataModel::Objects::IDynamicPropertyValue* value) const
  {
    // Needs a started load, as the command is called unchecked. The pointer is cleared before the
    // call, so IsLoading is already false for whatever the command runs, and a load started from
    // there is not wiped out afterwards.
    auto* completed = m_load->completed;
    m_load->completed = nullptr;
    completed->Execute(value);
  }
  const SLoad& Load() const { return *m_load; }

private:
  // Private, so copies are made through Clone and always share the load.
  CLoadingValue(const CLoadingValue&) = default;
  std::shared_ptr<SLoad> m_load;
};

TEST_F(CCellLoadErrorTest, AValueStillLoadingIsWatchedAndTheLoadedPlugInReplacesIt)
{
  ASSERT_TRUE(model.Connect(*action));
  // The test keeps this object to steer the load from outside the cell.
  const CLoadingValue loading;
  action->InstallCellValue(loading);
  EXPECT_STREQ(name.GetValue(), "Loading...");
  EXPECT_EQ(error.GetValue(), 0);
  EXPECT_TRUE(dialogs.alerts.empty()) << "nothing said while loading";
  // Nothing in the test starts the load, so this holds only if installing the value did, through
  // the shared state.
  ASSERT_TRUE(loading.IsLoading());
  loading.Finish(new CParamsPluginValue(CParamsPluginValue::Infos(2)));
  // The queue is drained before the checks, so work posted there by the completion has been done.
  model.queue.RunAll();
  EXPECT_TRUE(action->IsPluginLoaded()) << "the loaded value went into the cell";
  EXPECT_TRUE(dialogs.alerts.empty());

  // A load that ends without a plug-in says so once it ends.
  const CLoadingValue failing;
  action->InstallCellValue(failing);
  EXPECT_TRUE(dialogs.alerts.empty());
  // The load ends with a value that has no plug-in, which takes the cell from silence to the error
  // name and one alert.
  failing.Finish(new CMissingPluginValue());
  model.queue.RunAll();
  EXPECT_STREQ(name.GetValue(), "Plug-In Missing!");
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Error Loading Ghost");

  // Disconnecting cancels a load still watched.
  const CLoadingValue abandoned;
  action->InstallCellValue(abandoned);
  // Disconnect must drop the handle, which sets the flag through its destructor. The fixture's
  // destructor disconnects again, so a second call has to be harmless.
  action->Disconnect();
  EXPECT_TRUE(abandoned.Load().cancelled);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
