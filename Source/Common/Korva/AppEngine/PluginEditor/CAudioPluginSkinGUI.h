#pragma once

#include "Korva/AppEngine/PluginEditor/CEditorGUIState.h"
#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/AppEngine/PluginEditor/CEditorPresets.h"
#include "Korva/AppEngine/PluginEditor/CSkinStateList.h"
#include "Korva/AppEngine/PluginEditor/IEditorPresetsHost.h"
#include "Korva/AppEngine/PluginEditor/IEditorSkinHost.h"
#include "Korva/AppEngine/PluginEditor/PresetsMenu.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Proxies/CThreadSafeEventProvider.h"
#include "Korva/DataModel/Objects/Actions/TActionWrapper.h"
#include "Korva/DataModel/Objects/Actions/TConstAsyncActionWrapper.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Processes/COpenReport.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korva::AppEngine {
class CSkinModel;
class ISkinModelExposure;
} // namespace Korva::AppEngine

namespace Korva::DataModel::Objects {
class CAction;
} // namespace Korva::DataModel::Objects

namespace Korva::GUI {
class IMenu;
} // namespace Korva::GUI

namespace Korva::Serialization {
class IHistoryManager;
} // namespace Korva::Serialization

namespace Korva::Audio::Plugin {

class CConstMIDICCMessageTimerProxy;
class CEditorActions;
class IMIDISetupHost;
class IAudioPluginDefaultSettings;
class IMIDIController;
class IMIDIActionTriggerSetting;

// The options of the plug-in that the editor follows.
struct EditorOptions
{
  // "Save", "Save As..." and "Save As User Default".
  bool canSavePresets = true;
  // The "Preset Skin" menu and the skin lines of the about text.
  bool skinChoiceEnabled = true;
  // Non-zero: the factory bank's folders go straight into the presets menu.
  int factoryPresetsLayout = 2;
};

// The skin-based editor of a plug-in: it shows the plug-in's skin in the
// view a shell gives it, chooses the skin with its fallbacks (the preset's
// skin, the global skin, the default skin), follows the user's and the
// host's zoom, keeps the current preset's name, paths and modified state,
// and keeps its own values and its skin model's state in the plug-in state
// under "GUI".
//
// Threads and locks:
// - Everything that touches the skin runs on the GUI thread, the thread of
//   the skin host's invoker; the editor is the plug-in's invoker of that
//   thread, with or without a view.
// - SerializeTo and DeSerializeFrom come on any thread (host state calls).
//   A write off the GUI thread takes the kept skin state, which the GUI
//   thread refreshes at the end of each gesture and on its poll; a read
//   off the GUI thread (with a view) is handed over in a posted record and
//   applied on the GUI thread.
// - m_lock guards the values and the kept states against those calls: the
//   GUI thread changes them under the lock and reads them without it.
// - Parameter edits of other threads cost two atomic operations
//   (CEditorPresets::OnParameterEdited).
// - Commands posted through the editor are cancelled when it goes.
class CAudioPluginSkinGUI : public virtual ICustomPluginGUI, public virtual System::IThreadInvoker,
                            private IEditorPresetsHost
{
public:
  // host: the skin's widget, owned.
  explicit CAudioPluginSkinGUI(std::unique_ptr<IEditorSkinHost> host);
  CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
  CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
  ~CAudioPluginSkinGUI() override;

  // IPluginGUI
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  void Connect(IPluginGUIConnections* connections) override;
  bool Open(void* parentView) override;
  void Show(bool visible) override;
  void SetPosition(Core::C2DPoint position) override;
  void Close() override;
  bool SetHostZoom(double zoom) override;
  void SetSize(Core::C2DSize size) override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetReadyEvent() override { return m_readyEvent; }
  void* GetNativeView() override;
  Core::IEventProvider& GetStateChangedEvent() override { return m_stateChanged; }
  Core::IEventProvider& GetSkinModelEvent() override { return m_skinModelEvent; }
  // The skin data of the skin's widget.
  AppEngine::ISkinUI* GetSkinUI() override { return m_host->GetSkinUI(); }
  // On the GUI thread at once, from any other thread posted there: the
  // live model is never touched off the GUI thread.
  void PauseSkinModel() override;
  void ResumeSkinModel() override;
  void AddSkinObject(const char* name, Runtime::IDynamicObject* object, bool owned) override;
  const char* GetSkinText() override { return ""; }
  Core::IEventProvider& GetUndoableChangeEvent() override { return m_stateChanged; }
  Core::IEventProvider& GetBeginCaptureEvent() override;
  Core::IEventProvider& GetEndCaptureEvent() override;
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }

  // ICustomPluginGUI
  void RegisterCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) override;
  void SetDefine(const char* name, const char* value) override;

  // IThreadInvoker: the GUI thread.
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
  bool IsCurrentThread() override;

  // An element of the editor's skins drawn by a component of the
  // application; the factory is deleted with the editor when owned.
  void RegisterCustomWidgetFactory(const char* name, const AppEngine::ICustomWidgetFactory* factory, bool owned);
  // The factory registered last under name, or null.
  const AppEngine::ICustomWidgetFactory* FindCustomWidgetFactory(const char* name) const;
  // The skin's gestures: one undo step of what a user does in the skin.
  Core::ICapture& GetSkinCapture() { return m_host->GetCapture(); }
  // Run (GUI thread) when a plug-in the skin hosts changed a parameter of
  // its own, as a plug-in's parameter edit is: inside a gesture of the
  // skin's capture it makes that gesture an undo step and marks the preset
  // modified; the editor's change listeners hear of it.
  Core::ICommand& GetHostedChangeCommand() { return m_onHostedChange; }

  void SetOptions(const EditorOptions& options) { m_options = options; }
  // How pages, files and folders are opened (by default the desktop's: the
  // standalone's opener, the desktop portal inside a host): the path as one
  // argument, never through a shell.
  using COpener = System::COpenReport (*)(const char* path, const char* application);
  void SetOpener(COpener opener) { m_opener = opener; }
  // Set by editors of hosted plug-ins: the host's zoom always applies.
  void SetAlwaysApplyHostZoom(bool always);
  // Set by editors shown inside another skin; kept for the exposure of the
  // plug-in's objects, which comes with the editor's skin objects.
  void SetEmbedded(bool embedded) { m_embedded = embedded; }
  bool IsEmbedded() const { return m_embedded; }

  // The skin's values (the skin objects "gui.zoom", "gui.follow_host_zoom",
  // "gui.actual_zoom", "gui.skin_file").
  double GetZoomPercent() const { return m_values.skinZoom * 100.0; }
  // A zoom whose editor would not fit the room (see SetRoom) becomes the
  // largest of the zoom menu's steps (tens of percent) that fits.
  void SetZoomPercent(double percent);
  // The room the editor's window has on its screen (the standalone's):
  // zooms that would take the editor past it are not taken. 0 x 0: none.
  void SetRoom(Core::C2DSize room) { m_room = room; }
  bool GetFollowHostZoom() const { return m_values.followHostZoom; }
  void SetFollowHostZoom(bool follow);
  double GetActualZoomPercent() const { return m_values.GetActualZoom() * 100.0; }
  const char* GetSkinFile() const { return m_values.skinFile.GetString(); }
  bool IsUsingGlobalSkin() const { return m_values.useGlobalSkin; }
  // The preset's own skin (normalised): marks the preset modified.
  void SetSkinFile(const char* path);
  Core::IEventProvider& GetZoomChangedEvent() { return m_zoomChanged; }
  Core::IEventProvider& GetModifiedChangedEvent() { return m_modifiedChanged; }
  // Loads the skin again (also when the same file is loaded at that scale).
  void ReloadSkin();

  CEditorPresets& GetPresets() { return m_presets; }
  bool IsSkinReady() const { return m_skinReady; }
  bool IsModified() const { return m_presets.IsModified(); }
  // The defines the last skin load gave the preprocessor.
  const IEditorSkinHost::CDefines& GetLastDefines() const { return m_lastDefines; }

  // The pop-up menus of the skin's menu buttons, and what they hold.
  void OpenMenu();
  void OpenPresetsMenu();
  void BuildMainMenu(GUI::IMenu& menu);
  void BuildPresetsMenu(GUI::IMenu& menu);

  // Menu and skin commands.
  void SetProgramChangeChannel(int channel);
  void ChooseAndLoadSkin();
  void DisplayAbout();
  void OpenSkinsWebsite();
  void OpenWebsite();
  void OpenManual();
  void OpenLegalInformation();
  void UseGlobalSkin();
  void SaveAsGlobalSkin();
  void LoadListedSkin(const char* path);
  // The settings dialog on the global settings, and the "Current Preset
  // Settings" window (tab -1 keeps the last tab, 1 opens "Control Input",
  // 2 "Control Output"); each keeps what was confirmed with "Ok" and
  // remembers its tab.
  void OpenGlobalSettings();
  void ShowPresetSettings(int tab);
  // The global control settings into the preset's, and the preset's into
  // the global ones (saved).
  void UseGlobalControlSettings();
  void SaveAsGlobalControlSettings();

  // The named actions of the menus and skins.
  CEditorActions& GetActions() { return *m_actions; }
  // What the editor adds to a skin's model at each load, after the skin was
  // parsed and before it is built: its actions (and their ".enabled"
  // states), the current preset's objects, the MIDI learn and control setup
  // objects of each parameter, and the zoom and skin file. Only what the
  // exposure asks for is made (null: everything). The objects of the
  // previous load go: the previous skin must be unloaded first.
  void BuildEditorObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure);
  int GetSetupCommandCount() const { return static_cast<int>(m_setupCommands.size()); }
  // The actions that open the trigger setup dialogs of the MIDI
  // controller's navigation ("Next Preset MIDI Settings...", and so on), in
  // this order; made by Connect while the plug-in has a MIDI controller,
  // else null. The presets menu lists them.
  enum ETriggerSetup
  {
    kNextPresetSetup,
    kPreviousPresetSetup,
    kNextBankSetup,
    kPreviousBankSetup,
    kTriggerSetupCount
  };
  DataModel::Objects::IConstAction* GetTriggerSetupAction(ETriggerSetup which) const;
  // "Undo" and "Redo" while the plug-in has a history, else null.
  DataModel::Objects::IConstAction* GetUndoAction() const { return m_undoAction.get(); }
  DataModel::Objects::IConstAction* GetRedoAction() const { return m_redoAction.get(); }

  // The editor's asynchronous actions, for skins and menus.
  DataModel::Objects::IConstAction& GetAboutAction() { return m_aboutAction; }
  DataModel::Objects::IConstAction& GetNextPresetAction() { return m_nextPresetAction; }
  DataModel::Objects::IConstAction& GetPreviousPresetAction() { return m_previousPresetAction; }
  DataModel::Objects::IConstAction& GetLoadPresetAction() { return m_loadPresetAction; }
  DataModel::Objects::IConstAction& GetRevertAction() { return m_revertAction; }

private:
  class CTempState;

  // IEditorPresetsHost
  void BeginPresetGesture() override;
  void EndPresetGesture() override;
  void OnPresetStateChanged() override;
  void RequestHistoryStep() override;
  void AddHistoryStep();
  void ShowError(const char* text, const char* title) override;
  bool ChoosePresetFile(bool forSaving, const char* title, const char* proposed, Core::CCharString& chosen) override;

  // The skin, with its fallbacks; true when one loaded.
  bool LoadSkin(bool statesGiven);
  bool ChooseSkinFile();
  bool LoadSkinFile(void* parent, bool statesGiven);
  IEditorSkinHost::CDefines MakeDefines() const;
  // Fires the size-changed event when the view's size is not the last one
  // told.
  void ReportSizeIfChanged();
  void RequestReload();
  void ReloadSkinIfPending();
  // GUI thread: the live skin's state becomes the one kept state.
  void SaveLiveSkinState(const Containers::IConstNamedAttributes* context) const;
  void ApplySkinStates();
  GUIStateChanges ApplyValues(const GUIStateRecord& record);
  void ApplyGUIState(const Serialization::IReadDataStream& stream);
  void ApplyTempState(CTempState* state);
  void TakeSkinSnapshot();
  void PauseSkinModelNow();
  void ResumeSkinModelNow();

  void OnViewShown();
  void OnCaptureBegin();
  void OnCaptureEnd();
  void OnParameterEdited();
  void PollModifications();
  void OnPresetsChanged();
  void RefreshPresetsIfChanged();
  void RefreshPresetState();
  void OnPresetModifiedChanged();

  // The editor's skin objects, by kind.
  void AddPresetObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure);
  void AddMIDIObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure,
                      IMIDIController& controller, std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>>& named);
  void AddZoomObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure);
  void ImportPluginModels(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure);
  IConstMIDICCMessage& GetLearnSource(IMIDIController& controller);
  void OpenInputControlSettings() { ShowPresetSettings(1); }
  void OpenOutputControlSettings() { ShowPresetSettings(2); }
  void OnPluginStateChanged() { m_stateChanged.Notify(); }
  void OnHostedChange();
  void ClearSetupCommands();
  // "Undo" and "Redo" of the connected plug-in's history, when it has one.
  void MakeHistoryActions();
  // The trigger setup actions over the controller (none without one).
  void MakeTriggerSetups(IMIDIController* controller);
  void AddNavigationMenu(GUI::IMenu& menu);

  SkinPathFolders Folders() const;
  // The connection record as the GUI thread, its only writer, reads it.
  IPluginGUIConnections* ConnectionsOnGUIThread() const;
  IAudioPluginDefaultSettings* Globals() const;
  Serialization::IHistoryManager* History() const;
  bool IsRestoring() const;
  EditorMenuFactory MakeMenuFactory();
  void AddSkinsMenu(GUI::IMenu& menu);
  void AddPresetCommands(GUI::IMenu& menu);
  // GUI thread: whether the editor runs in the standalone program.
  bool IsStandaloneShell();
  // GUI thread: opens the item through the opener (application as there);
  // when nothing opened, the host's log says why.
  void OpenOrReport(const char* path, const char* application);
  void SetValue(void (*change)(CEditorGUIState& values, const void* argument), const void* argument);
  // The zoom (a factor) or, when its editor would not fit the room, the
  // largest step below it that does.
  double FittingZoom(double zoom) const;
  void SetModified(bool modified);

  std::unique_ptr<IEditorSkinHost> m_host;
  // The custom widget factories by element name, in registration order.
  std::vector<std::pair<std::string, const AppEngine::ICustomWidgetFactory*>> m_widgetFactories;
  // Posts of the editor go through it; destroying it cancels what is still
  // queued without running it.
  std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;
  mutable System::CCriticalSection m_lock;
  // Written on the GUI thread under m_lock, read there without it.
  CEditorGUIState m_values;
  // Written by const SerializeTo too (the current state is made on demand).
  mutable CSkinStateList m_skinStates KORVA_GUARDED_BY(m_lock);
  std::string m_dataFolder;
  CGUIConnections m_connectionsCopy KORVA_GUARDED_BY(m_lock);
  // The copy while connected, else null.
  IPluginGUIConnections* m_connections KORVA_GUARDED_BY(m_lock) = nullptr;
  EditorOptions m_options;
  // The settings dialogs' view states, one per mode.
  Serialization::CMemDataObject m_globalSettingsView;
  Serialization::CMemDataObject m_presetSettingsView;
  COpener m_opener;
  bool m_embedded = false;
  bool m_hostZoomReported = false;
  bool m_skinReady = true;
  bool m_showRequested = false;
  bool m_reloadPending = false;
  bool m_forceReload = false;
  void* m_parentView = nullptr;
  std::vector<std::pair<std::string, std::string>> m_defines;
  IEditorSkinHost::CDefines m_lastDefines;

  CEditorPresets m_presets{*this};
  // What the menus' entries call: it lives as long as the editor, so an
  // entry of a menu still shown finds it.
  EditorMenuFactory m_menuFactory = MakeMenuFactory();
  Core::CEventProvider m_readyEvent;
  Core::CEventProvider m_stateChanged;
  Core::CEventProvider m_skinModelEvent;
  Core::CEventProvider m_sizeChanged;
  // The view's size the size-changed event last told (0 x 0 without a view).
  Core::C2DSize m_reportedSize{0, 0};
  // The size of the last skin loaded and the scale it was loaded at, for
  // the size a zoom would give.
  Core::C2DSize m_loadedSize{0, 0};
  double m_loadedScale = 0.0;
  Core::C2DSize m_room{0, 0};
  DataModel::CThreadSafeEventProvider m_zoomChanged{this};
  DataModel::CThreadSafeEventProvider m_followHostZoomChanged{this};
  Core::CEventProvider m_hostZoomChanged;
  DataModel::CThreadSafeEventProvider m_modifiedChanged{this};

  Core::TCommand<CAudioPluginSkinGUI> m_onViewShown{this, &CAudioPluginSkinGUI::OnViewShown};
  Core::TCommand<CAudioPluginSkinGUI> m_onCaptureBegin{this, &CAudioPluginSkinGUI::OnCaptureBegin};
  Core::TCommand<CAudioPluginSkinGUI> m_onCaptureEnd{this, &CAudioPluginSkinGUI::OnCaptureEnd};
  Core::TCommand<CAudioPluginSkinGUI> m_onParameterEdited{this, &CAudioPluginSkinGUI::OnParameterEdited};
  Core::TCommand<CAudioPluginSkinGUI> m_onHostedChange{this, &CAudioPluginSkinGUI::OnHostedChange};
  Core::TCommand<CAudioPluginSkinGUI> m_poll{this, &CAudioPluginSkinGUI::PollModifications};
  Core::TCommand<CAudioPluginSkinGUI> m_onPresetsChanged{this, &CAudioPluginSkinGUI::OnPresetsChanged};
  Core::TCommand<CAudioPluginSkinGUI> m_refreshPresets{this, &CAudioPluginSkinGUI::RefreshPresetsIfChanged};
  Core::TCommand<CAudioPluginSkinGUI> m_pauseNow{this, &CAudioPluginSkinGUI::PauseSkinModelNow};
  Core::TCommand<CAudioPluginSkinGUI> m_resumeNow{this, &CAudioPluginSkinGUI::ResumeSkinModelNow};
  Core::TCommand<CAudioPluginSkinGUI> m_historyStep{this, &CAudioPluginSkinGUI::AddHistoryStep};
  Core::TCommand<CAudioPluginSkinGUI> m_reload{this, &CAudioPluginSkinGUI::ReloadSkinIfPending};
  Core::TCommand<CAudioPluginSkinGUI> m_onPresetModified{this, &CAudioPluginSkinGUI::OnPresetModifiedChanged};
  bool m_timersRegistered = false;
  Core::ICommand* m_idleCommand = nullptr;
  std::atomic<bool> m_presetsChanged{false};
  // Set when the plug-in changed (any thread) since the skin's gesture
  // began; the gesture's end takes it on the GUI thread.
  std::atomic<bool> m_gestureEdited{false};

  DataModel::Objects::TConstAsyncActionWrapper<CEditorPresets> m_loadPresetAction;
  DataModel::Objects::TConstAsyncActionWrapper<CEditorPresets> m_nextPresetAction;
  DataModel::Objects::TConstAsyncActionWrapper<CEditorPresets> m_previousPresetAction;
  DataModel::Objects::TConstAsyncActionWrapper<CEditorPresets> m_revertAction;
  DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI> m_aboutAction;

  // The skin objects' commands and their learn source: kept until the next
  // load or connection (the skin is unloaded first).
  Core::TCommand<CAudioPluginSkinGUI> m_openInputSettings{this, &CAudioPluginSkinGUI::OpenInputControlSettings};
  Core::TCommand<CAudioPluginSkinGUI> m_openOutputSettings{this, &CAudioPluginSkinGUI::OpenOutputControlSettings};
  Core::TCommand<CAudioPluginSkinGUI> m_onPluginStateChanged{this, &CAudioPluginSkinGUI::OnPluginStateChanged};
  std::vector<std::unique_ptr<DataModel::Objects::CAction>> m_setupCommands;
  std::unique_ptr<CConstMIDICCMessageTimerProxy> m_learnSource;
  // Where the setup commands open their menus and dialogs: over the skin.
  std::unique_ptr<IMIDISetupHost> m_setupHost;
  // Each owns its dialog command over the trigger setting (of the
  // controller connected, which outlives them: Connect deletes them first).
  struct STriggerSetup
  {
    std::unique_ptr<DataModel::Objects::CAction> action;
    IMIDIActionTriggerSetting* setting = nullptr;
  };
  std::array<STriggerSetup, kTriggerSetupCount> m_triggerSetups;
  using CHistoryAction = DataModel::Objects::TConstAsyncActionWrapper<Serialization::IHistoryManager>;
  std::unique_ptr<CHistoryAction> m_undoAction;
  std::unique_ptr<CHistoryAction> m_redoAction;
  IMIDIController* m_learnController = nullptr;
  // Last: gone before anything its actions call.
  std::unique_ptr<CEditorActions> m_actions;
};

} // namespace Korva::Audio::Plugin
