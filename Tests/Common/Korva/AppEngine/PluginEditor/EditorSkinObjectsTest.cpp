// The objects the editor adds to a skin's model: only what the skin asks
// for, the ".enabled" states of its actions, the skin identifiers of its
// actions, the current preset's objects, the MIDI learn and control setup
// objects of each parameter, and the zoom objects.
#include "CFakeConnections.h"
#include "CFakePresets.h"
#include "COffscreenSkinHost.h"
#include "CRecordingMenu.h"
#include "EditorTestSupport.h"
#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CEditorActions.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Processing/ITransportControlSettings.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "Settings/SettingsFixture.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

// The set of identifiers a skin asks for. The match is on the whole string, so asking for
// "OpenMenu" does not cover "OpenMenu.enabled". ForEach ignores its two string arguments and hands
// over the whole set, in sorted order.
class CExposure : public AppEngine::ISkinModelExposure
{
public:
  CExposure(std::initializer_list<const char*> wanted) : ids(wanted.begin(), wanted.end()) {}
  void Add(const char* id) override { ids.insert(id); }
  bool IsExposed(const char* id) const override { return ids.count(id) > 0; }
  void ForEach(Core::TIArgCommand<const char*>& callback, const char*, const char*) const override
  {
    for (const auto& id : ids)
      callback.Execute(id.c_str());
  }
  std::set<std::string> ids;
};

// Counts the notifications of one event while it lives.
class CCounter : public Core::ICommand
{
public:
  // Listening lasts exactly as long as the counter, and the event is kept by reference, so the
  // event must outlive it. In the fixture's tests a local counter is gone before the destructor
  // drops the model that holds the event's owner.
  explicit CCounter(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(this); }
  ~CCounter() override { m_event.RemoveListener(this); }
  void Execute() override { ++count; }
  int count = 0;

private:
  Core::IEventProvider& m_event;
};

// A history whose undo the test switches on; undo and redo are counted.
class CSwitchedHistory : public Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return canUndo; }
  void Redo() override { ++redos; }
  void Undo() override { ++undos; }
  void AddState() override {}
  void UpdateCurrentState() override {}
  void ClearHistory() override {}
  bool IsRestoring() const override { return false; }
  Core::IEventProvider& GetCanRedoChangedEvent() override { return redoChanged; }
  Core::IEventProvider& GetCanUndoChangedEvent() override { return undoChanged; }
  Core::IEventProvider& GetStateAddedEvent() override { return added; }
  // Setting this tells nobody. The test must also fire undoChanged, as a real change would, before
  // it expects the enabled state to follow.
  bool canUndo = false;
  int undos = 0;
  int redos = 0;
  Core::CEventProvider undoChanged;
  Core::CEventProvider redoChanged;
  Core::CEventProvider added;
};

// The standalone program's transport controls; a control set to null is one
// the host lacks.
class CTransportControls : public ITransportControlSettings
{
public:
  IMIDIActionTriggerSetting* GetTapTempoTrigger() override { return tapTempo; }
  IMIDIActionTriggerSetting* GetRewindTrigger() override { return rewind; }
  IMIDICCSetting* GetPlayControl() override { return play; }
  IMIDICCSetting* GetRecordControl() override { return record; }

  CMIDIActionTriggerSetting tapTempoSetting;
  CMIDIActionTriggerSetting rewindSetting;
  CMIDICCSetting playSetting;
  CMIDICCSetting recordSetting;
  // These pointers aim at the settings above in the same object. Setting one to null takes the
  // control away from the host but keeps the setting, so a test can put it back later. A copy of
  // the object would still point into the original.
  IMIDIActionTriggerSetting* tapTempo = &tapTempoSetting;
  IMIDIActionTriggerSetting* rewind = &rewindSetting;
  IMIDICCSetting* play = &playSetting;
  IMIDICCSetting* record = &recordSetting;
};

// Opened dialogs become the key window of the offscreen GUI, so the title tells which one came up
// last. Without a key window the answer is an empty string, which makes the comparison fail
// instead of crashing.
std::string KeyWindowTitle()
{
  Platform::NativeGUI::INativeWindow* window = Platform::NativeGUI::COffscreenGUI::GetInstance().GetKeyWindow();
  return window != nullptr ? window->GetTitle() : std::string();
}

// Holds an editor on an offscreen host together with everything its connections point to. A test
// changes the fields of connections first and then calls Build or Connect, which makes the editor
// take them up. Anything a test connects from its own body dies before this fixture does, so it
// has to be disconnected at the end of the test.
class EditorSkinObjectsTest : public ::testing::Test
{
protected:
  // Members are initialised in the order of their declaration, not of this list. paths needs
  // folder and globals needs paths, so these three must stay declared in that order.
  EditorSkinObjectsTest() : paths(folder.GetPath()), globals(paths)
  {
    for (const char* dir : {"data/Skins", "user/Skins", "data/Presets", "user/Presets"})
      std::filesystem::create_directories(folder.Join(dir));
    std::ofstream(folder.Join("data/Skins/default.xml")) << "<SKIN/>";
    // The one preset file on disk. The preset path test writes its name, and reverting needs the
    // file to exist.
    std::ofstream(folder.Join("user/Presets/mine.preset")) << "x";
    auto owned = std::make_unique<Testing::COffscreenSkinHost>();
    // The pointer is taken before the move because the editor owns the host from then on. It stays
    // valid only as long as the editor.
    host = owned.get();
    editor = std::make_unique<CAudioPluginSkinGUI>(std::move(owned));
    connections.globals = &globals;
    connections.paths = &paths;
    connections.presets = &presets;
    connections.inputParams = &inputs;
    connections.outputParams = &constOutputs;
    connections.midiController = &controller;
  }
  ~EditorSkinObjectsTest() override
  {
    // The model holds objects the editor put into it, so it goes first, as in Build. Both go while
    // the connections and what they point to still exist.
    model.reset();
    editor.reset();
  }
  // As a load does: the previous skin's model goes first.
  void Build(const AppEngine::ISkinModelExposure* exposure)
  {
    model.reset();
    // Connecting comes before building because the objects depend on what is connected: without
    // presets, a controller or a history, theirs are not made.
    editor->Connect(&connections);
    model = std::make_unique<AppEngine::CSkinModel>(nullptr, nullptr, nullptr, nullptr);
    // A null exposure stands for no list of wishes: the editor then makes its objects without
    // being asked for them, which the tests calling Build(nullptr) rely on.
    editor->BuildEditorObjects(*model, exposure);
  }
  Runtime::IDynamicObject* Object(const char* id) const { return model->GetObjects().GetObject(id); }
  template <class I>
  I* As(const char* id) const
  {
    // Null when the model has no such object. The cast is right only because the identifier asked
    // for belongs to the same interface I, so the two must not be separated.
    Runtime::IDynamicObject* object = Object(id);
    return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                             : nullptr;
  }

  Testing::CTestFolder folder;
  Testing::CTestDataPaths paths;
  CAudioPluginDefaultSettings globals;
  Testing::CFakePresets presets;
  // Three inputs and one output, the same counts as the controller gets. Valid indices are
  // therefore input0 to input2 and output0, and input3 is the first that must be missing.
  Testing::CSettingsParams inputs{3};
  Testing::CSettingsParams outputs{1};
  Testing::CConstSettingsParams constOutputs{outputs};
  CMIDIController controller{3, 1};
  Testing::CFakeConnections connections;
  Testing::COffscreenSkinHost* host = nullptr;
  std::unique_ptr<CAudioPluginSkinGUI> editor;
  std::unique_ptr<AppEngine::CSkinModel> model;
};

TEST_F(EditorSkinObjectsTest, ActionsCarryTheirSkinIdentifiersAndCaptions)
{
  // The rows follow the order of the editor's action list and are compared by position, so a new
  // action needs its row at the same place. A null identifier marks an action that a skin cannot
  // name and only the menus use.
  const struct
  {
    const char* id;
    const char* caption;
  } table[] = {
    {"OpenMenu", ""},
    {"OpenPresetsMenu", "Presets"},
    {"LoadPreset", "Load..."},
    {"NextPreset", "Next Preset"},
    {"PreviousPreset", "Previous Preset"},
    {"DisplayAbout", "About"},
    {"RevertCurrentPreset", "Revert"},
    {"SaveCurrentPreset", "Save"},
    {"SavePreset", "Save As..."},
    {"SaveAsDefaultPreset", "Save As User Default"},
    {nullptr, "Clear User Default"},
    {"OpenManual", "User Manual"},
    {"OpenWebsite", "Check for Updates"},
    {"ResetPresetMIDISettings", "Use Global Control Settings"},
    {"SavePresetMIDISettingsAsGlobal", "Save As Global Control Settings"},
    {nullptr, "Legal Information"},
    {nullptr, "Copy"},
    {nullptr, "Paste"},
    {"OpenPresetSettings", "Preset Settings..."},
    {"OpenGlobalSettings", "Global Settings..."},
    {"gui.Reload", "Reload Skin"},
  };
  const auto& all = editor->GetActions().GetAll();
  // This stops the test when the counts differ, since the loop below uses one index for both
  // lists.
  ASSERT_EQ(all.size(), std::size(table));
  for (size_t i = 0; i < all.size(); ++i)
  {
    // A null identifier is replaced by a text first, because a std::string must not be built from
    // a null pointer.
    EXPECT_EQ(all[i].id == nullptr ? std::string("(menu only)") : std::string(all[i].id),
              table[i].id == nullptr ? std::string("(menu only)") : std::string(table[i].id));
    EXPECT_STREQ(all[i].action->GetInfo().GetName(), table[i].caption) << i;
  }
}

// Each row: what the skin asks for, what it gets.
TEST_F(EditorSkinObjectsTest, OnlyWhatTheSkinAsksForIsMade)
{
  struct SCase
  {
    std::initializer_list<const char*> asked;
    std::set<std::string> present;
  };
  // An enabled state comes only together with its action, so asking for "OpenMenu.enabled" alone
  // gives nothing. In the last row input3 is past the three inputs and is left out, while the
  // other two wishes are still met.
  const SCase cases[] = {
    {{}, {}},
    {{"OpenMenu"}, {"OpenMenu"}},
    {{"OpenMenu.enabled"}, {}},
    {{"SaveCurrentPreset", "SaveCurrentPreset.enabled", "current_preset.name"},
     {"SaveCurrentPreset", "SaveCurrentPreset.enabled", "current_preset.name"}},
    {{"gui.zoom", "gui.actual_zoom", "dsp.input1_midi_learn", "Show_dsp.input2_ControlSetup", "gui.Reload"},
     {"gui.zoom", "gui.actual_zoom", "dsp.input1_midi_learn", "Show_dsp.input2_ControlSetup", "gui.Reload"}},
    {{"dsp.input3_midi_learn", "dsp.output0_midi_learn", "Show_AllControls_Setup"},
     {"dsp.output0_midi_learn", "Show_AllControls_Setup"}},
  };
  // The identifiers looked up after each row, present or not, which is how an object nobody asked
  // for is caught. An identifier used in a new row must be listed here too, or its presence is
  // never checked.
  const char* every[] = {"OpenMenu", "OpenMenu.enabled", "SaveCurrentPreset", "SaveCurrentPreset.enabled",
                         "current_preset.name", "current_preset.path", "gui.zoom", "gui.actual_zoom",
                         "gui.follow_host_zoom", "gui.skin_file", "dsp.input0_midi_learn", "dsp.input1_midi_learn",
                         "dsp.input3_midi_learn", "dsp.output0_midi_learn", "Show_dsp.input2_ControlSetup",
                         "Show_AllControls_Setup", "gui.Reload", "DisplayAbout"};
  for (const SCase& c : cases)
  {
    CExposure exposure(c.asked);
    Build(&exposure);
    for (const char* id : every)
      EXPECT_EQ(Object(id) != nullptr, c.present.count(id) > 0) << id;
  }
}

TEST_F(EditorSkinObjectsTest, WithoutPresetsOrControllerTheirObjectsAreMissing)
{
  connections.presets = nullptr;
  connections.midiController = nullptr;
  Build(nullptr);
  // gui.Reload, which the test above gets by asking for it by name, is missing here too.
  for (const char* id : {"current_preset.name", "current_preset.modified", "SaveCurrentPreset", "LoadPreset",
                         "dsp.input0_midi_learn", "Show_AllControls_Setup", "gui.Reload"})
    EXPECT_EQ(Object(id), nullptr) << id;
  // These need neither presets nor a controller. That includes ResetPresetMIDISettings, even
  // though it acts on MIDI settings.
  for (const char* id : {"OpenMenu", "OpenGlobalSettings", "gui.zoom", "gui.skin_file", "ResetPresetMIDISettings"})
    EXPECT_NE(Object(id), nullptr) << id;
}

// The indices run from 0: one setup action per parameter, kept by the
// editor until the next load; running one pops its menu up over the skin.
TEST_F(EditorSkinObjectsTest, SetupActionsPerParameterFromZero)
{
  Build(nullptr);
  for (const char* id : {"Show_dsp.input0_ControlSetup", "Show_dsp.input1_ControlSetup", "Show_dsp.input2_ControlSetup",
                         "Show_dsp.output0_ControlSetup", "Show_NextPreset_ControlSetup",
                         "Show_PreviousPreset_ControlSetup", "Show_AllControls_Setup"})
    EXPECT_NE(As<DataModel::Objects::IConstAction>(id), nullptr) << id;
  EXPECT_EQ(Object("Show_dsp.input3_ControlSetup"), nullptr);
  // Three inputs, one output, next preset, previous preset and all controls make seven.
  EXPECT_EQ(editor->GetSetupCommandCount(), 7);
  As<DataModel::Objects::IConstAction>("Show_dsp.input1_ControlSetup")->Execute();
  ASSERT_NE(host->shownMenu, nullptr);
  EXPECT_EQ(host->shownMenu->Lines().front(), "MIDI Learn Once");
  // Connect drops the setup actions, as the count of 0 shows, so the model that gives access to
  // them is released first. Action pointers fetched before this point must not be used after it.
  model.reset();
  editor->Connect(&connections);
  EXPECT_EQ(editor->GetSetupCommandCount(), 0);
}

TEST_F(EditorSkinObjectsTest, EnabledStatesFollowTheirActions)
{
  CExposure exposure({"SaveCurrentPreset", "SaveCurrentPreset.enabled", "OpenMenu", "OpenMenu.enabled"});
  Build(&exposure);
  auto* menuEnabled = As<DataModel::IConstCaptureParam>("OpenMenu.enabled");
  ASSERT_NE(menuEnabled, nullptr);
  EXPECT_EQ(menuEnabled->GetValue(), 1.0);
  EXPECT_EQ(menuEnabled->GetInfo().GetDefault(), 1.0);
  DataModel::Objects::IConstAction* save = editor->GetActions().Find("SaveCurrentPreset");
  auto* saveEnabled = As<DataModel::IConstCaptureParam>("SaveCurrentPreset.enabled");
  ASSERT_NE(saveEnabled, nullptr);
  // Whether saving is enabled depends on the presets, so the state is compared with the action's
  // own answer and not with a fixed value.
  EXPECT_EQ(saveEnabled->GetValue(), save->IsEnabled() ? 1.0 : 0.0);
  // The text comes as an array that belongs to the caller, who releases it with delete[].
  char* text = saveEnabled->GetValueAsText();
  EXPECT_STREQ(text, save->IsEnabled() ? "enabled" : "disabled");
  delete[] text;
}

TEST_F(EditorSkinObjectsTest, ZoomOneHundredFiftyWithHostZoomTwoDrawsAtThreeHundred)
{
  Build(nullptr);
  ASSERT_TRUE(editor->Open(&presets));
  EXPECT_TRUE(editor->SetHostZoom(2.0));
  auto* zoom = As<DataModel::ICaptureParam>("gui.zoom");
  auto* follow = As<DataModel::ICaptureParam>("gui.follow_host_zoom");
  auto* actual = As<DataModel::IConstCaptureParam>("gui.actual_zoom");
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(actual, nullptr);
  follow->SetValue(1.0);
  // Created after the follow switch is set, so that only the write to the zoom is counted.
  CCounter changes(actual->GetValueChangedEvent());
  // The skin's zoom is a percentage and the host's a factor: 150 times 2.0 gives 300. gui.zoom
  // keeps the 150 that was written, and only gui.actual_zoom shows the product.
  zoom->SetValue(150.0);
  EXPECT_DOUBLE_EQ(zoom->GetValue(), 150.0);
  EXPECT_DOUBLE_EQ(actual->GetValue(), 300.0);
  EXPECT_GE(changes.count, 1);
  editor->Close();
}

// A path a skin writes counts as a modified preset and says so; a file
// outside the preset folders is refused.
TEST_F(EditorSkinObjectsTest, PresetPathWritesMarkModifiedAndStayInThePresetFolders)
{
  Build(nullptr);
  auto* absolute = As<DataModel::ICaptureString>("current_preset.absolute_path");
  auto* relative = As<DataModel::ICaptureString>("current_preset.path");
  auto* modified = As<DataModel::IConstCaptureParam>("current_preset.modified");
  ASSERT_NE(absolute, nullptr);
  ASSERT_NE(modified, nullptr);
  // Counting starts before the refused write below. The total of exactly 1 at the end therefore
  // also shows that the refusal sent no notification.
  CCounter modifiedChanges(modified->GetValueChangedEvent());
  auto* revertEnabled = As<DataModel::IConstCaptureParam>("RevertCurrentPreset.enabled");
  ASSERT_NE(revertEnabled, nullptr);
  CCounter revertChanges(revertEnabled->GetValueChangedEvent());
  EXPECT_EQ(revertEnabled->GetValue(), 0.0);
  absolute->SetValue("/etc/passwd");
  EXPECT_EQ(presets.currentPath, "");
  EXPECT_EQ(modified->GetValue(), 0.0);
  // A relative name is looked up in the preset folders, here giving the full path of the file that
  // the constructor put into user/Presets.
  relative->SetValue("mine.preset");
  EXPECT_EQ(presets.currentPath, folder.Join("user/Presets/mine.preset"));
  EXPECT_EQ(modified->GetValue(), 1.0);
  EXPECT_EQ(modifiedChanges.count, 1);
  EXPECT_EQ(revertEnabled->GetValue(), 1.0) << "a modified preset whose file exists can be reverted";
  EXPECT_GE(revertChanges.count, 1);
}

// "Undo" and "Redo" exist with a history; their enabled states follow it
// and an undo runs later, on the GUI thread's queue.
TEST_F(EditorSkinObjectsTest, UndoAndRedoFollowTheHistory)
{
  Build(nullptr);
  EXPECT_EQ(Object("Undo"), nullptr) << "no history";
  // The history lives in the test body and ends before the fixture does, which is why the last
  // lines of the test disconnect it.
  CSwitchedHistory history;
  connections.history = &history;
  CExposure exposure({"Undo", "Undo.enabled", "Redo"});
  Build(&exposure);
  auto* undo = As<DataModel::Objects::IConstAction>("Undo");
  auto* undoEnabled = As<DataModel::IConstCaptureParam>("Undo.enabled");
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(undoEnabled, nullptr);
  EXPECT_NE(Object("Redo"), nullptr);
  EXPECT_EQ(undoEnabled->GetValue(), 0.0);
  history.canUndo = true;
  // The enabled state is refreshed by this event; the changed flag alone would not reach it.
  history.undoChanged.Notify();
  EXPECT_EQ(undoEnabled->GetValue(), 1.0);
  undo->Execute();
  // Execute only queues the undo. Without running the queue the count would still be 0.
  host->sharedQueue->RunAll();
  EXPECT_EQ(history.undos, 1);
  // The model goes first, then the editor is connected without the history, so that nothing refers
  // to the history when it is destroyed at the end of the test.
  model.reset();
  connections.history = nullptr;
  editor->Connect(&connections);
}

// The learn parameter learns from the message the skin's timers copy over.
TEST_F(EditorSkinObjectsTest, MIDILearnParameterFillsItsSetting)
{
  CExposure exposure({"dsp.input2_midi_learn"});
  Build(&exposure);
  auto* learn = As<DataModel::ICaptureParam>("dsp.input2_midi_learn");
  ASSERT_NE(learn, nullptr);
  EXPECT_STREQ(learn->GetInfo().GetName(), "P2 MIDI Learn");
  learn->SetValue(1.0);
  MIDI::CMIDIEvent event;
  event.SetSize(3);
  // A control change as three bytes: the status byte's low four bits hold the channel counted from
  // 0, so 0xB1 means channel index 1, reported below as channel 2. Then come the controller number
  // 33 and its value 64.
  event.GetWritableData()[0] = 0xB1;
  event.GetWritableData()[1] = 33;
  event.GetWritableData()[2] = 64;
  // Storing only leaves the message with the controller. The setting still has number 0 until a
  // timer tick passes the message on to the learning parameter.
  controller.GetLastMessageItem().Store(event, true);
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(2)->GetNumber(), 0) << "not before the timer";
  host->timers.Tick();
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(2)->GetNumber(), 33);
  EXPECT_EQ(controller.GetInputCCSettings().GetAt(2)->GetChannel(), 2);
  EXPECT_EQ(learn->GetValue(), 1.0) << "keeps learning until switched off";
  learn->SetValue(0.0);
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// A presets manager whose user bank fills only when it is rescanned, as a
// folder the user just saved into does.
class CRescannedPresets : public Testing::CFakePresets
{
public:
  // Fills the user bank on the first call only, as the list is no longer empty afterwards.
  // BuildPresetsMenu has to trigger this call itself, since the test never does.
  void RescanUserPresets() override
  {
    if (userList.GetCount() == 0)
      userList.Fill(1, "Saved ");
  }
};

// The presets menu judges the banks empty only after the rescan: a preset
// saved since the last look is listed, and "(None)" is not.
TEST(EditorPresetsMenuTest, EmptyBanksAreJudgedAfterTheRescan)
{
  Testing::CTestFolder folder;
  Testing::CTestDataPaths paths(folder.GetPath());
  CRescannedPresets presets;
  Testing::CFakeConnections connections;
  connections.paths = &paths;
  connections.presets = &presets;
  CAudioPluginSkinGUI editor(std::make_unique<Testing::COffscreenSkinHost>());
  editor.Connect(&connections);
  // Builds a new menu on each call, so the answer reflects the presets connected at that moment.
  // It searches within the lines because the entry is shown with an indent and a mark for being
  // disabled.
  auto hasNone = [&editor] {
    Testing::CRecordingMenu menu;
    editor.BuildPresetsMenu(menu);
    const std::vector<std::string> lines = menu.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.find("(None)") != std::string::npos; });
  };
  EXPECT_FALSE(hasNone()) << "the rescan found a preset";
  // Declared after the editor and so destroyed before it. The final Connect(nullptr) makes the
  // editor let go of it in time.
  Testing::CFakePresets empty;
  connections.presets = &empty;
  editor.Connect(&connections);
  EXPECT_TRUE(hasNone()) << "both banks empty after the rescan";
  editor.Connect(nullptr);
}

// With the standalone program's transport controls the editor offers
// their setups: each only for a control the host has and the skin asks
// for. Tap tempo and rewind open their trigger dialogs; play and record
// pop up the learn menu without an automation entry.
TEST_F(EditorSkinObjectsTest, TransportControlSetupsComeWithTheHostsControls)
{
  // The order matters: the checks below pick the identifiers by index, 0 for tap tempo, 1 for
  // rewind, 2 for play and 3 for recording.
  const char* const ids[] = {"Show_TapTempo_ControlSetup", "Show_dsp.transport.Rewind_ControlSetup",
                             "Show_dsp.transport.playing_ControlSetup", "Show_dsp.transport.recording_ControlSetup"};
  Build(nullptr);
  for (const char* id : ids)
    EXPECT_EQ(Object(id), nullptr) << id << ": a plug-in format has no transport";

  CTransportControls transport;
  connections.transportControls = &transport;
  transport.rewind = nullptr;
  // Separates the two conditions. Rewind is asked for but the host has none, and recording is
  // there but not asked for; both must be missing.
  CExposure exposure({ids[0], ids[1], ids[2]});
  Build(&exposure);
  EXPECT_NE(Object(ids[0]), nullptr);
  EXPECT_EQ(Object(ids[1]), nullptr) << "the host has no rewind";
  EXPECT_NE(Object(ids[2]), nullptr);
  EXPECT_EQ(Object(ids[3]), nullptr) << "the skin did not ask";

  transport.rewind = &transport.rewindSetting;
  Build(nullptr);
  const struct
  {
    const char* id;
    const char* caption;
  } actions[] = {{ids[0], "Tap Tempo"}, {ids[1], "Rewind"}, {ids[2], "Play"}, {ids[3], "Recording"}};
  for (const auto& action : actions)
  {
    auto* object = As<DataModel::Objects::IConstAction>(action.id);
    ASSERT_NE(object, nullptr) << action.id;
    EXPECT_STREQ(object->GetInfo().GetName(), action.caption);
  }
  As<DataModel::Objects::IConstAction>(ids[1])->Execute();
  EXPECT_EQ(KeyWindowTitle(), "\"Rewind\" - MIDI Control Settings");

  // Chosen by title in the next menu that pops up, so it has to be set before the action runs.
  host->menuChoice = "MIDI Learn";
  As<DataModel::Objects::IConstAction>(ids[2])->Execute();
  ASSERT_NE(host->shownMenu, nullptr);
  EXPECT_EQ(host->shownMenu->Lines(),
            (std::vector<std::string>{"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "---", "Control Settings..."}));
  EXPECT_TRUE(transport.playSetting.IsMIDIEnabled()) << "learning switches the control on";
  // Learning for play must leave the other control alone.
  EXPECT_FALSE(transport.recordSetting.IsMIDIEnabled());
  host->menuChoice = "Control Settings...";
  As<DataModel::Objects::IConstAction>(ids[3])->Execute();
  // Searching backwards from position 0 can only match at the start, so this tests how the title
  // begins. The full title is in the failure message.
  EXPECT_EQ(KeyWindowTitle().rfind("\"Recording\"", 0), 0u) << KeyWindowTitle();
  model.reset();
  editor->Connect(&connections);
}

// With a MIDI controller the presets menu's "Next/Previous Navigation"
// lists the setups of the four triggers the controller follows, each
// checked while its trigger is on, each opening its trigger's dialog; they
// go with the controller.
TEST_F(EditorSkinObjectsTest, ThePresetsMenuListsTheFourTriggerSetupsWithTheController)
{
  controller.GetNextBankTrigger().SetMIDIEnabled(true);
  // No Build is needed: the presets menu and its trigger setups come from the connections alone,
  // without a skin model.
  editor->Connect(&connections);
  editor->OpenPresetsMenu();
  ASSERT_NE(host->shownMenu, nullptr);
  const std::vector<std::string> lines = host->shownMenu->Lines();
  const auto navigation = std::find(lines.begin(), lines.end(), "Next/Previous Navigation >");
  ASSERT_NE(navigation, lines.end());
  // The title and its four entries make five lines, which keeps the range copied below inside the
  // list.
  ASSERT_GE(lines.end() - navigation, 5);
  EXPECT_EQ(std::vector<std::string>(navigation + 1, navigation + 5),
            (std::vector<std::string>{"  Next Preset MIDI Settings...", "  Previous Preset MIDI Settings...",
                                      "  [x] Next Bank MIDI Settings...", "  Previous Bank MIDI Settings..."}));

  const struct
  {
    CAudioPluginSkinGUI::ETriggerSetup which;
    const char* title;
    IMIDIActionTriggerSetting& setting;
  } setups[] = {
    {CAudioPluginSkinGUI::kNextPresetSetup, "\"Next Preset\" - MIDI Control Settings", controller.GetNextPresetTrigger()},
    {CAudioPluginSkinGUI::kPreviousPresetSetup, "\"Previous Preset\" - MIDI Control Settings",
     controller.GetPrevPresetTrigger()},
    {CAudioPluginSkinGUI::kNextBankSetup, "\"Next Bank\" - MIDI Control Settings", controller.GetNextBankTrigger()},
    {CAudioPluginSkinGUI::kPreviousBankSetup, "\"Previous Bank\" - MIDI Control Settings",
     controller.GetPrevBankTrigger()},
  };
  // The dialogs are opened one after the other without closing the previous one. Each new one
  // becomes the key window, so its title is the one read.
  for (const auto& setup : setups)
  {
    DataModel::Objects::IConstAction* action = editor->GetTriggerSetupAction(setup.which);
    ASSERT_NE(action, nullptr) << setup.title;
    action->Execute();
    EXPECT_EQ(KeyWindowTitle(), setup.title);
  }
  // The previous bank's trigger switched on shows checked at the next opening.
  controller.GetPrevBankTrigger().SetMIDIEnabled(true);
  editor->OpenPresetsMenu();
  const std::vector<std::string> again = host->shownMenu->Lines();
  EXPECT_NE(std::find(again.begin(), again.end(), "  [x] Previous Bank MIDI Settings..."), again.end());

  // Connecting again without the controller takes the setup actions away, and the lookup then
  // answers null for all four.
  connections.midiController = nullptr;
  editor->Connect(&connections);
  for (const auto& setup : setups)
    EXPECT_EQ(editor->GetTriggerSetupAction(setup.which), nullptr);
  editor->OpenPresetsMenu();
  const std::vector<std::string> without = host->shownMenu->Lines();
  EXPECT_EQ(std::find(without.begin(), without.end(), "Next/Previous Navigation >"), without.end())
      << "no controller and no navigation settings: no navigation menu";
  editor->Connect(nullptr);
}
} // namespace
} // namespace Korva::Audio::Plugin
