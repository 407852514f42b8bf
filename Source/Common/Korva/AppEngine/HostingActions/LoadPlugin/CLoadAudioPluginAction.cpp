/*
 * Keeps one cell of a skin in step with its plug-in property: the held plug-in, its bypass, name,
 * error and loaded parameters, its editor window and its macro mapping. Connect looks up the
 * configured objects, adds the listeners and applies the current state; Disconnect takes this down
 * in an order that matters. A changed property runs OnPluginPropertyChanged, which swaps the
 * plug-in reference the other handlers work on. Execute shows the cell's menu. Bypass changes may
 * arrive on another thread and are then posted to the model's thread.
 */
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/CCapturePluginAsImpulseAction.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellFilesMenu.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"
#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringFineEditDialog.h"
#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"
#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/AppEngine/GUIActions/CLaunchColorDialogAction.h"
#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/DataModel/Exposure/CCustomPropertyValueTarget.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"
#include "Korva/AppEngine/GUIActions/CObjectDataReceiver.h"
#include "Korva/AppEngine/GUIActions/CObjectFileActions.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/Menus/CPopupMenu.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"
#include "Korva/System/Clipboard/CClipboard.h"

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::IAudioPluginPropertyValue;

// An empty id means the skin configured no such object: the answer is null without a lookup, so
// nothing is reported as missing.
template <class I>
I* Bind(IAppModelConnect& model, const std::string& id, Core::IMessageLog* log, const char* kind)
{
  return id.empty() ? nullptr : GetTypedObject<I>(model, id.c_str(), log, kind);
}

// A value without the delay-load interface counts as not loading, so a cell holding one without a
// plug-in is shown as an error at once.
bool IsLoading(const DataModel::Objects::IDynamicPropertyValue& value)
{
  const auto* delayed = static_cast<const DataModel::Objects::IDelayLoadedPropertyValue*>(
      value.GetInterface(DataModel::Objects::IDelayLoadedPropertyValue::GetInterfaceId()));
  return delayed != nullptr && delayed->IsLoading();
}

// A cell whose plug-in is not there keeps showing which plug-in it is (the
// error parameter lets the skin mark it); a value that names none says it
// is missing.
std::string MissingPluginText(const IAudioPluginPropertyValue& value)
{
  const char* name = value.GetPluginName();
  return name != nullptr && *name != '\0' ? name : "Plug-In Missing!";
}

} // namespace

// The config has been moved into m_config, so the body reads only the member. The scan, colour and
// cell file actions are made only when the config names something for them and stay null
// otherwise. The capture action is made in every case, which is why Disconnect calls it without a
// check.
CLoadAudioPluginAction::CLoadAudioPluginAction(SConfig config, Core::ICapture* skinCapture,
                                               IPluginEditorWindowFactory* windows, Core::ICommand* changeCommand)
    : m_config(std::move(config)), m_skinCapture(skinCapture), m_clipboard(&System::CClipboard::GetInstance()),
      m_windows(windows), m_changeCommand(changeCommand)
{
  m_captureAction = std::make_unique<CCapturePluginAsImpulseAction>();
  m_captureAction->SetObjectIds(m_config.pluginPropertyId, m_config.sampleRateParamId, m_config.maxBlockSizeParamId);
  if (!m_config.scannerOutputPath.empty())
    m_scanAction = std::make_unique<CScanPluginsAction>(m_config.scannerOutputPath);
  if (!m_config.colorId.empty())
    m_colorAction = std::make_unique<GUIActions::CLaunchColorDialogAction>(m_config.colorId.c_str());
  if (!m_config.cellFileAttributes.empty())
  {
    // One set of attributes feeds both the save and the load action, and the files menu gets the
    // same configured pairs, so the three agree on what a cell file is.
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : m_config.cellFileAttributes)
      attributes.SetValue(name.c_str(), value.c_str());
    m_saveCellAction = std::make_unique<GUIActions::CLaunchObjectDialogAction>(true, attributes);
    m_loadCellAction.reset(GUIActions::CLoadObjectActionFactory().CreateTypedAction(attributes));
    m_cellFiles = std::make_unique<CCellFilesMenu>(m_config.cellFileAttributes);
  }
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
  // The model's wrapper disconnects first; an action destroyed connected
  // still cancels its posts and lets its listeners go behind their queue.
  Disconnect();
}

bool CLoadAudioPluginAction::Connect(IAppModelConnect& model)
{
  // Connecting again without this would add the listeners a second time and overwrite pointers
  // whose listeners were still registered.
  Disconnect();
  Core::IMessageLog* log = GetMessageLog();
  m_invoker = model.GetThreadInvoker();
  m_timers = model.GetTimerProvider();
  // Posts go through this wrapper so that those still queued can be cancelled when Disconnect
  // destroys it. Without an invoker it stays null, and OnProcessorBypassChanged tests for that
  // before posting.
  if (m_invoker != nullptr)
    m_posts = std::make_unique<System::CCancellableThreadInvoker>(m_invoker);
  // The cell is looked up twice: here as a writable property and without a log, then as a
  // read-only one with the log. A cell that offers only the read-only interface still shows its
  // plug-in; m_cell is then null, which keeps file drops off.
  if (!m_config.pluginPropertyId.empty())
    m_cell = static_cast<DataModel::ICaptureCustomProperty*>(GetTypedObject(
        model, m_config.pluginPropertyId.c_str(), nullptr, ObjectKinds::kProperty,
        Runtime::TInterfaceTraits<DataModel::ICaptureCustomProperty>::GetInterfaceId()));
  const auto* readOnlyCell =
      GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_config.pluginPropertyId.c_str(), log,
                                                             ObjectKinds::kProperty);
  ConnectFileDrops(model);
  auto& mapping = m_mapping.bindings;
  mapping.cell = readOnlyCell;
  // With -1 configured, an ordinary cell property "dsp.input_property5" gets index 5, the number
  // under which the mapping knows this cell.
  mapping.pluginIndex = DerivePluginIndex(m_config.pluginIndex, m_config.pluginPropertyId,
                                          readOnlyCell != nullptr ? readOnlyCell->GetInfo().GetMetadata() : nullptr);
  mapping.invoker = m_invoker;
  mapping.skinCapture = m_skinCapture;
  m_sampleRate = Bind<DataModel::IConstCaptureParam>(model, m_config.sampleRateParamId, log, ObjectKinds::kParameter);
  m_maxBlockSize =
      Bind<DataModel::IConstCaptureParam>(model, m_config.maxBlockSizeParamId, log, ObjectKinds::kParameter);
  m_alive = Bind<DataModel::IConstCaptureParam>(model, "alive", log, ObjectKinds::kParameter);
  // The cell's channels, for "Audio I/O..."; a model may not have them.
  m_connectedInputs = Bind<DataModel::IConstCaptureParam>(model, "dsp.connected_inputs_count", nullptr,
                                                          ObjectKinds::kParameter);
  m_connectedOutputs = Bind<DataModel::IConstCaptureParam>(model, "dsp.connected_outputs_count", nullptr,
                                                           ObjectKinds::kParameter);
  mapping.alive = m_alive;
  m_name = Bind<DataModel::ICaptureString>(model, m_config.nameStringId, log, ObjectKinds::kWritableString);
  m_customName =
      Bind<DataModel::ICaptureString>(model, m_config.customNameStringId, log, ObjectKinds::kWritableString);
  m_error = Bind<DataModel::ICaptureParam>(model, m_config.errorParamId, log, ObjectKinds::kWritableParameter);
  m_loaded = Bind<DataModel::ICaptureParam>(model, m_config.loadedParamId, log, ObjectKinds::kWritableParameter);
  m_bypass = Bind<DataModel::ICaptureParam>(model, m_config.bypassParamId, log, ObjectKinds::kWritableParameter);
  m_showEditor =
      Bind<DataModel::ICaptureParam>(model, m_config.showEditorParamId, log, ObjectKinds::kWritableParameter);
  m_editorLeft =
      Bind<DataModel::ICaptureParam>(model, m_config.editorLeftParamId, log, ObjectKinds::kWritableParameter);
  m_editorTop = Bind<DataModel::ICaptureParam>(model, m_config.editorTopParamId, log, ObjectKinds::kWritableParameter);
  m_alwaysOnTop =
      Bind<DataModel::IConstCaptureParam>(model, m_config.alwaysOnTopParamId, log, ObjectKinds::kParameter);
  m_zoom = Bind<DataModel::IConstCaptureParam>(model, "gui.actual_zoom", nullptr, ObjectKinds::kParameter);
  m_widget = Bind<GUI::IWidget>(model, "korvaUI.widget", nullptr, ObjectKinds::kObject);
  // An empty id keeps an entry with neither action nor check, while an id that does not bind is
  // dropped. Checks are paired by the position in the config, not in m_extraEntries: with the ids
  // "a", "missing", "b", the entry of "b" ends up second but still takes the third check id.
  for (size_t i = 0; i < m_config.extraMenuActionIds.size(); ++i)
  {
    SExtraEntry entry;
    const std::string& id = m_config.extraMenuActionIds[i];
    if (!id.empty())
    {
      entry.action = Bind<DataModel::Objects::IConstAction>(model, id, log, ObjectKinds::kAction);
      if (entry.action == nullptr)
        continue;
      if (i < m_config.extraMenuCheckIds.size())
        entry.check = Bind<DataModel::IConstCaptureParam>(model, m_config.extraMenuCheckIds[i], log,
                                                          ObjectKinds::kParameter);
    }
    m_extraEntries.push_back(entry);
  }
  ConnectExtraObject(model);
  ConnectDelayedLoads();
  bool membersConnected = true;
  // Actions the config did not ask for are null here and skipped. Each one gets this action's log
  // just for its Connect and its former log back afterwards.
  for (ICustomAction* member : {static_cast<ICustomAction*>(m_colorAction.get()),
                                static_cast<ICustomAction*>(m_saveCellAction.get()),
                                static_cast<ICustomAction*>(m_loadCellAction.get()),
                                static_cast<ICustomAction*>(m_captureAction.get()),
                                static_cast<ICustomAction*>(m_scanAction.get())})
    if (member != nullptr)
    {
      // The capture binds the cell's own objects, reported above already.
      Core::IMessageLog* previous = member->SetMessageLog(member == m_captureAction.get() ? nullptr : log);
      const bool connected = member->Connect(model);
      (void)member->SetMessageLog(previous);
      // The colour and the scan are optional; the cell files' actions and
      // the capture must connect.
      if (member != m_colorAction.get() && member != m_scanAction.get())
        membersConnected = membersConnected && connected;
    }
  // Left null when undo tracking is not offered, and the null check further down then adds no
  // listener for it.
  if (m_config.trackUndoOffered)
    m_trackUndo =
        Bind<DataModel::ICaptureParam>(model, m_config.trackUndoParamId, log, ObjectKinds::kWritableParameter);
  if (!m_config.colorId.empty())
  {
    const char* const components[] = {".r", ".g", ".b"};
    // The three components are parameters of their own: a colour id "gui.cell" binds "gui.cell.r",
    // "gui.cell.g" and "gui.cell.b".
    for (int i = 0; i < 3; ++i)
      m_colors[i] = Bind<DataModel::ICaptureParam>(model, m_config.colorId + components[i], log,
                                                   ObjectKinds::kWritableParameter);
  }
  m_vstPaths = Bind<DataModel::IConstCaptureString>(model, m_config.vstPathStringId, log, ObjectKinds::kString);
  m_midiRouting =
      Bind<DataModel::ICaptureCustomProperty>(model, m_config.midiRoutingPropertyId, log, ObjectKinds::kProperty);
  mapping.message =
      Bind<DataModel::ICaptureString>(model, m_config.messageStringId, log, ObjectKinds::kWritableString);
  mapping.mapping =
      Bind<DataModel::ICaptureCustomProperty>(model, m_config.mappingPropertyId, log, ObjectKinds::kProperty);
  // Unlike the extra menu entries, a macro that does not bind still takes its place as null. Each
  // list thus keeps the positions of its config list, and an index means the same macro in all
  // three when the config lists run in parallel.
  for (const std::string& id : m_config.macroIds)
    mapping.macros.push_back(Bind<DataModel::ICaptureParam>(model, id, log, ObjectKinds::kWritableParameter));
  for (const std::string& id : m_config.macroNameIds)
    mapping.macroNames.push_back(Bind<DataModel::ICaptureString>(model, id, log, ObjectKinds::kWritableString));
  for (const std::string& id : m_config.macroEnabledIds)
    mapping.macroEnabled.push_back(Bind<DataModel::ICaptureParam>(model, id, log, ObjectKinds::kWritableParameter));

  // Listeners are added only now that every pointer the handlers read is bound. No event reports
  // the state the cell already has, so the handler is called once by hand, here and for the
  // mapping and custom name below.
  if (readOnlyCell != nullptr)
  {
    const_cast<DataModel::IConstCaptureCustomProperty*>(readOnlyCell)
        ->GetValueChangedEvent()
        .AddListener(m_onPropertyChanged);
    OnPluginPropertyChanged();
  }
  if (mapping.mapping != nullptr)
  {
    mapping.mapping->GetValueChangedEvent().AddListener(m_onMappingChanged);
    OnMappingChanged();
  }
  if (m_customName != nullptr)
  {
    m_customName->GetValueChangedEvent().AddListener(m_onCustomNameChanged);
    UpdatePluginName();
  }
  if (m_alive != nullptr)
    const_cast<DataModel::IConstCaptureParam*>(m_alive)->GetValueChangedEvent().AddListener(m_onAliveChanged);
  if (m_bypass != nullptr)
    m_bypass->GetValueChangedEvent().AddListener(m_onBypassParamChanged);
  if (m_showEditor != nullptr)
    m_showEditor->GetValueChangedEvent().AddListener(m_onShowEditorChanged);
  if (m_trackUndo != nullptr)
    m_trackUndo->GetValueChangedEvent().AddListener(m_onTrackUndoParamChanged);
  if (m_widget != nullptr)
    m_widget->GetMousePositionEvent().AddListener(m_onMouseMoved);
  WatchSkinWidget(true);
  for (DataModel::ICaptureParam* coordinate : {m_editorLeft, m_editorTop})
    if (coordinate != nullptr)
      coordinate->GetValueChangedEvent().AddListener(m_onEditorPositionChanged);
  // Only the cell, the sample rate, the alive parameter and the required member actions decide the
  // result; other objects may be absent and their features stay idle. A false result does not undo
  // anything: listeners already added stay until Disconnect.
  return readOnlyCell != nullptr && m_sampleRate != nullptr && m_alive != nullptr && membersConnected;
}

// Drops need the writable cell, since m_cell is tested before the object is fetched.
// m_dropHandlers is non-null only together with m_cellObject, and Disconnect relies on this when
// it dereferences the object.
void CLoadAudioPluginAction::ConnectFileDrops(IAppModelConnect& model)
{
  Runtime::IDynamicObject* object = m_cell != nullptr ? model.GetObject(m_config.pluginPropertyId.c_str()) : nullptr;
  m_dropHandlers = object != nullptr ? model.GetFileDropHandlers() : nullptr;
  if (m_dropHandlers == nullptr)
    return;
  m_cellObject = object;
  m_dropHandlers->SetFileDropHandler(*object, *this);
}

void CLoadAudioPluginAction::Disconnect()
{
  if (m_dropHandlers != nullptr)
    m_dropHandlers->RemoveFileDropHandler(*m_cellObject, *this);
  m_dropHandlers = nullptr;
  m_cellObject = nullptr;
  auto& mapping = m_mapping.bindings;
  if (mapping.cell != nullptr)
    const_cast<DataModel::IConstCaptureCustomProperty*>(mapping.cell)
        ->GetValueChangedEvent()
        .RemoveListener(&m_onPropertyChanged);
  if (mapping.mapping != nullptr)
    mapping.mapping->GetValueChangedEvent().RemoveListener(&m_onMappingChanged);
  if (m_customName != nullptr)
    m_customName->GetValueChangedEvent().RemoveListener(&m_onCustomNameChanged);
  if (m_alive != nullptr)
    const_cast<DataModel::IConstCaptureParam*>(m_alive)->GetValueChangedEvent().RemoveListener(&m_onAliveChanged);
  if (m_bypass != nullptr)
    m_bypass->GetValueChangedEvent().RemoveListener(&m_onBypassParamChanged);
  if (m_showEditor != nullptr)
    m_showEditor->GetValueChangedEvent().RemoveListener(&m_onShowEditorChanged);
  if (m_trackUndo != nullptr)
    m_trackUndo->GetValueChangedEvent().RemoveListener(&m_onTrackUndoParamChanged);
  if (m_widget != nullptr)
    m_widget->GetMousePositionEvent().RemoveListener(&m_onMouseMoved);
  WatchSkinWidget(false);
  for (DataModel::ICaptureParam* coordinate : {m_editorLeft, m_editorTop})
    if (coordinate != nullptr)
      coordinate->GetValueChangedEvent().RemoveListener(&m_onEditorPositionChanged);
  ParkShownEditor();
  // The window goes before ReleasePlugin below, because the editor it shows must stay alive until
  // the window has let go of it.
  DeleteEditorWindow();
  m_parkedPlace.reset();
  DeleteRenameWindow();
  if (m_colorAction != nullptr)
    m_colorAction->Disconnect();
  if (m_saveCellAction != nullptr)
    m_saveCellAction->Disconnect();
  if (m_loadCellAction != nullptr)
    m_loadCellAction->Disconnect();
  m_captureAction->Disconnect();
  m_extraProvider.reset();
  m_extraReceiver.reset();
  DisconnectDelayedLoads();
  if (m_scanAction != nullptr)
    m_scanAction->Disconnect();
  // The listeners go behind what is queued for them on the model's thread,
  // so the invoker is forgotten only after the release.
  ReleasePlugin();
  m_posts.reset();
  m_invoker = nullptr;
  // Emptied only now: removing the listeners above needed the cell and mapping pointers, and
  // ReleasePlugin has just had m_mapping delete its learners and mapped parameters.
  mapping = CCellMacroMapping::SBindings();
  m_cell = nullptr;
  m_sampleRate = nullptr;
  m_maxBlockSize = nullptr;
  m_alive = nullptr;
  m_connectedInputs = nullptr;
  m_connectedOutputs = nullptr;
  m_name = nullptr;
  m_customName = nullptr;
  m_error = nullptr;
  m_loaded = nullptr;
  m_bypass = nullptr;
  for (auto*& color : m_colors)
    color = nullptr;
  m_midiRouting = nullptr;
  m_vstPaths = nullptr;
  m_extraEntries.clear();
  m_showEditor = nullptr;
  m_editorLeft = nullptr;
  m_editorTop = nullptr;
  m_alwaysOnTop = nullptr;
  m_zoom = nullptr;
  m_widget = nullptr;
  m_trackUndo = nullptr;
  m_timers = nullptr;
  // A rebuild put off in this connection must not run on the first alive change of the next one.
  m_mappingRebuildPending = false;
}

void CLoadAudioPluginAction::Execute()
{
  if (m_mapping.bindings.cell == nullptr || m_sampleRate == nullptr || m_widget == nullptr)
    return;
  const std::vector<SCellMenuEntry> entries = CellMenu::Build(*this);
  GUI::CPopupMenu menu;
  CellMenu::Fill(entries, menu);
  const Core::C2DPoint origin = m_widget->GetScreenPosition();
  // The mouse position is relative to the widget and the menu wants screen coordinates: a widget
  // at (100, 50) with the mouse at (20, 10) opens it at (120, 60).
  const Core::C2DPoint at(origin.GetX() + m_lastMouse.GetX(), origin.GetY() + m_lastMouse.GetY());
  // The capture spans the whole time the menu is tracked, so that changes made from it meanwhile
  // form one undo step.
  if (m_skinCapture != nullptr)
    m_skinCapture->BeginCapture();
  (void)menu.TrackPopup(*m_widget, at);
  if (m_skinCapture != nullptr)
    m_skinCapture->EndCapture();
}

// Reads the cell afresh on each call, so the pointer is good only for the current value. Null
// means no cell is bound or its value is not a plug-in value, which the callers treat as an empty
// cell.
const IAudioPluginPropertyValue* CLoadAudioPluginAction::GetCellValue() const
{
  const auto* cell = m_mapping.bindings.cell;
  return cell != nullptr ? static_cast<const IAudioPluginPropertyValue*>(
                               cell->GetValue().GetInterface(IAudioPluginPropertyValue::GetInterfaceId()))
                         : nullptr;
}

bool CLoadAudioPluginAction::IsAlive() const
{
  // A model without the parameter counts as alive, so updates are not held back for good.
  return m_alive == nullptr || m_alive->GetValue() != 0.0;
}

void CLoadAudioPluginAction::SetCaptured(DataModel::ICaptureParam* param, double value)
{
  if (param == nullptr)
    return;
  param->BeginCapture();
  param->SetValue(value);
  param->EndCapture();
}

// Swaps the held plug-in for the one the cell now has. The old one is detached from the window and
// released first, then the new one is referenced and hooked up, and name, loaded state and editor
// follow at the end, when GetHeldPlugin already answers for the new state.
void CLoadAudioPluginAction::OnPluginPropertyChanged()
{
  const IAudioPluginPropertyValue* value = GetCellValue();
  Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>* holder = value != nullptr ? value->GetPlugin() : nullptr;
  // A clone sharing the running instance (a changed option that did not
  // reload): nothing to follow.
  if (holder != nullptr && holder == m_plugin)
    return;
  // Asked before anything below closes the window or empties its editor, as the answer would be
  // lost afterwards.
  const bool editorWanted = IsEditorShown() || TakeParkedEditor(holder);
  m_lastPresetFile.clear();
  if (m_plugin != nullptr)
  {
    // Emptied: the window goes, centred next time, as one undo step.
    if (m_window != nullptr && holder == nullptr)
    {
      DeleteEditorWindow();
      SetCaptured(m_editorLeft, kNoPosition);
      SetCaptured(m_editorTop, kNoPosition);
      if (m_showEditor != nullptr)
      {
        if (m_skinCapture != nullptr)
          m_skinCapture->BeginCapture();
        SetShowEditorParam(false);
        if (m_skinCapture != nullptr)
          m_skinCapture->EndCapture();
      }
    }
    else if (m_window != nullptr)
      m_window->SetEditor(nullptr, nullptr, m_widget);
    // By now the window is deleted or shows no editor, which ReleasePlugin requires of its
    // callers.
    ReleasePlugin();
  }
  if (holder != nullptr)
  {
    // This reference is the action's own and keeps the plug-in alive even when the property drops
    // it; ReleasePlugin gives it back.
    holder->AddRef();
    m_plugin = holder;
  }
  // With a plug-in the error parameter is 0. Without one it is 1 only when the cell has a plug-in
  // value that is not still loading: an empty cell and a pending load both show 0.
  if (GetHeldPlugin() != nullptr)
  {
    if (m_config.trackUndoOffered)
      HookUndoTracking();
    SetCaptured(m_error, 0.0);
    WatchFailure(true);
    // The new plug-in's own bypass state wins over what the parameter showed for the previous one,
    // but only while the model is alive.
    if (m_bypass != nullptr && IsAlive())
      SetCaptured(m_bypass, GetHeldPlugin()->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
    LinkBypass();
    if (m_learnMode)
      m_mapping.CreateParamLearners();
    // ReleasePlugin deleted the mapped parameters of the former plug-in, so they are built anew
    // although the mapping itself did not change.
    OnMappingChanged();
  }
  else if (m_mapping.bindings.cell != nullptr)
    SetCaptured(m_error, value != nullptr && !IsLoading(m_mapping.bindings.cell->GetValue()) ? 1.0 : 0.0);
  UpdatePluginName();
  SetCaptured(m_loaded, GetHeldPlugin() != nullptr ? 1.0 : 0.0);
  if (GetHeldPlugin() == nullptr)
    return;
  if (editorWanted)
    OpenEditorWindow();
  else
    CloseEditorWindow();
}

void CLoadAudioPluginAction::OnMappingChanged()
{
  if (m_alive != nullptr && m_alive->GetValue() == 0.0)
  {
    // While the model is not alive the mapped parameters are dropped, not kept stale, and the flag
    // leaves the rebuild to OnAliveChanged.
    m_mapping.DeleteMappedParameters();
    m_mappingRebuildPending = true;
    return;
  }
  m_mapping.RebuildMappedParameters();
}

void CLoadAudioPluginAction::OnAliveChanged()
{
  const bool alive = IsAlive();
  if (m_window != nullptr && alive)
  {
    ApplyEditorPosition();
    // The window stays hidden only when the show parameter exists, reactions to it are on and its
    // value is 0; in the other cases it is shown.
    m_window->Show(m_showEditor == nullptr || !m_editorParamReaction || m_showEditor->GetValue() != 0.0);
  }
  m_mapping.SetMappedEnabled(alive);
  if (alive && m_mappingRebuildPending)
  {
    m_mappingRebuildPending = false;
    m_mapping.RebuildMappedParameters();
  }
}

void CLoadAudioPluginAction::UpdatePluginName()
{
  if (m_name == nullptr)
    return;
  std::string text;
  // With a plug-in held, a custom name that is not empty wins over the product name. Without one
  // the text tells three cases apart: an empty cell, a load under way and a plug-in that is
  // missing. With no cell bound the name is left as it is.
  if (GetHeldPlugin() != nullptr)
  {
    const char* custom = m_customName != nullptr ? m_customName->GetValue() : nullptr;
    text = custom != nullptr && *custom != '\0' ? custom : GetHeldPlugin()->GetProductInfo().GetName();
  }
  else if (m_mapping.bindings.cell != nullptr)
  {
    if (GetCellValue() == nullptr)
      text = m_config.noPluginText;
    else if (IsLoading(m_mapping.bindings.cell->GetValue()))
      text = "Loading...";
    else
      text = MissingPluginText(*GetCellValue());
  }
  else
    return;
  m_name->BeginCapture();
  m_name->SetValue(text.c_str());
  m_name->EndCapture();
}

void CLoadAudioPluginAction::ReleasePlugin()
{
  // Learn mode ends with its plug-in: a replacement starts with learning off.
  m_learnMode = false;
  m_mapping.DeleteParamLearners();
  m_mapping.DeleteMappedParameters();
  // The event belongs to the plug-in's processor, so the listener has to go while the reference is
  // still held, before Release below.
  if (m_bypassEvent != nullptr)
    m_bypassEvent->RemoveListener(&m_onProcessorBypass);
  m_bypassEvent = nullptr;
  UnhookUndoTracking();
  WatchFailure(false);
  // The window has let go of it (callers detach the window first).
  m_genericEditor.reset();
  if (m_plugin != nullptr)
    m_plugin->Release();
  m_plugin = nullptr;
}

void CLoadAudioPluginAction::LinkBypass()
{
  if (GetHeldPlugin() == nullptr)
    return;
  // The event is remembered so that ReleasePlugin can remove the listener from the very object it
  // was added to. Adding without a release between would leave the earlier registration behind.
  m_bypassEvent = &GetHeldPlugin()->GetAudioProcessor().GetBypassChangedEvent();
  m_bypassEvent->AddListener(m_onProcessorBypass);
}

void CLoadAudioPluginAction::OnProcessorBypassChanged()
{
  // On the model's thread the parameter can be written at once; any other thread has to post,
  // since model parameters are written on the model's thread.
  if (m_invoker != nullptr && m_invoker->IsCurrentThread())
  {
    UpdateBypassParam();
    return;
  }
  // One post at a time: a burst of changes on the audio thread is one
  // update on the model's.
  if (m_posts != nullptr && !m_bypassUpdatePosted.exchange(true))
    m_posts->InvokeAsync(&m_updateBypass, false);
}

void CLoadAudioPluginAction::UpdateBypassParam()
{
  // Cleared before the state is read: a change that comes during the update posts again and is not
  // lost.
  m_bypassUpdatePosted.store(false);
  if (m_bypass != nullptr && IsAlive() && GetHeldPlugin() != nullptr)
    SetCaptured(m_bypass, GetHeldPlugin()->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OnBypassParamChanged()
{
  // The parameter is a switch here: every value other than 0 bypasses.
  if (m_bypass != nullptr && GetHeldPlugin() != nullptr)
    GetHeldPlugin()->GetAudioProcessor().SetBypass(m_bypass->GetValue() != 0.0);
}

void CLoadAudioPluginAction::ToggleBypass()
{
  if (GetHeldPlugin() == nullptr)
    return;
  Audio::Plugin::IAudioProcessor& processor = GetHeldPlugin()->GetAudioProcessor();
  // The processor's state is what gets inverted, not the parameter's, so the toggle is right even
  // when the parameter lags behind or is not configured.
  const bool bypassed = !processor.IsBypassed();
  processor.SetBypass(bypassed);
  SetCaptured(m_bypass, bypassed ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::SetLearnMode(bool on)
{
  m_learnMode = on;
  // Turning learning on or off acts on the mapping at once, while m_learnMode lets later handlers
  // know which state is wanted.
  if (on)
    m_mapping.CreateParamLearners();
  else
    m_mapping.DeleteParamLearners();
}

Audio::DSP::AudioInitSettings CLoadAudioPluginAction::MakeAudioInitConfig() const
{
  Audio::DSP::AudioInitSettings settings;
  // A parameter that is not bound gives 0. The block size loses any fraction in the cast, so 512.9
  // becomes 512.
  settings.sampleRate = m_sampleRate != nullptr ? m_sampleRate->GetValue() : 0.0;
  settings.maxBlockSize = m_maxBlockSize != nullptr ? static_cast<int>(m_maxBlockSize->GetValue()) : 0;
  settings.offline = false;
  return settings;
}

} // namespace Korva::AppEngine::HostingActions
