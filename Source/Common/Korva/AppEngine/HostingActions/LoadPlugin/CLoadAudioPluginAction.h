#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/CustomActions/IFileDropHandler.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMacroMapping.h"
#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Events/TCommand.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korva::DataModel::Objects {
class IConstAction;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::MIDI {
class CMIDIRoutingTable;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::Plugin {
class IAudioPlugin;
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::PluginHost {
class IAudioPluginPropertyValue;
} // namespace Korva::Audio::PluginHost

namespace Korva::Audio::DSP {
class CProcessorIOMap;
} // namespace Korva::Audio::DSP

namespace Korva::GUI {
class IWidget;
} // namespace Korva::GUI

namespace Korva::DataModel::Controls {
class CStringControl;
} // namespace Korva::DataModel::Controls

namespace Korva::DataModel {
class CCustomPropertyValueTarget;
} // namespace Korva::DataModel

namespace Korva::DataModel::Objects {
class CCustomPropertyDelayLoadHandler;
} // namespace Korva::DataModel::Objects

namespace Korva::DataModel::GUIWidgets {
class CGUISysStringFineEditDialog;
} // namespace Korva::DataModel::GUIWidgets

namespace Korva::AppEngine {
class CObjectDataProvider;
} // namespace Korva::AppEngine

namespace Korva::AppEngine::GUIActions {
class CObjectDataReceiver;
class CLaunchColorDialogAction;
class CLaunchObjectDialogAction;
class CLoadObjectAction;
class IDialogFactory;
} // namespace Korva::AppEngine::GUIActions

namespace Korva::System {
class CCancellableThreadInvoker;
class IClipboard;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine::HostingActions {

class CAudioPluginIOWindow;
class CCapturePluginAsImpulseAction;
class CCellFilesMenu;
class CCellMenuModel;
class CScanPluginsAction;
class IOwnedPluginEditor;
class IPluginEditorWindow;
class IPluginEditorWindowFactory;

// The action a skin attaches to one cell of the grid: it keeps the skin's
// objects of the cell (name, error and loaded flags, bypass, macro mapping)
// in step with the hosted plug-in the cell's property holds, and offers what
// a user does with a cell (remove, cut, copy, paste with or without its
// mapping, bypass, learn mode and the mapping entries of its menu).
//
// Threads: everything runs on the skin model's thread except the hosted
// processor's bypass notification, which may come on any thread; it only
// sets an atomic flag and posts one member command through a cancellable
// invoker that Disconnect destroys, so a post never runs on a disconnected or
// destroyed action.
//
// A file dropped on the cell's property in the skin comes here too
// (IFileDropHandler, registered while connected): it is loaded as "Load
// VST..." loads the file chosen, with the same reset of the cell.
class CLoadAudioPluginAction : public CBaseCustomAction, public virtual IFileDropHandler
{
public:
  struct SConfig
  {
    std::string pluginPropertyId;
    std::string sampleRateParamId = "dsp.sample_rate";
    std::string maxBlockSizeParamId = "dsp.max_block_size";
    int pluginIndex = -1;
    std::string nameStringId;
    std::string customNameStringId;
    std::string errorParamId;
    std::string bypassParamId;
    std::string loadedParamId;
    std::string colorId;
    std::string messageStringId;
    std::string mappingPropertyId;
    std::string noPluginText = "No Plug-in";
    std::string showEditorParamId;
    std::string editorLeftParamId;
    std::string editorTopParamId;
    std::string alwaysOnTopParamId;
    // The skin of the generic editor of plug-ins without an editor of their
    // own; empty: such plug-ins show no editor.
    std::string genericEditorSkinPath;
    std::string displayPrefix;
    std::string vstPathStringId;
    // The "load_save_" attributes without their prefix; empty: no cell files.
    std::vector<std::pair<std::string, std::string>> cellFileAttributes;
    std::string midiRoutingPropertyId;
    std::vector<std::string> midiInputPorts;
    std::vector<std::string> midiOutputPorts;
    bool trackUndoOffered = true;
    std::string trackUndoParamId;
    bool copyPasteEnabled = true;
    std::vector<std::string> macroIds;
    std::vector<std::string> macroNameIds;
    std::vector<std::string> macroEnabledIds;
    // Appended to the menu; an empty id is a separator. The parallel
    // parameters (read-only) check their entry above their minimum.
    std::vector<std::string> extraMenuActionIds;
    std::vector<std::string> extraMenuCheckIds;
    // An object whose data travels with a copied cell ("AudioPluginExtraData").
    std::string copyPasteExtraObjectId;
    // The scan records' folder; non-empty offers "Scan Plug-Ins...".
    std::string scannerOutputPath;
  };

  // skinCapture groups several changes into one undo step of the skin (the
  // skin UI's capture); null groups nothing.
  // windows makes the editor windows (null: no editor window).
  // changeCommand is the plug-in editor's, run when a hosted parameter
  // changed (null: none).
  CLoadAudioPluginAction(SConfig config, Core::ICapture* skinCapture,
                         IPluginEditorWindowFactory* windows = nullptr, Core::ICommand* changeCommand = nullptr);
  CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
  CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;
  ~CLoadAudioPluginAction() override;

  // True when the cell property, the sample-rate parameter and "alive" are
  // bound.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  // Shows the cell's menu at the mouse over the skin widget and runs the
  // chosen entry, the whole choice one undo step of the skin. Nothing
  // without the cell, the sample rate or the skin widget.
  void Execute() override;

  // The cell's operations, as the menu runs them.
  void RemovePlugin();
  void CopyPlugin();
  void CutPlugin();
  // False when the clipboard holds no readable plug-in value of a
  // registered format within the size limit; the cell is then unchanged.
  bool PastePlugin();
  // Paste, then the copied cell's mappings on the first free macros. False
  // when nothing was pasted or some mapping found no free macro.
  bool PastePluginWithMap();
  void ToggleBypass();
  void SetLearnMode(bool on);
  // Shows or hides the hosted plug-in's editor window; with updateParameter
  // the show-editor parameter follows.
  void ShowEditor(bool show, bool updateParameter);
  void CenterEditor();
  // ShowEditor, then, for a plug-in value that neither loaded nor is still
  // loading, the load error as an alert of the hosting core's dialogs.
  void ShowEditorOrLoadError(bool show, bool updateParameter);
  // The menu's entry of one hosted parameter: toggles its mapping, and says
  // so in an alert when no macro is free.
  void ToggleMappingFromMenu(int paramIndex);

  // "Load VST...", "Load VST3...", "Load AU...": a file dialog titled
  // "Open <kind> (64-bit)" in folder, then LoadPluginPath.
  void LoadPluginFile(const char* folder, const char* pattern, const char* kind);
  // The cell property's loader for the file's extension ("vst3_file_loader",
  // else "ANY_file_loader") loads it into a new cell value. False when no
  // loader or no value came of it.
  bool LoadPluginPath(const char* path);
  // A file dropped on the cell: LoadPluginPath.
  bool LoadDroppedFile(const char* path) override;
  // A new value for the cell: its mappings, bypass, custom name and colour
  // are reset, and its editor shown (or its load error).
  void InstallCellValue(const DataModel::Objects::IDynamicPropertyValue& value);
  // "Relocate..." of a plug-in whose file is missing: a file dialog titled
  // "Locate <name> (64-bit)" until a file the plug-in opens from is chosen
  // (each failure said in an alert) or the user cancels. The value keeps
  // its state; the cell keeps its mappings, bypass, name and colour. True
  // when relocated.
  bool RelocatePlugin();
  bool CanRelocate() const;
  // The hosted plug-in's own preset files: "Load Preset..." (a file-open
  // dialog "Open Preset File" proposing the last preset file, else the
  // loader's folder) and "Save Preset As..." ("Save Preset File", the
  // saver's first pattern as default extension). A file loaded or saved
  // becomes the last preset file, forgotten when the plug-in changes. True
  // when a file was loaded or saved.
  bool LoadHostedPreset();
  bool SaveHostedPresetAs();
  const std::string& GetLastPresetFile() const { return m_lastPresetFile; }
  // "Rename...": a small edit field over the custom name, 120 wide, at the
  // place the menu opened, on top; every key goes into the name, the whole
  // edit one capture. It stays until the next rename or Disconnect. Nothing
  // without the custom name or the skin widget.
  void Rename();
  bool CanRename() const { return m_customName != nullptr && m_name != nullptr; }
  DataModel::GUIWidgets::CGUISysStringFineEditDialog* GetRenameWindow() const { return m_renameWindow.get(); }
  // Watches the delayed load of a value about to be installed (a plug-in
  // instantiated in the background): when it ends, the loaded value goes
  // into the cell and, unless the editor is shown, the editor opens or the
  // load error is said. True when a load is being watched.
  bool WatchDelayedLoad(const DataModel::Objects::IDynamicPropertyValue& value);
  // "Select Color...": the colour dialog over the three colour parameters.
  void SelectColor();
  bool CanLoadFiles() const { return m_cell != nullptr; }
  // The first of the VST folders string's folders, else the system's.
  std::string GetVSTFolder() const;
  // Where a "Load ..." dialog of a format ("VST", "VST3", "Audio Unit")
  // opens: "~/.vst", "~/.vst3" or "~/.au" when it exists, else the folder
  // of that name under /usr/lib.
  static std::string GetDefaultPluginFolder(const char* kind);
  bool HasColor() const { return m_colors[0] != nullptr && m_colors[1] != nullptr && m_colors[2] != nullptr; }
  // Cell files, with the "load_save_" attributes: "Save As..." asks for a
  // file and saves the cell there; LoadCellFile reads one into the cell
  // (the object file reader takes only data of the cell's own kind) and
  // resets its mappings and bypass.
  bool HasCellFiles() const { return m_saveCellAction != nullptr; }
  void SaveCellAs();
  // False, with an alert and the cell as it was, when the file is larger
  // than kMaxCellFileBytes, cannot be read, or (for a file of the cell
  // itself) makes of the cell anything but a plug-in value of a registered
  // format or the empty cell. A scan record (".plgnfo", listed with the
  // cell files) puts the plug-in it names into the cell, as "Load VST..."
  // does.
  bool LoadCellFile(const char* path);
  static bool IsScanRecordPath(const std::string& path);
  static constexpr uintmax_t kMaxCellFileBytes = 64 * 1024 * 1024;
  // Equal values, or plug-in values sharing their running plug-in.
  static bool IsSameCellValue(const DataModel::Objects::IDynamicPropertyValue& a,
                              const DataModel::Objects::IDynamicPropertyValue& b);
  // A plug-in value of a registered format, or the empty value.
  static bool IsAcceptedCellValue(const DataModel::Objects::IDynamicPropertyValue& value);
  // The "Select" sub-menu of the cell files (scan records among them), the
  // file last loaded checked; null without cell files.
  const CCellFilesMenu* GetCellFilesMenu() const { return m_cellFiles.get(); }
  const std::string& GetSelectedCellFile() const { return m_selectedCellFile; }
  // The dialogs of file and colour choices (the toolkit's by default).
  void SetDialogs(GUIActions::IDialogFactory& dialogs);
  // "Track Undo": gestures on the hosted plug-in become undo steps.
  void SetUndoTracking(bool on);
  bool IsUndoTrackingOn() const { return m_undoTrackingOn; }
  bool IsEditorShown() const;
  // No editor window is shown when the plug-in has no editor of its own
  // (the skin-based generic editor is not offered here).
  IPluginEditorWindow* GetEditorWindow() const { return m_window.get(); }
  IPluginEditorWindowFactory* GetEditorFactory() const { return m_windows; }
  // The value of a left or top parameter that means "centre the window".
  static constexpr double kNoPosition = 9999999;
  bool IsLearnMode() const { return m_learnMode; }
  // Every parameter of the hosted plug-in to a free macro, in order, until
  // the macros run out (false then).
  bool MapAllParameters();
  // Options changed on a clone of the cell's value, set into the cell (a
  // clone shares the running plug-in unless the change reloads it).
  void SetRealtimeOversampling(double ratio, int quality);
  void SetOfflineOversampling(double ratio, int quality);
  void ToggleSuspendOnSilence();
  double GetSampleRate() const;

  // The MIDI routes into and out of this cell (slot), on a copy of the
  // routing table stored only when it changed. Port -1 is every port,
  // channel 0 all channels. Nothing without the routing property or with
  // the cell's index at -1.
  void RemoveMIDIInputs(int port);
  void AddMIDIInput(int port, int channel);
  // A routed channel is removed, another added (replacing the port's
  // all-channels route).
  void ToggleMIDIInputChannel(int port, int channel);
  void RemoveMIDIOutputs(int port);
  void AddMIDIOutput(int port);
  void ToggleMIDIOutput(int port);
  // The extra entries bound at Connect: a null action is a separator.
  struct SExtraEntry
  {
    DataModel::Objects::IConstAction* action = nullptr;
    const DataModel::IConstCaptureParam* check = nullptr;
  };
  const std::vector<SExtraEntry>& GetExtraEntries() const { return m_extraEntries; }
  bool HasMIDIRouting() const { return m_midiRouting != nullptr && GetPluginIndex() != -1; }
  // Whether a route into the cell comes from port (-1: any) on channel (-1:
  // any, 0: the all-channels route).
  bool IsMIDIInputRouted(int port, int channel) const;
  bool IsMIDIOutputRouted(int port) const;

  // What the menu is built from.
  CCellMacroMapping& GetMapping() { return m_mapping; }
  const SConfig& GetConfig() const { return m_config; }
  int GetPluginIndex() const { return m_mapping.bindings.pluginIndex; }
  bool IsPluginValue() const { return GetCellValue() != nullptr; }
  bool IsPluginLoaded() const { return m_mapping.GetLoadedPlugin() != nullptr; }
  bool CanPaste() const;
  bool CanPasteWithMap() const;
  const Audio::PluginHost::IAudioPluginPropertyValue* GetCellValue() const;

  // The member actions: "Scan Plug-Ins..." (with scannerOutputPath) and
  // "Capture As Impulse" (the path written, or empty). CanScan: the scan
  // is configured and can start in this process (not inside a host).
  bool HasScan() const { return m_scanAction != nullptr; }
  bool CanScan() const;
  void ScanPlugins();
  std::string CaptureAsImpulse();
  CCapturePluginAsImpulseAction& GetCaptureAction() { return *m_captureAction; }
  CScanPluginsAction* GetScanAction() { return m_scanAction.get(); }

  // "Audio I/O...": the I/O window over a copy of the value's channel map,
  // with the cell's channels (the larger of its connected inputs and
  // outputs; the plug-in's current ones when the model has no counts). An
  // edited map confirmed with "Ok" goes into a fresh copy of the value,
  // which reads its plug-in anew.
  void EditAudioIO();
  // Sets a fresh copy of the cell's value with map into the cell; false
  // when the value could not be copied (the cell is then unchanged).
  bool ApplyIOMap(const Audio::DSP::CProcessorIOMap& map);
  int GetCellChannelCount() const;
  std::string GetAudioIOTitle() const;
  // Runs the window modally and answers whether it was confirmed; tests
  // drive it without a screen. By default: RunModal over the skin's window.
  using IOWindowRunner = std::function<bool(CAudioPluginIOWindow&)>;
  void SetIOWindowRunner(IOWindowRunner runner) { m_runIOWindow = std::move(runner); }

  // The clipboard the cell travels through (the system's by default).
  void SetClipboard(System::IClipboard* clipboard) { m_clipboard = clipboard; }
  // The largest plug-in entry a paste reads.
  static constexpr int kMaxPastedBytes = 64 * 1024 * 1024;

private:
  void OnPluginPropertyChanged();
  void OnMappingChanged();
  void OnAliveChanged();
  void OnBypassParamChanged();
  void UpdatePluginName();
  void ReleasePlugin();
  void LinkBypass();
  // On the thread of the processor's notification.
  void OnProcessorBypassChanged();
  void UpdateBypassParam();
  bool IsAlive() const;
  void SetCaptured(DataModel::ICaptureParam* param, double value);
  void ResetCellDecorations();
  void DeleteRenameWindow();
  void ConnectExtraObject(IAppModelConnect& model);
  void ConnectFileDrops(IAppModelConnect& model);
  void ConnectDelayedLoads();
  void DisconnectDelayedLoads();
  void OnDelayedLoadEnded();
  // The extra object's data put on, and taken from, the clipboard.
  void CopyExtraObject();
  void PasteExtraObject();
  // Whether the cell files are read into the cell property itself.
  bool IsCellFileOfCell() const;
  bool LoadScanRecord(const char* path);
  void SetCustomName(const char* text);
  Audio::DSP::AudioInitSettings MakeAudioInitConfig() const;
  static void Alert(const char* title, const std::string& text);
  void EditRouting(const std::function<bool(Audio::MIDI::CMIDIRoutingTable&)>& edit);
  void ChangeOnClone(const std::function<void(Audio::PluginHost::IAudioPluginPropertyValue&)>& change);
  void OpenEditorWindow();
  // An editor shown when its skin goes comes back with the next skin: its
  // place is parked, and the same cell's action of the next skin takes it.
  // Only for a skin that keeps no show-editor parameter of its own.
  void ParkShownEditor();
  bool TakeParkedEditor(const void* plugin);
  // The plug-in's own editor, else the generic one when a skin is given.
  Audio::Plugin::IPluginEditor* GetEditorContent(Audio::Plugin::IAudioPlugin& plugin);
  void ApplyEditorPosition();
  void CloseEditorWindow();
  void DeleteEditorWindow();
  void ListenToMoves(bool listen);
  void RaiseEditorWindow();
  void OnShowEditorChanged();
  void OnEditorPositionChanged() { ApplyEditorPosition(); }
  void OnWindowClosed();
  void OnWindowMoved();
  // The skin widget's view: moved into another window, made, destroyed.
  void WatchSkinWidget(bool watch);
  void OnSkinWidgetWindowChanged();
  void OnSkinWidgetViewCreated();
  void OnSkinWidgetViewDestroyed();
  // Undo tracking; the three gesture handlers run on any thread.
  void HookUndoTracking();
  void UnhookUndoTracking();
  void OnGestureBegin();
  void OnHostedValueChanged();
  void OnGestureEnd();
  void OnUndoTimer();
  void GestureEndStep();
  // The held plug-in's failure in a block (CProcessingFailureMark), looked
  // at every 250 ms while a plug-in is held: the cell is marked as a load
  // failure is, and the editor's messages say it once per failure.
  void WatchFailure(bool watch);
  void OnFailureTimer();
  void RunChangeCommand();
  void OnTrackUndoParamChanged();
  void OnMouseMoved(const Core::C2DPoint& point) { m_lastMouse = point; }
  void SetShowEditorParam(bool shown);
  std::string EditorTitlePrefix() const;
  Audio::Plugin::IAudioPlugin* GetHeldPlugin() const { return m_plugin != nullptr ? m_plugin->Get() : nullptr; }

  const SConfig m_config;
  Core::ICapture* const m_skinCapture; // not owned
  System::IClipboard* m_clipboard;     // not owned

  DataModel::ICaptureCustomProperty* m_cell = nullptr;
  // Where the action takes the files dropped on the cell's object, while
  // connected; not owned.
  IFileDropHandlers* m_dropHandlers = nullptr;
  const Runtime::IDynamicObject* m_cellObject = nullptr;
  const DataModel::IConstCaptureParam* m_sampleRate = nullptr;
  const DataModel::IConstCaptureParam* m_maxBlockSize = nullptr;
  const DataModel::IConstCaptureParam* m_alive = nullptr;
  DataModel::ICaptureString* m_name = nullptr;
  DataModel::ICaptureString* m_customName = nullptr;
  DataModel::ICaptureParam* m_error = nullptr;
  DataModel::ICaptureParam* m_loaded = nullptr;
  DataModel::ICaptureParam* m_bypass = nullptr;
  DataModel::ICaptureParam* m_colors[3] = {nullptr, nullptr, nullptr};
  DataModel::ICaptureCustomProperty* m_midiRouting = nullptr;
  const DataModel::IConstCaptureString* m_vstPaths = nullptr;
  GUIActions::IDialogFactory* m_dialogs = nullptr; // not owned; null: the toolkit's
  std::unique_ptr<GUIActions::CLaunchColorDialogAction> m_colorAction;
  std::unique_ptr<GUIActions::CLaunchObjectDialogAction> m_saveCellAction;
  std::unique_ptr<GUIActions::CLoadObjectAction> m_loadCellAction;
  std::vector<SExtraEntry> m_extraEntries;
  const DataModel::IConstCaptureParam* m_connectedInputs = nullptr;
  const DataModel::IConstCaptureParam* m_connectedOutputs = nullptr;
  IOWindowRunner m_runIOWindow;
  // The rename window over its control of the custom name (the window goes
  // first).
  std::unique_ptr<DataModel::Controls::CStringControl> m_renameControl;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> m_renameWindow;
  std::string m_lastPresetFile;
  // The delayed loads of installed values, set into the cell when done.
  std::unique_ptr<DataModel::CCustomPropertyValueTarget> m_delayTarget;
  std::unique_ptr<DataModel::Objects::CCustomPropertyDelayLoadHandler> m_delayLoad;
  // The extra object's data on the clipboard, with copyPasteExtraObjectId.
  std::unique_ptr<CObjectDataProvider> m_extraProvider;
  std::unique_ptr<GUIActions::CObjectDataReceiver> m_extraReceiver;
  std::unique_ptr<CCellFilesMenu> m_cellFiles;
  std::string m_selectedCellFile;
  std::unique_ptr<CCapturePluginAsImpulseAction> m_captureAction;
  std::unique_ptr<CScanPluginsAction> m_scanAction; // with scannerOutputPath
  DataModel::ICaptureParam* m_showEditor = nullptr;
  DataModel::ICaptureParam* m_editorLeft = nullptr;
  DataModel::ICaptureParam* m_editorTop = nullptr;
  const DataModel::IConstCaptureParam* m_alwaysOnTop = nullptr;
  const DataModel::IConstCaptureParam* m_zoom = nullptr; // "gui.actual_zoom", percent
  GUI::IWidget* m_widget = nullptr;
  // The mouse over the skin widget, in its coordinates.
  Core::C2DPoint m_lastMouse;
  Core::TArgCommand<CLoadAudioPluginAction, const Core::C2DPoint&> m_onMouseMoved{
      this, &CLoadAudioPluginAction::OnMouseMoved};
  IPluginEditorWindowFactory* const m_windows; // not owned
  std::unique_ptr<IPluginEditorWindow> m_window;
  // The generic editor of the held plug-in, made once it is shown; it goes
  // with the plug-in, after the window let go of it.
  std::unique_ptr<IOwnedPluginEditor> m_genericEditor;
  // Cleared while the action writes the show-editor parameter itself.
  bool m_editorParamReaction = true;
  // Set while the action writes the position after a user move.
  bool m_writingPosition = false;
  // A window just made, not placed yet.
  bool m_placeNewWindow = false;
  // Where the editor the previous skin showed stood, for the window the
  // next opening makes.
  std::optional<Core::C2DPoint> m_parkedPlace;
  Core::ICommand* const m_changeCommand; // not owned
  DataModel::ICaptureParam* m_trackUndo = nullptr;
  System::ITimerProvider* m_timers = nullptr;
  bool m_undoTrackingOn = true;
  bool m_undoTimerAdded = false;
  bool m_failureTimerAdded = false;
  // The cell shows the held plug-in as failed.
  bool m_failureShown = false;
  // The events the undo tracking listens to, of the held plug-in.
  std::vector<std::pair<Core::IEventProvider*, Core::ICommand*>> m_undoSources;
  // Written by the hosted plug-in's threads and the model thread.
  std::atomic<int32_t> m_gestureDepth{0};
  std::atomic<int32_t> m_gestureChanged{0};
  std::atomic<int32_t> m_changePending{0};
  System::IThreadInvoker* m_invoker = nullptr;
  // Posts of member commands; destroyed (cancelling them) by Disconnect.
  std::unique_ptr<System::CCancellableThreadInvoker> m_posts;

  Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>* m_plugin = nullptr; // one reference held
  Core::IEventProvider* m_bypassEvent = nullptr;                           // of the held processor
  bool m_learnMode = false;
  bool m_mappingRebuildPending = false;
  // Set by the notification's thread, cleared by the model thread's update.
  std::atomic<bool> m_bypassUpdatePosted{false};
  CCellMacroMapping m_mapping;

  using Command = Core::TCommand<CLoadAudioPluginAction>;
  Command m_onPropertyChanged{this, &CLoadAudioPluginAction::OnPluginPropertyChanged};
  Command m_onMappingChanged{this, &CLoadAudioPluginAction::OnMappingChanged};
  Command m_onCustomNameChanged{this, &CLoadAudioPluginAction::UpdatePluginName};
  Command m_onAliveChanged{this, &CLoadAudioPluginAction::OnAliveChanged};
  Command m_onBypassParamChanged{this, &CLoadAudioPluginAction::OnBypassParamChanged};
  Command m_onProcessorBypass{this, &CLoadAudioPluginAction::OnProcessorBypassChanged};
  Command m_updateBypass{this, &CLoadAudioPluginAction::UpdateBypassParam};
  Command m_onShowEditorChanged{this, &CLoadAudioPluginAction::OnShowEditorChanged};
  Command m_onEditorPositionChanged{this, &CLoadAudioPluginAction::OnEditorPositionChanged};
  Command m_onWindowClosed{this, &CLoadAudioPluginAction::OnWindowClosed};
  Command m_onWindowMoved{this, &CLoadAudioPluginAction::OnWindowMoved};
  Command m_onSkinWidgetWindowChanged{this, &CLoadAudioPluginAction::OnSkinWidgetWindowChanged};
  Command m_onSkinWidgetViewCreated{this, &CLoadAudioPluginAction::OnSkinWidgetViewCreated};
  Command m_onSkinWidgetViewDestroyed{this, &CLoadAudioPluginAction::OnSkinWidgetViewDestroyed};
  Command m_onGestureBegin{this, &CLoadAudioPluginAction::OnGestureBegin};
  Command m_onHostedValueChanged{this, &CLoadAudioPluginAction::OnHostedValueChanged};
  Command m_onGestureEnd{this, &CLoadAudioPluginAction::OnGestureEnd};
  Command m_onUndoTimer{this, &CLoadAudioPluginAction::OnUndoTimer};
  Command m_onFailureTimer{this, &CLoadAudioPluginAction::OnFailureTimer};
  Command m_gestureEndStep{this, &CLoadAudioPluginAction::GestureEndStep};
  Command m_onTrackUndoParamChanged{this, &CLoadAudioPluginAction::OnTrackUndoParamChanged};
  Command m_onDelayedLoadEnded{this, &CLoadAudioPluginAction::OnDelayedLoadEnded};
};

// "load_plugin_action" and "PluginHost::ShowPluginMenu".
class CLoadAudioPluginActionFactory : public CBaseCustomActionFactory
{
public:
  explicit CLoadAudioPluginActionFactory(Core::ICapture* skinCapture = nullptr,
                                         IPluginEditorWindowFactory* windows = nullptr,
                                         Core::ICommand* changeCommand = nullptr)
      : m_skinCapture(skinCapture), m_windows(windows), m_changeCommand(changeCommand)
  {}
  ICustomActionFactory* Clone() const override
  {
    return new CLoadAudioPluginActionFactory(m_skinCapture, m_windows, m_changeCommand);
  }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

private:
  Core::ICapture* m_skinCapture;          // not owned
  IPluginEditorWindowFactory* m_windows; // not owned
  Core::ICommand* m_changeCommand;       // not owned
};

} // namespace Korva::AppEngine::HostingActions
