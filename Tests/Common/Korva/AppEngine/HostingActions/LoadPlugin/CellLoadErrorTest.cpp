// What a cell whose plug-in did not load shows: its plug-in's name (or
// "Plug-In Missing!" when the value names none), error 1,
// "More Info" with the load error; a paste shows what a load shows, now or
// when a delayed load ends; and the alerts of mappings that found no free
// macro.
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"

#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/TPluginValueFactory.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/IDestroy.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Support/BuiltInTestEffects.h"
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
  // The default name matters for pasted values: one made without arguments is called "Ghost",
  // which the paste tests look for in the alert's title.
  explicit CMissingPluginValue(std::string name = "Ghost") : m_name(std::move(name)) {}
  static const char* GetClassId() { return "{9E4F0B2A-7C31-4D8E-A1F5-3B6C2D8E9F07}"; }
  // Returns a new object with the same name, so a nameless value stays nameless when it is cloned.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CMissingPluginValue(m_name); }
  const char* GetTypeId() const override { return GetClassId(); }
  const char* GetPluginName() const override { return m_name.c_str(); }
  const char* GetPluginId() const override { return "ghost"; }
  const char* GetPluginPath() const override { return "/nowhere/Ghost.vst3"; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  // Reads nothing back and still reports success, so a value rebuilt from a stream keeps the name
  // it was constructed with.
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
  std::string m_name;
};

// Connects one action to a cell with a name string, an error parameter and a single macro. The
// tests choose the cell's value and call Connect themselves, because some need the value in place
// before the connection and others install it afterwards.
class CCellLoadErrorTest : public ::testing::Test
{
protected:
  // This body runs after the member initialisers, so the action already exists when these objects
  // are added. That works because the action is connected to the model only later, in each test.
  CCellLoadErrorTest()
  {
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    model.AddParam("macro1");
    model.AddProperty("dsp.map");
    model.AddProperty("dsp.input_property2");
  }
  // The destructor body runs before any member is destroyed, so the action lets go of the model
  // while the model is still alive. It also runs after a test that disconnected by itself, so a
  // second Disconnect must do no harm.
  ~CCellLoadErrorTest() override { action->Disconnect(); }

  // Declared first and therefore destroyed last, so it is there to record alerts for the whole
  // life of the action. The list of alerts grows during a test and is not cleared between steps.
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  CHostingTestModel model;
  // This reference and the next point into the model, so both must be declared after it.
  DataModel::Objects::CCaptureString& name = model.AddString("cell.name");
  DataModel::Objects::CCaptureParam& error = model.AddParam("cell.error");
  // Only "macro1" is offered for mappings, so one mapped parameter uses up the free controls. The
  // cast gives null if the factory makes another type, and the tests would then fail at their
  // first use of the action.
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
  // The missing plug-in is set before Connect, so the name and the error checked below come from
  // connecting, not from a later change of the value.
  model.Property("dsp.input_property2").SetValue(CMissingPluginValue());
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_STREQ(name.GetValue(), "Ghost");
  EXPECT_EQ(error.GetValue(), 1);
  const auto menu = CellMenu::Build(*action);
  ASSERT_GE(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, "More Info");
  EXPECT_EQ(menu[1].text, "Bypass");
  EXPECT_FALSE(menu[1].enabled);
  menu[0].run();
  // The recorder counts from the start of the test, so connecting and running the entry have
  // raised one alert between them.
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Error Loading Ghost");
  EXPECT_EQ(dialogs.alerts[0].message, "Could not load the following plug-in:\nGhost\n\nPlease check that your plug-in "
                                       "is properly installed and 64-bit Intel compatible.\n");
}

TEST_F(CCellLoadErrorTest, AMissingPluginWithoutANameSaysItIsMissing)
{
  // GetPluginName returns an empty text here, not null; that is the case in which the cell shows
  // its own wording instead of a name.
  model.Property("dsp.input_property2").SetValue(CMissingPluginValue(""));
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_STREQ(name.GetValue(), "Plug-In Missing!");
  EXPECT_EQ(error.GetValue(), 1);
}

TEST_F(CCellLoadErrorTest, AParameterEntryWithoutAFreeMacroSaysSo)
{
  // Two parameters against one macro: entry 0 takes "macro1" without an alert, and entry 1 finds
  // nothing left.
  model.Property("dsp.input_property2").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(2)));
  ASSERT_TRUE(model.Connect(*action));
  action->ToggleMappingFromMenu(0);
  EXPECT_TRUE(dialogs.alerts.empty());
  action->ToggleMappingFromMenu(1);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Parameter Mapping Failed");
  EXPECT_EQ(dialogs.alerts[0].message, "Could not map parameter: all controls are already assigned.");
  // Alert 0 from the failed toggle is still in the list, so this call must bring the count to two
  // and its own text is at index 1.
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
  // The state of one load, held jointly by a value, its clones and the object that cancels it. A
  // non-null completed means that the load has started and not yet ended; cancelled is set when
  // the cancelling object is destroyed.
  struct SLoad
  {
    Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed = nullptr;
    bool cancelled = false;
  };
  CLoadingValue() : m_load(std::make_shared<SLoad>()) {}
  static const char* GetClassId() { return "{2D7C4E91-5A3B-4F60-8E12-9B4A6C3D7E58}"; }
  // Answers for the delayed-load interface here and leaves other ids to the base class. The cast
  // to the interface must come before the conversion to void*, because that base can lie at
  // another address than the object itself.
  const void* GetInterface(const char* id) const override
  {
    if (std::string(id) == IDelayLoadedPropertyValue::GetInterfaceId())
      return static_cast<const IDelayLoadedPropertyValue*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
  }
  // as_const selects the const overload; without it this method would call itself without end.
  void* GetInterface(const char* id) override { return const_cast<void*>(std::as_const(*this).GetInterface(id)); }
  // The copy takes over the pointer to the load, so a test can keep its own value and end the load
  // of the clone that went into a cell.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CLoadingValue(*this); }
  const char* GetTypeId() const override { return GetClassId(); }
  const char* GetPluginName() const override { return "Slow"; }
  const char* GetPluginId() const override { return "slow"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  // Keeps the command for later and returns at once, without calling it. The returned object
  // belongs to the caller, and deleting it marks the load as cancelled.
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed) override
  {
    m_load->completed = completed;
    LastStarted() = m_load;
    struct CCancel : Core::IDestroy
    {
      // Holds its own share of the load, so the flag can still be set after the value that started
      // the load is gone.
      explicit CCancel(std::shared_ptr<SLoad> load) : load(std::move(load)) {}
      ~CCancel() override { load->cancelled = true; }
      std::shared_ptr<SLoad> load;
    };
    return new CCancel(m_load);
  }
  // False before StartDelayedLoad and again once the load is finished; true in between, for the
  // value and its clones alike.
  bool IsLoading() const override { return m_load->completed != nullptr; }
  // Ends the load with value (owned by whoever receives it).
  void Finish(DataModel::Objects::IDynamicPropertyValue* value) const
  {
    // The load must have been started, since the command is called without a null check. It is
    // taken out and the field cleared first, so IsLoading is already false while the command runs,
    // and a new load started from within it would not be wiped afterwards.
    auto* completed = m_load->completed;
    m_load->completed = nullptr;
    completed->Execute(value);
  }
  const SLoad& Load() const { return *m_load; }
  // The load last started by any value (a pasted one is made by the
  // clipboard, out of the test's reach).
  static std::shared_ptr<SLoad>& LastStarted()
  {
    // One slot for the whole process: each start replaces the load of the one before, also across
    // tests.
    static std::shared_ptr<SLoad> last;
    return last;
  }
  static void FinishLast(DataModel::Objects::IDynamicPropertyValue* value)
  {
    // Takes the command out before running it, as a load started from within Execute would change
    // what LastStarted refers to. A load must be pending.
    auto* completed = LastStarted()->completed;
    LastStarted()->completed = nullptr;
    completed->Execute(value);
  }

private:
  // Private, so copies that share a load are made through Clone and not by accident.
  CLoadingValue(const CLoadingValue&) = default;
  std::shared_ptr<SLoad> m_load;
};

TEST_F(CCellLoadErrorTest, AValueStillLoadingIsWatchedAndTheLoadedPlugInReplacesIt)
{
  ASSERT_TRUE(model.Connect(*action));
  // The value can be const because everything that changes lies in the shared load.
  const CLoadingValue loading;
  action->InstallCellValue(loading);
  EXPECT_STREQ(name.GetValue(), "Loading...");
  EXPECT_EQ(error.GetValue(), 0);
  EXPECT_TRUE(dialogs.alerts.empty()) << "nothing said while loading";
  // The test never starts the load itself, so a pending command here shows that installing the
  // value started it, on state this object shares.
  ASSERT_TRUE(loading.IsLoading());
  loading.Finish(new CParamsPluginValue(CParamsPluginValue::Infos(2)));
  // The queue is run before the result is checked, so that work left there by the end of the load
  // is done.
  model.queue.RunAll();
  EXPECT_TRUE(action->IsPluginLoaded()) << "the loaded value went into the cell";
  EXPECT_TRUE(dialogs.alerts.empty());

  // A load that ends without a plug-in says so once it ends.
  const CLoadingValue failing;
  action->InstallCellValue(failing);
  EXPECT_TRUE(dialogs.alerts.empty());
  // Ends the load with a value that has no plug-in. The alert list was empty just before, so the
  // one alert found below belongs to this ending.
  failing.Finish(new CMissingPluginValue());
  model.queue.RunAll();
  EXPECT_STREQ(name.GetValue(), "Ghost");
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Error Loading Ghost");

  // Disconnecting cancels a load still watched.
  const CLoadingValue abandoned;
  // This load is never finished. The flag can be read after Disconnect because the test's own
  // value keeps the shared state alive.
  action->InstallCellValue(abandoned);
  action->Disconnect();
  EXPECT_TRUE(abandoned.Load().cancelled);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions

namespace Korva::AppEngine::HostingActions {
namespace {

// Pasted cells are made by the object registry from their class ids.
Audio::PluginHost::TPluginValueFactory<CMissingPluginValue> g_missingFactory;
Audio::PluginHost::TPluginValueFactory<CLoadingValue> g_loadingFactory;
// Objects at this level are initialised in the order they are written, so both factories exist
// before they are registered. If the first registration fails the second is not tried; the flag is
// then false, and the paste fixture reports it.
const bool g_factoriesRegistered = g_missingFactory.Register() && g_loadingFactory.Register();

// An editor window that only says whether it shows.
class CShownWindow : public IPluginEditorWindow
{
public:
  // One provider serves both events, and this class raises neither, so the window never reports
  // itself moved or closed.
  Core::IEventProvider& GetClosedEvent() override { return events; }
  Core::IEventProvider& GetMovedEvent() override { return events; }
  void Show(bool show) override { visible = show; }
  bool IsVisible() const override { return visible; }
  Core::C2DPoint GetPosition() const override { return {}; }
  void SetPosition(const Core::C2DPoint&) override {}
  void Center() override {}
  void BringToFront() override {}
  void ShowTopmost() override {}
  void SetEditor(Audio::Plugin::IPluginEditor*, const DataModel::IConstObjectInfo*, GUI::IWidget*) override {}
  void SetTitleParts(const char*, const char*) override {}
  Core::CEventProvider events;
  bool visible = false;
};

// Gives each caller a new window, which the caller then owns. last is a plain pointer to it and
// valid only while that owner keeps the window.
class CShownWindows : public IPluginEditorWindowFactory
{
public:
  IPluginEditorWindow* CreateEditorWindow(GUI::IWidget*) override
  {
    last = new CShownWindow();
    return last;
  }
  CShownWindow* last = nullptr;
};

// A paste shows what a load from a file shows: at once for a value that
// loaded or failed, when the load ends for one still loading; in the
// cases of a paste source whose plug-in arrives later.
class CPasteShowsTest : public ::testing::Test
{
protected:
  CPasteShowsTest()
  {
    // An ASSERT cannot be used in a constructor because it returns from the function, so failures
    // here are recorded with EXPECT.
    EXPECT_TRUE(g_factoriesRegistered);
    // The clipboard is one object for the whole process, so it is emptied before and after each
    // test to keep one test's copy out of the next.
    System::CClipboard::GetInstance().Clear();
    model.AddParam("dsp.sample_rate", 48000);
    model.AddParam("alive", 1);
    model.AddProperty("dsp.input_property2");
    model.AddProperty("dsp.input_property3");
    // Source and target sit on cells 2 and 3 of the same model, so a paste has to go through the
    // clipboard and not through a shared value.
    EXPECT_TRUE(model.Connect(*source));
    EXPECT_TRUE(model.Connect(*target));
  }
  ~CPasteShowsTest() override
  {
    source->Disconnect();
    target->Disconnect();
    System::CClipboard::GetInstance().Clear();
  }
  void Copy(const DataModel::Objects::IDynamicPropertyValue& value)
  {
    // The value is put in the source's cell first because CopyPlugin takes no value: it copies
    // what its own action holds.
    model.Property("dsp.input_property2").SetValue(value);
    source->CopyPlugin();
  }
  // The window pointer may still be null when no editor was opened, so it is tested before the
  // visibility.
  bool EditorShown() const { return target->GetEditorWindow() != nullptr && target->GetEditorWindow()->IsVisible(); }
  // Runs while the fixture's members are being initialised. It passes on the address of windows,
  // so windows must be declared before source and target.
  CLoadAudioPluginAction* Make(const char* cell)
  {
    return dynamic_cast<CLoadAudioPluginAction*>(
        CLoadAudioPluginActionFactory(nullptr, &windows).CreateAction(Attributes({{"plugin_property_id", cell}})));
  }

  Korva::Testing::CBuiltInTestGain gain;
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  CHostingTestModel model;
  CShownWindows windows;
  std::unique_ptr<CLoadAudioPluginAction> source{Make("dsp.input_property2")};
  std::unique_ptr<CLoadAudioPluginAction> target{Make("dsp.input_property3")};
};

TEST_F(CPasteShowsTest, APastedPlugInShowsItsEditorAndAMissingOneItsLoadError)
{
  Audio::PluginHost::CBuiltInPluginPropertyValue builtIn;
  ASSERT_TRUE(builtIn.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  Copy(builtIn);
  ASSERT_TRUE(target->PastePlugin());
  EXPECT_TRUE(target->IsPluginLoaded());
  EXPECT_TRUE(EditorShown()) << "as after a load from a file";
  EXPECT_TRUE(dialogs.alerts.empty());

  // The target still holds the gain plug-in, so this paste replaces a loaded one. The copied value
  // uses the default name, the same one a rebuilt value has.
  Copy(CMissingPluginValue());
  ASSERT_TRUE(target->PastePlugin());
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Error Loading Ghost");
}

TEST_F(CPasteShowsTest, APasteStillLoadingShowsTheEditorOrTheErrorWhenItsLoadEnds)
{
  // The temporary value is gone after this line, so its load cannot be ended through it;
  // FinishLast is used instead.
  Copy(CLoadingValue());
  // Work left over from setting and copying the source is done before the paste, so it cannot mix
  // with what the paste shows.
  model.queue.RunAll();
  ASSERT_TRUE(target->PastePlugin());
  EXPECT_FALSE(EditorShown());
  EXPECT_TRUE(dialogs.alerts.empty()) << "nothing said while loading";
  CLoadingValue::FinishLast(new CParamsPluginValue(CParamsPluginValue::Infos(2)));
  model.queue.RunAll();
  EXPECT_TRUE(target->IsPluginLoaded());
  EXPECT_TRUE(EditorShown());
  EXPECT_TRUE(dialogs.alerts.empty());

  // No new copy is needed: the clipboard still holds the loading value, and this paste starts a
  // fresh load. FinishLast depends on that, as it cleared the command of the previous one.
  ASSERT_TRUE(target->PastePlugin());
  EXPECT_TRUE(dialogs.alerts.empty());
  CLoadingValue::FinishLast(new CMissingPluginValue());
  model.queue.RunAll();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].title, "Error Loading Ghost");
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
