#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"

#include "Korva/AppEngine/PluginEditor/CEditorActions.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"

#include "Korva/AppEngine/PluginEditor/CLoadPresetAction.h"
#include "Korva/AppEngine/PluginEditor/CSkinStateSerializer.h"
#include "Korva/AppEngine/PluginEditor/IEditorSkinHost.h"
#include "Korva/AppEngine/PluginExposure/PluginVariables.h"
#include "Korva/Audio/Plugin/State/ApplicativeContext.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Internals/IConnectNotify.h"
#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Events/TArgCommandWrapper.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Processes/DesktopFunctions.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::Plugin {
namespace {

constexpr int kPollPeriodMs = 100;
constexpr int kPresetRefreshPeriodMs = 50;
constexpr int kIdlePeriodMs = 100;
constexpr const char kHostZoomDefine[] = "PLUGIN_HAS_HOST_ZOOM";
constexpr const char kScreenRoomWidthDefine[] = "SCREEN_ROOM_WIDTH";
constexpr const char kScreenRoomHeightDefine[] = "SCREEN_ROOM_HEIGHT";
// What a desktop's window frame (border, title bar) takes of the screen.
constexpr int kWindowFrameWidth = 8;
constexpr int kWindowFrameHeight = 40;
constexpr const char kSkinFileType[] = "Skin Files (*.xml)";
constexpr const char kPresetFileType[] = "Presets Files (*.preset)";

const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
  return static_cast<const Containers::IConstNamedAttributes*>(context);
}

bool IsSet(const char* text)
{
  return text != nullptr && text[0] != '\0';
}

} // namespace

// A state read on a thread other than the GUI thread while the view is
// open: the values and the skin state as read, carried to the GUI thread by
// a posted command that owns the record.
class CAudioPluginSkinGUI::CTempState
{
public:
  GUIStateRecord values;
  AppEngine::CModelState skinState;
  bool skinRead = false;
};

CAudioPluginSkinGUI::CAudioPluginSkinGUI(std::unique_ptr<IEditorSkinHost> host)
    : m_host(std::move(host)),
      m_invoker(std::make_unique<System::CCancellableThreadInvoker>(&m_host->GetInvoker())),
      m_opener(&System::OpenInTheDesktop),
      m_loadPresetAction(&m_presets, &CEditorPresets::LoadPresetWithDialog, m_invoker.get(), &m_host->GetCapture()),
      m_nextPresetAction(&m_presets, &CEditorPresets::NextPreset, m_invoker.get(), &m_host->GetCapture()),
      m_previousPresetAction(&m_presets, &CEditorPresets::PreviousPreset, m_invoker.get(), &m_host->GetCapture()),
      m_revertAction(&m_presets, &CEditorPresets::RevertPreset, m_invoker.get(), &m_host->GetCapture()),
      m_aboutAction(this, &CAudioPluginSkinGUI::DisplayAbout, m_invoker.get(), &m_host->GetCapture())
{
  m_loadPresetAction.GetWritableInfo().SetName("Load...");
  m_nextPresetAction.GetWritableInfo().SetName("Next Preset");
  m_previousPresetAction.GetWritableInfo().SetName("Previous Preset");
  m_revertAction.GetWritableInfo().SetName("Revert");
  m_aboutAction.GetWritableInfo().SetName("About");
  m_host->GetCapture().GetBeginCaptureEvent().AddListener(m_onCaptureBegin);
  m_host->GetCapture().GetEndCaptureEvent().AddListener(m_onCaptureEnd);
  m_presets.GetModifiedChangedEvent().AddListener(m_onPresetModified);
  // Bound to the editor's presets, which live as long as the skin host:
  // registered once, for every plug-in the editor connects to (without a
  // presets manager its loads do nothing).
  m_host->RegisterActionFactory("LoadPresetFile", new CLoadPresetActionFactory(m_presets), true);
  m_actions = std::make_unique<CEditorActions>(*this, &m_host->GetCapture());
  m_setupHost = CreateEditorMIDISetupHost(*m_host);
  m_host->SetObjectsBuilder([this](AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure) {
    BuildEditorObjects(model, exposure);
  });
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
  Connect(nullptr);
  Close();
  m_presets.GetModifiedChangedEvent().RemoveListener(&m_onPresetModified);
  m_host->GetCapture().GetBeginCaptureEvent().RemoveListener(&m_onCaptureBegin);
  m_host->GetCapture().GetEndCaptureEvent().RemoveListener(&m_onCaptureEnd);
  m_host->UnloadSkin();
  m_host->SetObjectsBuilder(nullptr);
  ClearSetupCommands();
  MakeTriggerSetups(nullptr);
  m_undoAction.reset();
  m_redoAction.reset();
  m_host->RemoveActionFactory("LoadPresetFile");
  // Nothing posted through the editor runs after this.
  m_invoker.reset();
}

// --- Connections ---

// The lock is held only while the connection record changes: the listeners
// and the skin are let go and set up outside it. A notification holds its
// event's lock while it calls the editor, which may take the lock (a
// capture's end saves the skin's state), so removing a listener under it
// would take the two in the other order.
void CAudioPluginSkinGUI::Connect(IPluginGUIConnections* connections)
{
  if (IPluginGUIConnections* previous = ConnectionsOnGUIThread())
  {
    if (Core::IEventProvider* edited = previous->GetParameterEditedEvent())
      edited->RemoveListener(&m_onParameterEdited);
    if (IPresetsManager* presets = previous->GetPresetsManager())
      presets->GetPresetChangedEvent().RemoveListener(&m_onPresetsChanged);
    if (m_idleCommand != nullptr)
      m_host->GetTimers().RemoveTimer(m_idleCommand, false);
    m_idleCommand = nullptr;
    m_host->DestroyView();
    m_host->UnloadSkin();
  }
  ClearSetupCommands();
  // Their dialogs and the learn source follow the old controller: gone
  // with it, made again over the new one.
  MakeTriggerSetups(nullptr);
  m_learnSource.reset();
  m_learnController = nullptr;
  {
    const Core::CScopedLock lock(m_lock);
    // The editor keeps its own copy: the caller's record may be a temporary.
    m_connectionsCopy.CopyFrom(connections);
    m_connections = connections != nullptr ? &m_connectionsCopy : nullptr;
    connections = m_connections;
  }
  EditorPresetObjects objects;
  if (connections != nullptr)
  {
    objects.presets = connections->GetPresetsManager();
    objects.paths = connections->GetDataPath();
    objects.state = connections->GetPresetState();
    objects.product = connections->GetProductInfo();
    objects.canSavePresets = m_options.canSavePresets;
    // Presets copied here paste in any instance, of this program or another.
    objects.clipboard = &System::CClipboard::GetInstance();
    if (objects.paths != nullptr && objects.paths->GetDataFolder() != nullptr)
      m_dataFolder = objects.paths->GetDataFolder();
    if (Core::IEventProvider* edited = connections->GetParameterEditedEvent())
      edited->AddListener(m_onParameterEdited);
    if (objects.presets != nullptr)
      objects.presets->GetPresetChangedEvent().AddListener(m_onPresetsChanged);
    m_idleCommand = connections->GetIdleCommand();
    if (m_idleCommand != nullptr)
      m_host->GetTimers().AddTimer(kIdlePeriodMs, m_idleCommand);
  }
  m_presets.Connect(objects);
  // Each gesture in the skin that changed its model is one undo step of the
  // plug-in's history.
  m_host->SetUndoHistory(History());
  if (IAudioPluginDefaultSettings* globals = Globals())
  {
    const Core::CScopedLock lock(m_lock);
    m_values.skinFile = CEditorGUIState::GetEffectiveGlobalSkin(*globals);
  }
  MakeHistoryActions();
  MakeTriggerSetups(connections != nullptr ? connections->GetMIDIController() : nullptr);
}

SkinPathFolders CAudioPluginSkinGUI::Folders() const
{
  return {m_presets.GetObjects().paths, m_dataFolder.empty() ? nullptr : m_dataFolder.c_str()};
}

IPluginGUIConnections* CAudioPluginSkinGUI::ConnectionsOnGUIThread() const KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // The connections change only on the GUI thread, under the lock; readers
  // on that thread need not take it.
  return m_connections;
}

IAudioPluginDefaultSettings* CAudioPluginSkinGUI::Globals() const
{
  IPluginGUIConnections* connections = ConnectionsOnGUIThread();
  return connections != nullptr ? connections->GetGlobalSettings() : nullptr;
}

Serialization::IHistoryManager* CAudioPluginSkinGUI::History() const KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  return m_connections != nullptr ? m_connections->GetHistory() : nullptr;
}

bool CAudioPluginSkinGUI::IsRestoring() const
{
  Serialization::IHistoryManager* history = History();
  return history != nullptr && history->IsRestoring();
}

// --- View ---

bool CAudioPluginSkinGUI::Open(void* parentView)
{
  if (parentView == nullptr)
    return false;
  m_parentView = parentView;
  if (m_host->HasNativeView())
  {
    m_host->MoveView(parentView);
    return true;
  }
  m_host->SetViewPosition(Core::C2DPoint(0, 0));
  m_host->GetViewShownEvent().AddListener(m_onViewShown);
  m_showRequested = true;
  LoadSkin(false);
  RefreshPresetState();
  if (Serialization::IHistoryManager* history = History())
    history->UpdateCurrentState();
  if (m_host->HasNativeView() && !m_timersRegistered)
  {
    m_host->GetTimers().AddTimer(kPollPeriodMs, &m_poll);
    m_host->GetTimers().AddTimer(kPresetRefreshPeriodMs, &m_refreshPresets);
    m_timersRegistered = true;
  }
  if (m_host->HasNativeView())
  {
    const Core::CScopedLock lock(m_lock);
    if (m_connections != nullptr && m_connections->GetEditorOpenCallback() != nullptr)
      m_connections->GetEditorOpenCallback()->SetConnected(true);
  }
  return m_host->HasNativeView();
}

void CAudioPluginSkinGUI::Close()
{
  if (m_host->HasNativeView())
  {
    SaveLiveSkinState(nullptr);
    m_host->GetViewShownEvent().RemoveListener(&m_onViewShown);
    m_host->DestroyView();
    const Core::CScopedLock lock(m_lock);
    if (m_connections != nullptr && m_connections->GetEditorOpenCallback() != nullptr)
      m_connections->GetEditorOpenCallback()->SetConnected(false);
  }
  m_reloadPending = false;
  m_parentView = nullptr;
  m_showRequested = false;
  m_reportedSize = Core::C2DSize(0, 0);
  if (m_timersRegistered)
  {
    m_host->GetTimers().RemoveTimer(&m_poll, false);
    m_host->GetTimers().RemoveTimer(&m_refreshPresets, false);
    m_timersRegistered = false;
  }
}

void CAudioPluginSkinGUI::Show(bool visible)
{
  m_host->ShowView(visible);
}

void CAudioPluginSkinGUI::SetPosition(Core::C2DPoint position)
{
  m_host->SetViewPosition(position);
}

void CAudioPluginSkinGUI::SetSize(Core::C2DSize size)
{
  m_host->SetViewSize(size);
}

Core::C2DSize CAudioPluginSkinGUI::GetSize()
{
  return m_host->HasNativeView() ? m_host->GetViewSize() : Core::C2DSize(0, 0);
}

void* CAudioPluginSkinGUI::GetNativeView()
{
  return m_host->HasNativeView() ? m_host->GetNativeView() : nullptr;
}

void CAudioPluginSkinGUI::OnViewShown()
{
  if (m_skinReady && m_showRequested && m_host->HasNativeView())
  {
    m_showRequested = false;
    m_readyEvent.Notify();
  }
}

Core::IEventProvider& CAudioPluginSkinGUI::GetBeginCaptureEvent()
{
  return m_host->GetCapture().GetBeginCaptureEvent();
}

Core::IEventProvider& CAudioPluginSkinGUI::GetEndCaptureEvent()
{
  return m_host->GetCapture().GetEndCaptureEvent();
}

void CAudioPluginSkinGUI::AddSkinObject(const char* name, Runtime::IDynamicObject* object, bool owned)
{
  m_host->AddSkinObject(name, object, owned);
}

void CAudioPluginSkinGUI::RegisterCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                                                      bool owned)
{
  m_host->RegisterActionFactory(name, factory, owned);
}

void CAudioPluginSkinGUI::RegisterCustomWidgetFactory(const char* name, const AppEngine::ICustomWidgetFactory* factory,
                                                      bool owned)
{
  if (name == nullptr || factory == nullptr)
    return;
  m_widgetFactories.emplace_back(name, factory);
  m_host->RegisterCustomWidgetFactory(name, factory, owned);
}

const AppEngine::ICustomWidgetFactory* CAudioPluginSkinGUI::FindCustomWidgetFactory(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  for (auto it = m_widgetFactories.rbegin(); it != m_widgetFactories.rend(); ++it)
    if (it->first == name)
      return it->second;
  return nullptr;
}

void CAudioPluginSkinGUI::SetDefine(const char* name, const char* value)
{
  if (name == nullptr)
    return;
  for (auto& define : m_defines)
    if (define.first == name)
    {
      define.second = value != nullptr ? value : "";
      return;
    }
  m_defines.emplace_back(name, value != nullptr ? value : "");
}

// --- Invoker ---

bool CAudioPluginSkinGUI::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  if (IsCurrentThread())
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  return m_invoker->InvokeAndWait(command, deleteAfter);
}

bool CAudioPluginSkinGUI::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  if (m_invoker == nullptr)
  {
    // Being destroyed: refused, as the invoker contract says.
    if (deleteAfter)
      delete command;
    return false;
  }
  return m_invoker->InvokeAsync(command, deleteAfter);
}

bool CAudioPluginSkinGUI::IsCurrentThread()
{
  return m_host->GetInvoker().IsCurrentThread();
}

// --- Skin loading ---

bool CAudioPluginSkinGUI::LoadSkin(bool statesGiven)
{
  IAudioPluginDefaultSettings* globals = Globals();
  const auto useGlobal = [&] {
    const Core::CScopedLock lock(m_lock);
    if (globals != nullptr)
      m_values.skinFile = CEditorGUIState::GetEffectiveGlobalSkin(*globals);
    m_values.useGlobalSkin = true;
  };
  if (!m_values.useGlobalSkin && !m_values.skinFile.IsEmpty() && !System::FileExists(m_values.skinFile.GetString()))
  {
    // A preset made on another machine may name a skin that is not
    // installed here: the global skin stands in, and the preset keeps
    // naming its own.
    const Core::CCharString missing = m_values.skinFile;
    useGlobal();
    {
      const Core::CScopedLock lock(m_lock);
      m_values.missingSkinFile = missing;
    }
    if (Core::IMessageLog* log = m_host->GetMessageLog(); log != nullptr)
    {
      const std::string message =
          std::string("Skin file not found: ") + missing.GetString() + " (the global skin is shown in its place)";
      log->AddMessage(Core::IMessageLog::kWarning, message.c_str(), 0);
    }
  }
  if (m_values.skinFile.IsEmpty() || m_values.useGlobalSkin || !System::FileExists(m_values.skinFile.GetString()))
    useGlobal();
  if (LoadSkinFile(m_parentView, statesGiven))
    return true;

  m_host->ShowError("Could not load skin. Please choose a valid skin file or cancel to load default.", "Error");
  bool loaded = ChooseSkinFile();
  if (!loaded && !m_values.useGlobalSkin)
  {
    useGlobal();
    loaded = LoadSkinFile(m_parentView, false);
  }
  if (!loaded && globals != nullptr)
  {
    Core::CCharString defaultSkin;
    char* text = nullptr;
    globals->GetDefaultSkinFile(text);
    defaultSkin.AttachBuffer(text);
    {
      const Core::CScopedLock lock(m_lock);
      m_values.skinFile = defaultSkin;
    }
    loaded = LoadSkinFile(m_parentView, false);
  }
  if (!loaded)
  {
    m_host->ShowError("Could not load factory default skin. Please reinstall the software.", "Error");
    return false;
  }
  // A fallback loaded: the global skin now names it.
  if (m_values.useGlobalSkin && globals != nullptr &&
      m_values.skinFile != CEditorGUIState::GetEffectiveGlobalSkin(*globals))
  {
    globals->SetSkinFile(m_values.skinFile.GetString());
    if (!globals->Save() && m_host->GetMessageLog() != nullptr)
      m_host->GetMessageLog()->AddMessage(Core::IMessageLog::kError, "Could not save the global settings.", 0);
  }
  return true;
}

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
  for (;;)
  {
    const char* title = m_values.useGlobalSkin ? "Choose global skin" : "Choose skin for current preset";
    const char* proposed = System::FileExists(m_values.skinFile.GetString()) ? m_values.skinFile.GetString() : "";
    Core::CCharString chosen;
    if (!m_host->ChooseFile(false, title, proposed, kSkinFileType, "*.xml", chosen))
      return false;
    System::NormalizePath(chosen);
    {
      const Core::CScopedLock lock(m_lock);
      m_values.skinFile = chosen;
      m_values.missingSkinFile.Clear();
    }
    if (LoadSkinFile(m_parentView, false))
      return true;
    m_host->ShowError("Could not load skin. Please choose a valid skin file or cancel.", "Error");
  }
}

IEditorSkinHost::CDefines CAudioPluginSkinGUI::MakeDefines() const KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  IEditorSkinHost::CDefines defines;
  defines.emplace_back(kHostZoomDefine, m_hostZoomReported && !m_values.alwaysApplyHostZoom ? "1" : "0");
  // The room the screen leaves for the editor, in the skin's units at the
  // zoom it loads at: a skin that would outgrow it (the generic editor of a
  // plug-in with many parameters) lays itself out to fit.
  const Platform::NativeGUI::SRect screen = Platform::NativeGUI::GetNativeGUI().GetPrimaryScreenFrame();
  const double zoom = m_values.GetActualZoom() > 0.0 ? m_values.GetActualZoom() : 1.0;
  const auto room = [zoom](int length, int frame) {
    return std::to_string(static_cast<int>(std::max(0, length - frame) / zoom));
  };
  defines.emplace_back(kScreenRoomWidthDefine, room(screen.width, kWindowFrameWidth));
  defines.emplace_back(kScreenRoomHeightDefine, room(screen.height, kWindowFrameHeight));
  // The plug-in's own texts ("PLUGIN_DATA_PATH", where the skin finds the
  // product's files, and the others); the connections change only on this
  // thread.
  if (m_connections != nullptr)
  {
    Containers::CNamedAttributes plugin;
    AppEngine::DefinePluginVariables(*m_connections, plugin);
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(plugin.CreateNamesIterator());
    for (names != nullptr ? names->Start() : void(); names != nullptr && !names->IsDone(); names->Next())
      if (const char* name = names->GetCurrent(); name != nullptr)
        defines.emplace_back(name, plugin.GetValue(name) != nullptr ? plugin.GetValue(name) : "");
  }
  for (const auto& define : m_defines)
    defines.push_back(define);
  return defines;
}

bool CAudioPluginSkinGUI::LoadSkinFile(void* parent, bool statesGiven)
{
  m_skinReady = false;
  const double scale = m_values.GetActualZoom();
  const char* path = m_values.skinFile.GetString();
  bool loaded = true;
  if (!m_forceReload && m_host->HoldsSkin(path, scale))
  {
    if (statesGiven && m_host->HasNativeView())
      ApplySkinStates();
  }
  else
  {
    m_forceReload = false;
    if (!statesGiven && m_host->HasNativeView())
      SaveLiveSkinState(nullptr);
    m_host->UnloadSkin();
    m_lastDefines = MakeDefines();
    std::vector<AppEngine::CModelState> states;
    {
      const Core::CScopedLock lock(m_lock);
      states = m_skinStates.TakeAll();
      // The last state stays the current one, to be written while loading.
      if (!states.empty())
        m_skinStates.EnsureCurrent() = states.back();
    }
    loaded = IsSet(path) && m_host->LoadSkin(path, scale, m_lastDefines, states);
    if (!loaded)
    {
      // Kept for the next skin that loads.
      const Core::CScopedLock lock(m_lock);
      m_skinStates.SetAll(std::move(states));
    }
  }
  if (loaded && parent != nullptr && !m_host->HasNativeView())
    loaded = m_host->CreateView(parent);
  // A failed load leaves the editor without a skin: not ready.
  m_skinReady = loaded;
  if (const Core::C2DSize size = GetSize(); loaded && size.width > 0 && size.height > 0)
  {
    m_loadedSize = size;
    m_loadedScale = scale;
  }
  ReportSizeIfChanged();
  if (loaded && m_showRequested && m_host->HasNativeView())
  {
    m_showRequested = false;
    m_readyEvent.Notify();
  }
  return loaded;
}

// A skin loaded at another zoom (or another skin) has another size: the
// shells and the standalone's window fit themselves to it.
void CAudioPluginSkinGUI::ReportSizeIfChanged()
{
  const Core::C2DSize size = GetSize();
  if (size == m_reportedSize)
    return;
  m_reportedSize = size;
  if (size.width > 0 && size.height > 0)
    m_sizeChanged.Notify();
}

// --- Zoom and skin file ---

void CAudioPluginSkinGUI::SetValue(void (*change)(CEditorGUIState& values, const void* argument), const void* argument)
{
  const Core::CScopedLock lock(m_lock);
  change(m_values, argument);
}

void CAudioPluginSkinGUI::SetAlwaysApplyHostZoom(bool always)
{
  SetValue([](CEditorGUIState& values, const void* a) { values.alwaysApplyHostZoom = *static_cast<const bool*>(a); },
           &always);
}

bool CAudioPluginSkinGUI::SetHostZoom(double zoom)
{
  m_hostZoomReported = true;
  if (zoom == m_values.hostZoom || !(zoom > 0.0))
    return true;
  SetValue([](CEditorGUIState& values, const void* a) { values.hostZoom = *static_cast<const double*>(a); }, &zoom);
  m_hostZoomChanged.Notify();
  if (m_values.followHostZoom || m_values.alwaysApplyHostZoom)
    RequestReload();
  return true;
}

void CAudioPluginSkinGUI::SetZoomPercent(double percent)
{
  if (!std::isfinite(percent))
    return;
  const double asked = std::clamp(percent * 0.01, CEditorGUIState::kMinZoom, CEditorGUIState::kMaxZoom);
  const double zoom = FittingZoom(asked);
  if (zoom == m_values.skinZoom)
  {
    // A zoom too large for the room, the current one already the largest
    // that fits: the controls that wrote it read the zoom back.
    if (zoom != asked)
      m_zoomChanged.Notify();
    return;
  }
  SetValue([](CEditorGUIState& values, const void* a) { values.skinZoom = *static_cast<const double*>(a); }, &zoom);
  RequestReload();
  RequestHistoryStep();
  m_zoomChanged.Notify();
  m_stateChanged.Notify();
}

// The editor's size follows the zoom nearly in proportion (the skin's
// parts are rounded each): the room keeps the standalone's window frame and
// menu bar on the screen, so a pixel of rounding never takes it off.
double CAudioPluginSkinGUI::FittingZoom(double zoom) const
{
  if (m_room.width <= 0 || m_room.height <= 0 || m_loadedSize.width <= 0 || m_loadedSize.height <= 0 ||
      !(m_loadedScale > 0.0) || !(m_values.skinZoom > 0.0))
    return zoom;
  // The host's share of the actual zoom stays as it is.
  const double hostFactor = m_values.GetActualZoom() / m_values.skinZoom;
  const auto fits = [&](double candidate) {
    const double growth = candidate * hostFactor / m_loadedScale;
    return m_loadedSize.width * growth <= m_room.width && m_loadedSize.height * growth <= m_room.height;
  };
  if (fits(zoom))
    return zoom;
  constexpr double kStep = 0.1;
  double step = std::floor(zoom / kStep + 1e-9) * kStep;
  while (step > CEditorGUIState::kMinZoom + 1e-9 && !fits(step))
    step -= kStep;
  return std::max(CEditorGUIState::kMinZoom, std::round(step * 100.0) / 100.0);
}

void CAudioPluginSkinGUI::SetFollowHostZoom(bool follow)
{
  if (follow == m_values.followHostZoom)
    return;
  SetValue([](CEditorGUIState& values, const void* a) { values.followHostZoom = *static_cast<const bool*>(a); },
           &follow);
  m_followHostZoomChanged.Notify();
  RequestReload();
  RequestHistoryStep();
  m_stateChanged.Notify();
}

void CAudioPluginSkinGUI::SetSkinFile(const char* path)
{
  Core::CCharString normalized(path);
  System::NormalizePath(normalized);
  if (normalized == m_values.skinFile)
    return;
  SetValue(
      [](CEditorGUIState& values, const void* a) {
        values.skinFile = *static_cast<const Core::CCharString*>(a);
        values.useGlobalSkin = false;
        values.missingSkinFile.Clear();
      },
      &normalized);
  SetModified(true);
  RequestReload();
  RequestHistoryStep();
  m_stateChanged.Notify();
}

void CAudioPluginSkinGUI::ReloadSkin()
{
  m_forceReload = true;
  RequestReload();
}

void CAudioPluginSkinGUI::RequestReload()
{
  if (m_reloadPending || !m_host->HasNativeView())
    return;
  m_reloadPending = m_invoker->InvokeAsync(&m_reload, false);
}

void CAudioPluginSkinGUI::ReloadSkinIfPending()
{
  if (!m_reloadPending)
    return;
  m_reloadPending = false;
  LoadSkin(false);
  m_stateChanged.Notify();
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
  // Standing in for a missing skin, the global skin is not yet the
  // preset's choice: choosing it makes it so.
  const bool forgetsMissingSkin = !m_values.missingSkinFile.IsEmpty();
  if (m_values.useGlobalSkin && !forgetsMissingSkin)
    return;
  const Core::CCharString old = m_values.skinFile;
  SetValue(
      [](CEditorGUIState& values, const void* a) {
        values.useGlobalSkin = true;
        values.missingSkinFile.Clear();
        if (a != nullptr)
          values.skinFile = CEditorGUIState::GetEffectiveGlobalSkin(*static_cast<const IAudioPluginDefaultSettings*>(a));
      },
      Globals());
  if (old == m_values.skinFile && !forgetsMissingSkin)
    return;
  if (old != m_values.skinFile)
    LoadSkin(false);
  SetModified(true);
  RequestHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsGlobalSkin()
{
  IAudioPluginDefaultSettings* globals = Globals();
  if (globals == nullptr)
    return;
  SetModified(!m_values.useGlobalSkin);
  SetValue(
      [](CEditorGUIState& values, const void*) {
        values.useGlobalSkin = true;
        values.missingSkinFile.Clear();
      },
      nullptr);
  char* text = nullptr;
  globals->GetSkinFile(text);
  const Core::CCharString current(text, true);
  if (current == m_values.skinFile)
    return;
  globals->SetSkinFile(m_values.skinFile.GetString());
  if (!globals->Save())
    m_host->ShowError("Could not save the global settings.", "Error");
}

void CAudioPluginSkinGUI::LoadListedSkin(const char* path)
{
  Core::CCharString normalized(path);
  System::NormalizePath(normalized);
  SetValue(
      [](CEditorGUIState& values, const void* a) {
        values.skinFile = *static_cast<const Core::CCharString*>(a);
        values.useGlobalSkin = false;
      },
      &normalized);
  if (!LoadSkin(false))
    return;
  SetModified(true);
  RequestHistoryStep();
}

// --- Kept skin states ---

void CAudioPluginSkinGUI::SaveLiveSkinState(const Containers::IConstNamedAttributes* context) const
{
  AppEngine::CModelState live;
  m_host->SaveModelState(live, context);
  const Core::CScopedLock lock(m_lock);
  m_skinStates.KeepCurrentOnly();
  m_skinStates.EnsureCurrent() = std::move(live);
}

void CAudioPluginSkinGUI::TakeSkinSnapshot()
{
  if (m_host->HasNativeView() && m_skinReady)
    SaveLiveSkinState(nullptr);
}

void CAudioPluginSkinGUI::ApplySkinStates()
{
  std::vector<AppEngine::CModelState> states;
  {
    const Core::CScopedLock lock(m_lock);
    states = m_skinStates.GetStates();
    m_skinStates.KeepCurrentOnly();
  }
  for (const AppEngine::CModelState& state : states)
    m_host->ApplyModelState(state);
}

// --- State ---

bool CAudioPluginSkinGUI::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // On the GUI thread the live skin is saved first; any other thread writes
  // the last state the GUI thread handed over.
  if (m_host->GetInvoker().IsCurrentThread() && m_host->HasNativeView() && m_skinReady)
    SaveLiveSkinState(ContextOf(stream.GetContext()));
  const Core::CScopedLock lock(m_lock);
  return m_values.Write(stream, Folders(), m_skinStates.EnsureCurrent());
}

bool CAudioPluginSkinGUI::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  if (!m_host->HasNativeView() || IsCurrentThread())
  {
    ApplyGUIState(stream);
    return true;
  }
  // Read here, applied on the GUI thread: nothing of the skin is touched
  // from this thread.
  auto temp = std::make_unique<CTempState>();
  temp->values = GUIStateRecord::Read(stream);
  CSkinStateSerializer skin(temp->skinState);
  temp->skinRead = stream.ReadObject("skin", skin);
  using CApply = Core::TArgCommand<CAudioPluginSkinGUI, CTempState*>;
  auto* command = new Core::TArgCommandWrapper<CApply>(CApply(this, &CAudioPluginSkinGUI::ApplyTempState),
                                                      temp.release(), true);
  m_invoker->InvokeAsync(command, true);
  return true;
}

GUIStateChanges CAudioPluginSkinGUI::ApplyValues(const GUIStateRecord& record)
{
  GUIStateChanges changes;
  {
    const Core::CScopedLock lock(m_lock);
    changes = m_values.Apply(record, Folders(), Globals(), m_host->HasNativeView(), m_host->GetMessageLog());
  }
  if (changes.zoomChanged)
    m_zoomChanged.Notify();
  if (changes.followHostZoomChanged)
    m_followHostZoomChanged.Notify();
  if (changes.modifiedChanged)
    m_presets.SetModified(m_values.modified);
  return changes;
}

void CAudioPluginSkinGUI::ApplyGUIState(const Serialization::IReadDataStream& stream)
{
  const GUIStateRecord record = GUIStateRecord::Read(stream);
  const GUIStateChanges changes = ApplyValues(record);
  const bool hasView = m_host->HasNativeView();
  const auto* context = ContextOf(stream.GetContext());
  // Undo data carries changes only: they apply over the live skin state.
  // A preset that reloads the skin gets a state of its own after the live
  // one, so the live state is applied first and the preset's over it.
  bool trim = !hasView;
  if (hasView && record.incremental)
    SaveLiveSkinState(context);
  else if (hasView && changes.reloadSkin && record.presetContext)
  {
    SaveLiveSkinState(nullptr);
    trim = true;
  }
  {
    const Core::CScopedLock lock(m_lock);
    if (trim)
      m_skinStates.Trim(context);
    CSkinStateSerializer skin(m_skinStates.EnsureCurrent());
    stream.ReadObject("skin", skin);
  }
  if (!hasView)
    return;
  if (changes.reloadSkin)
    LoadSkin(true);
  else
    ApplySkinStates();
}

void CAudioPluginSkinGUI::ApplyTempState(CTempState* state)
{
  if (state == nullptr)
    return;
  const GUIStateChanges changes = ApplyValues(state->values);
  const bool hasView = m_host->HasNativeView();
  if (hasView)
    SaveLiveSkinState(nullptr);
  if (state->skinRead)
  {
    const Core::CScopedLock lock(m_lock);
    // The live state first, the state read over it (an incremental one
    // changes only what it names).
    std::vector<AppEngine::CModelState> states = m_skinStates.TakeAll();
    states.push_back(std::move(state->skinState));
    m_skinStates.SetAll(std::move(states));
  }
  if (!hasView)
    return;
  if (changes.reloadSkin)
    LoadSkin(true);
  else
    ApplySkinStates();
  TakeSkinSnapshot();
}

// --- Pausing the skin model around a state read ---

void CAudioPluginSkinGUI::PauseSkinModel()
{
  if (!m_host->HasNativeView() || IsCurrentThread())
    PauseSkinModelNow();
  else
    m_invoker->InvokeAsync(&m_pauseNow, false);
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
  if (!m_host->HasNativeView() || IsCurrentThread())
    ResumeSkinModelNow();
  else
    m_invoker->InvokeAsync(&m_resumeNow, false);
}

void CAudioPluginSkinGUI::PauseSkinModelNow()
{
  m_host->SetModelActive(false);
  m_host->EnableModel(true);
}

void CAudioPluginSkinGUI::ResumeSkinModelNow()
{
  m_host->SetModelActive(m_host->HasNativeView());
}

// --- Modified state and presets ---

void CAudioPluginSkinGUI::SetModified(bool modified)
{
  m_presets.SetModified(modified);
}

void CAudioPluginSkinGUI::OnPresetModifiedChanged()
{
  const bool modified = m_presets.IsModified();
  SetValue([](CEditorGUIState& values, const void* a) { values.modified = *static_cast<const bool*>(a); },
           &modified);
  m_modifiedChanged.Notify();
}

void CAudioPluginSkinGUI::OnParameterEdited()
{
  m_presets.OnParameterEdited();
  m_gestureEdited.store(true, std::memory_order_relaxed);
}

void CAudioPluginSkinGUI::OnHostedChange()
{
  OnParameterEdited();
  OnPluginStateChanged();
}

void CAudioPluginSkinGUI::OnCaptureBegin()
{
  m_presets.OnGestureBegin();
  m_gestureEdited.store(false, std::memory_order_relaxed);
}

// A gesture that changed the plug-in (a knob dragged, a cell loaded, pasted,
// bypassed or emptied through its menu) is one undo step; the skin widget
// records the gestures that changed only the skin's own state.
void CAudioPluginSkinGUI::OnCaptureEnd()
{
  m_presets.OnGestureEnd(IsRestoring());
  TakeSkinSnapshot();
  if (m_gestureEdited.exchange(false, std::memory_order_relaxed) && !IsRestoring())
    RequestHistoryStep();
}

void CAudioPluginSkinGUI::PollModifications()
{
  m_presets.PollModifications(m_host->GetCapture().IsCapturing(), IsRestoring());
}

void CAudioPluginSkinGUI::OnPresetsChanged()
{
  m_presetsChanged.store(true, std::memory_order_release);
}

void CAudioPluginSkinGUI::RefreshPresetsIfChanged()
{
  if (m_presetsChanged.exchange(false, std::memory_order_acq_rel))
    RefreshPresetState();
}

void CAudioPluginSkinGUI::RefreshPresetState()
{
  m_presets.RefreshPresetState();
}

void CAudioPluginSkinGUI::BeginPresetGesture()
{
  m_host->GetCapture().BeginCapture();
}

void CAudioPluginSkinGUI::EndPresetGesture()
{
  m_host->GetCapture().EndCapture();
}

void CAudioPluginSkinGUI::OnPresetStateChanged()
{
  m_host->RefreshSkin();
  m_stateChanged.Notify();
}

void CAudioPluginSkinGUI::RequestHistoryStep()
{
  Serialization::IHistoryManager* history = History();
  if (history == nullptr || !m_host->HasNativeView() || history->IsRestoring())
    return;
  m_invoker->InvokeAsync(&m_historyStep, false);
}

void CAudioPluginSkinGUI::AddHistoryStep()
{
  Serialization::IHistoryManager* history = History();
  if (history != nullptr && !history->IsRestoring())
    history->AddState();
}

// The alert goes once it is answered: the log keeps what it said.
void CAudioPluginSkinGUI::ShowError(const char* text, const char* title)
{
  if (Core::IMessageLog* log = m_host->GetMessageLog())
    log->AddMessage(Core::IMessageLog::kError, (std::string(title) + ": " + text).c_str(), 0);
  m_host->ShowError(text, title);
}

bool CAudioPluginSkinGUI::ChoosePresetFile(bool forSaving, const char* title, const char* proposed,
                                           Core::CCharString& chosen)
{
  return m_host->ChooseFile(forSaving, title, proposed, kPresetFileType, "*.preset", chosen);
}

// --- About and help ---

void CAudioPluginSkinGUI::DisplayAbout()
{
  const DSP::IConstFilterProductInfo* product = m_presets.GetObjects().product;
  const SkinInformation skin = m_host->GetSkinInformation();
  const IAudioPluginDataPath* paths = m_presets.GetObjects().paths;
  if (paths != nullptr && IsSet(paths->GetAboutFilePath()) && System::FileExists(paths->GetAboutFilePath()))
  {
    IEditorSkinHost::CDefines variables;
    if (product != nullptr)
      variables = {{"SKIN_NAME", skin.name.empty() ? "No Name" : skin.name},
                   {"SKIN_AUTHOR", skin.author.empty() ? "Unknown" : skin.author},
                   {"SKIN_ENGINE_VERSION", skin.engineVersion}};
    if (m_host->ShowAboutSkin(paths->GetAboutFilePath(), m_values.GetActualZoom(), product, variables))
      return;
  }
  const AboutText about = BuildAboutText(product, skin, m_options.skinChoiceEnabled);
  m_host->ShowInformation(about.text.c_str(), about.title.c_str());
}

void CAudioPluginSkinGUI::OpenSkinsWebsite()
{
  OpenOrReport(GetSkinsPageAddress().c_str(), nullptr);
}

void CAudioPluginSkinGUI::OpenWebsite()
{
  OpenOrReport(GetProductPageAddress().c_str(), nullptr);
}

void CAudioPluginSkinGUI::OpenManual()
{
  const IAudioPluginDataPath* paths = m_presets.GetObjects().paths;
  if (paths != nullptr && IsSet(paths->GetManualFilePath()))
    OpenOrReport(paths->GetManualFilePath(), nullptr);
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
  const IAudioPluginDataPath* paths = m_presets.GetObjects().paths;
  if (paths != nullptr && IsSet(paths->GetLegalFolder()))
    OpenOrReport(paths->GetLegalFolder(), nullptr);
}

} // namespace Korva::Audio::Plugin
