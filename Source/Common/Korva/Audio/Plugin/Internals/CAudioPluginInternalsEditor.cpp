// The editor side of CAudioPluginInternalsBase: the editor it owns, the
// connection record the editor and the model get, the undo history, the
// plug-in-wide capture, the display and update hooks of the core's items and
// the options that move work to the main thread.
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Editor/PluginEditorHooks.h"
#include "Korva/Audio/Plugin/Atomics/TAtomicValue.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/DataModel/Capture/CMTCapture.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/CCopyOnUseMetadata.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using CParam = CAudioPluginInternalsBase::CParam;
using CParamPtrs = std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>>;

// The metadata values whose change alters how a host shows a parameter.
constexpr const char* kDisplayValueItems[] = {"display_name", "unit", "positions_count", "default_value"};
constexpr const char* kDisplayEventItem = "display_changed";
constexpr const char* kUpdateTriggersItem = "update_triggers";
constexpr const char* kSelfPluginItem = "self_plugin";
constexpr const char* kUndoContext = "Undo";
// Metadata of metadata is followed this deep, whatever a saved form nests.
constexpr int kMaxMetadataDepth = 4;

const char* EventProviderId()
{
  return Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId();
}

bool IsUndoable(const DataModel::IConstObjectInfo& info)
{
  return DataModel::CDataModelPersistencyPolicy::GetInstance().IsPersistent(&info, kUndoContext);
}

bool IsTrigger(const DataModel::Objects::IConstParamInfo& info)
{
  return info.GetType() == DataModel::Objects::kTrigger;
}

// The private input parameters as the writable collection of the record,
// and the private output parameters, read-only.
using CPrivateParamsView = Containers::TPointersVectorView<CParam, CParamPtrs::value_type>;
using CPrivateOutputsView =
    Containers::TConstPointersVectorView<IPluginGUIConnections::CConstParam, CParamPtrs::value_type>;

// A setting of the internals kept in an atomic of theirs, seen as an
// observable value. The event fires for changes made through the view, and
// for those made elsewhere (a state read) once Refresh sees them.
template <typename T>
class TSettingView : public virtual Core::TIValue<T>
{
public:
  using CGet = T (*)(CAudioPluginInternalsBase& owner);
  using CSet = void (*)(CAudioPluginInternalsBase& owner, T value);

  TSettingView(CAudioPluginInternalsBase& owner, CGet get, CSet set)
      : m_owner(owner), m_get(get), m_set(set), m_seen(get(owner))
  {}
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  T GetValue() const override { return m_get(m_owner); }
  void SetValue(T value) override
  {
    m_set(m_owner, value);
    Refresh();
  }
  void Refresh()
  {
    if (m_seen.exchange(m_get(m_owner)) != m_get(m_owner))
      m_changed.Notify();
  }

private:
  CAudioPluginInternalsBase& m_owner;
  CGet m_get;
  CSet m_set;
  std::atomic<T> m_seen;
  System::CMTEventProvider m_changed;
};

// A metadata item the internals listen to (or hold, for its own metadata),
// handed back to its metadata when they stop.
enum class EHookKind
{
  kValue,        // its value-changed event
  kEvent,        // an event item
  kBeginCapture, // the begin and end events of its capture
  kEndCapture,
  kInfo,         // held only: its metadata is followed in turn
};

struct SMetadataHook
{
  const Runtime::IClonableNamedObjectsFactory* metadata = nullptr;
  void* item = nullptr;
  EHookKind kind = EHookKind::kValue;
  Core::IEventProvider* event = nullptr;
  Core::ICommand* command = nullptr;
};

struct SListening
{
  Core::IEventProvider* provider;
  Core::ICommand* command;
};

void StopListening(std::vector<SListening>& listening)
{
  for (auto it = listening.rbegin(); it != listening.rend(); ++it)
    it->provider->RemoveListener(it->command);
  listening.clear();
}

const char* InterfaceIdOf(EHookKind kind)
{
  switch (kind)
  {
  case EHookKind::kValue:
    return DataModel::Ids::kIValueChangedEventProvider;
  case EHookKind::kEvent:
    return EventProviderId();
  case EHookKind::kBeginCapture:
  case EHookKind::kEndCapture:
    return DataModel::Ids::kIConstCapture;
  case EHookKind::kInfo:
    return DataModel::Ids::kIConstObjectInfo;
  }
  return nullptr;
}

// Nested items are released before the items whose metadata holds them.
void ReleaseHooks(std::vector<SMetadataHook>& hooks)
{
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
  {
    SMetadataHook& hook = *it;
    if (hook.event != nullptr)
      hook.event->RemoveListener(hook.command);
    const char* id = InterfaceIdOf(hook.kind);
    switch (hook.kind)
    {
    case EHookKind::kValue:
      DataModel::ReleaseMetadataItem<Core::IValueChangedEventProvider>(hook.metadata, hook.item, id);
      break;
    case EHookKind::kEvent:
      DataModel::ReleaseMetadataItem<Core::IEventProvider>(hook.metadata, hook.item, id);
      break;
    case EHookKind::kBeginCapture:
    case EHookKind::kEndCapture:
      DataModel::ReleaseMetadataItem<Core::IConstCapture>(hook.metadata, hook.item, id);
      break;
    case EHookKind::kInfo:
      DataModel::ReleaseMetadataItem<DataModel::IConstObjectInfo>(hook.metadata, hook.item, id);
      break;
    }
  }
  hooks.clear();
}

// Follows the metadata item name of metadata with command (none for an
// info that is only held); null when there is no such item.
void* HookMetadataItem(std::vector<SMetadataHook>& hooks, const Runtime::IClonableNamedObjectsFactory* metadata,
                       const char* name, EHookKind kind, Core::ICommand* command)
{
  SMetadataHook hook;
  hook.metadata = metadata;
  hook.kind = kind;
  hook.item = DataModel::CreateMetadataItem(metadata, name, InterfaceIdOf(kind));
  if (hook.item == nullptr)
    return nullptr;
  switch (kind)
  {
  case EHookKind::kValue:
    hook.event = &static_cast<Core::IValueChangedEventProvider*>(hook.item)->GetValueChangedEvent();
    break;
  case EHookKind::kEvent:
    hook.event = static_cast<Core::IEventProvider*>(hook.item);
    break;
  case EHookKind::kBeginCapture:
    hook.event = &static_cast<Core::IConstCapture*>(hook.item)->GetBeginCaptureEvent();
    break;
  case EHookKind::kEndCapture:
    hook.event = &static_cast<Core::IConstCapture*>(hook.item)->GetEndCaptureEvent();
    break;
  case EHookKind::kInfo:
    break;
  }
  hook.command = command;
  if (hook.event != nullptr)
    hook.event->AddListener(command);
  hooks.push_back(hook);
  return hook.item;
}

// The text of a string metadata item, empty without one.
std::string ReadMetadataText(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name)
{
  void* item = DataModel::CreateMetadataItem(metadata, name, DataModel::Ids::kIConstCaptureString);
  if (item == nullptr)
    return {};
  const char* value = static_cast<DataModel::IConstCaptureString*>(item)->GetValue();
  std::string text = value != nullptr ? value : "";
  DataModel::ReleaseMetadataItem<DataModel::IConstCaptureString>(metadata, item,
                                                                 DataModel::Ids::kIConstCaptureString);
  return text;
}
} // namespace

class CAudioPluginInternalsBase::CEditorSide : private DataModel::Objects::CCopyOnUseMetadata::ICopyWatcher
{
public:
  explicit CEditorSide(CAudioPluginInternalsBase& owner);
  CEditorSide(const CEditorSide&) = delete;
  CEditorSide& operator=(const CEditorSide&) = delete;
  ~CEditorSide();

  void SetEditor(ICustomPluginGUI* newEditor);
  void SetMainThreadInvoker(System::IThreadInvoker* invoker);
  void Connect(IPluginGUIConnections::CConstParams* outputParams);
  void Disconnect();
  // False when there is no main thread to post to (a plug-in in a host
  // that gave none).
  bool PostMainThreadWork();
  void DeliverDeferred();

  CAudioPluginInternalsBase& owner;
  // The editor's events are followed while it is here (m_editorListening).
  std::unique_ptr<ICustomPluginGUI> editor;
  PluginOptions options;
  // Read by the timers on the message-loop thread.
  std::atomic<bool> mainThreadPresetRequests{false};
  std::atomic<bool> mainThreadValueRelease{false};
  IAudioEngineControl* engine = nullptr;
  CGUIConnections connections;
  bool connected = false;
  Serialization::CIncrementalHistoryManager history;
  DataModel::CMTCapture capture;
  System::CMTEventProvider undoableChange;
  std::atomic<bool> displayChanged{false};
  std::atomic<bool> updateTriggered{false};

  TAtomicValue<int> inputChannels;
  TAtomicValue<int> outputChannels;
  TAtomicValue<int> inputBuses;
  TAtomicValue<int> outputBuses;
  TAtomicValue<int> latency;
  TAtomicValue<double> sampleRate;
  TAtomicValue<double> maxBlockSize;
  TSettingView<bool> useGlobalInputSettings;
  TSettingView<bool> useGlobalOutputSettings;
  TSettingView<int> programChangeChannel;
  TSettingView<bool> cycleInBank;
  CPrivateParamsView privateInputs;
  CPrivateOutputsView privateOutputs;

  Core::TCommand<CEditorSide> stateChangedCommand{this, &CEditorSide::OnStateChanged};
  Core::TCommand<CEditorSide> undoableCommand{this, &CEditorSide::OnUndoableChange};
  Core::TCommand<CEditorSide> captureBegunCommand{this, &CEditorSide::OnCaptureBegun};
  Core::TCommand<CEditorSide> captureEndedCommand{this, &CEditorSide::OnCaptureEnded};
  Core::TCommand<CEditorSide> displayCommand{this, &CEditorSide::OnParameterDisplayChanged};
  Core::TCommand<CEditorSide> updateTriggerCommand{this, &CEditorSide::OnUpdateTrigger};
  Core::TCommand<CEditorSide> editorIdleCommand{this, &CEditorSide::OnEditorIdle};
  Core::TCommand<CEditorSide> mainThreadCommand{this, &CEditorSide::OnMainThreadWork};
  Core::TCommand<CEditorSide> settingsCommand{this, &CEditorSide::RefreshSettings};

private:
  void OnStateChanged() { owner.NotifyStateChanged(); }
  void OnUndoableChange()
  {
    if (IsInsideBlock())
      m_undoableChangeDeferred.store(true, std::memory_order_release);
    else
      undoableChange.Notify();
  }
  void OnCaptureBegun();
  void OnCaptureEnded();
  void SettleCapture();
  void OnParameterDisplayChanged() { displayChanged.exchange(true); }
  void OnUpdateTrigger() { updateTriggered.exchange(true); }
  void OnEditorIdle();
  void OnMainThreadWork();
  void DoMainThreadWork();
  void RefreshSettings();
  void RebuildMainThreadGate();
  void Listen(std::vector<SListening>& list, Core::IEventProvider& provider, Core::ICommand& command);
  template <class Object>
  void WatchInput(Object& object, const DataModel::IConstObjectInfo& info, bool trigger);
  template <class Factories>
  void WatchFactories(Factories& factories);
  void WatchInputParams();
  void HookDisplayItems(const CParamInfos& infos);
  void HookPersistentMetadata(const Runtime::IClonableNamedObjectsFactory* metadata, int depth = 0);
  bool WatchUntilCopied(const Runtime::IClonableNamedObjectsFactory* metadata, int depth);
  void OnOwnCopy(DataModel::Objects::CCopyOnUseMetadata& handle, DataModel::Objects::CMTSharedMetadata& copy) override;
  void StopWatchingCopies();
  void KeepMetadataHooks(std::vector<SMetadataHook>& hooks);
  template <class Factories>
  void HookOutputMetadata(Factories& factories);
  void HookCustomProperties();
  void FillConnections();
  void ReleaseSelfPluginValues();

  std::atomic<int> m_captureCount{0};
  // Held back inside blocks (see IsInsideBlock).
  std::atomic<bool> m_undoableChangeDeferred{false};
  std::atomic<bool> m_settleDeferred{false};
  System::IThreadInvoker* m_givenInvoker = nullptr;
  System::CCriticalSection m_gateLock;
  std::unique_ptr<DataModel::CGatedInvoker> m_mainThread KORVA_GUARDED_BY(m_gateLock);
  std::atomic<bool> m_mainThreadWorkPosted{false};
  std::vector<SListening> m_inputListening;      // for the internals' life
  std::vector<SListening> m_editorListening;     // while the editor is here
  std::vector<SListening> m_connectedListening;  // from Connect to Disconnect
  std::vector<SMetadataHook> m_displayHooks;     // for the internals' life
  // For the internals' life; the thread that copies a watched metadata adds
  // to them.
  System::CCriticalSection m_metadataHooksLock;
  std::vector<SMetadataHook> m_metadataHooks KORVA_GUARDED_BY(m_metadataHooksLock);
  // The shared metadata followed once copied, and the depth it was met at.
  struct SCopyWatch
  {
    DataModel::Objects::CCopyOnUseMetadata* handle;
    int depth;
  };
  std::vector<SCopyWatch> m_copyWatches KORVA_GUARDED_BY(m_metadataHooksLock);
  std::vector<SMetadataHook> m_triggerHooks;     // from Connect to Disconnect
  std::vector<int> m_selfPluginProperties;       // from Connect to Disconnect
};

CAudioPluginInternalsBase::CEditorSide::CEditorSide(CAudioPluginInternalsBase& owner)
    : owner(owner), history(&owner),
      useGlobalInputSettings(
          owner, [](CAudioPluginInternalsBase& o) { return o.GetMIDIInputDefault(); },
          [](CAudioPluginInternalsBase& o, bool value) { o.SetMIDIInputDefault(value); }),
      useGlobalOutputSettings(
          owner, [](CAudioPluginInternalsBase& o) { return o.GetMIDIOutputDefault(); },
          [](CAudioPluginInternalsBase& o, bool value) { o.SetMIDIOutputDefault(value); }),
      programChangeChannel(
          owner, [](CAudioPluginInternalsBase& o) { return o.m_midiHandler.GetProgramChangeChannel(); },
          [](CAudioPluginInternalsBase& o, int channel) {
            // The handler's tables have 16 channels: -1 is off, 0 omni.
            if (channel >= -1 && channel <= CMIDIInputHandler::kChannels)
              o.m_midiHandler.SetProgramChangeChannel(channel);
          }),
      cycleInBank(
          owner, [](CAudioPluginInternalsBase& o) { return o.GetCycleInBank(); },
          [](CAudioPluginInternalsBase& o, bool value) { o.SetCycleInBank(value); }),
      privateInputs(owner.m_privateParams), privateOutputs(owner.m_outputs.GetPrivateOutputParams())
{
  history.SetMaxDepth(options.undoDepth);
  history.SetIncrementalRestore(true);
  for (auto& param : owner.m_privateParams)
    WatchInput(*param, param->GetObjectInfo(), IsTrigger(param->GetInfo()));
  WatchFactories(owner.m_inputStrings);
  WatchFactories(owner.m_inputCurves);
  WatchFactories(owner.m_inputSurfaces);
  WatchFactories(owner.m_inputCustomProperties);
  for (auto& param : owner.m_outputs.GetPrivateOutputParams())
    HookPersistentMetadata(param->GetObjectInfo().GetMetadata());
  HookOutputMetadata(owner.m_outputs.GetStrings());
  HookOutputMetadata(owner.m_outputs.GetCurves());
  HookOutputMetadata(owner.m_outputs.GetSurfaces());
  HookOutputMetadata(owner.m_outputs.GetCustomProperties());
  // A changed MIDI assignment is part of the state and worth an undo step.
  for (auto* settings : {&owner.m_midiController.GetInputCCSettings(), &owner.m_midiController.GetOutputCCSettings()})
    for (int i = 0; i < settings->GetCount(); ++i)
    {
      Listen(m_inputListening, settings->GetAt(i)->GetChangedEvent(), stateChangedCommand);
      Listen(m_inputListening, settings->GetAt(i)->GetChangedEvent(), undoableCommand);
    }
  HookDisplayItems(owner.m_core->GetInputParamsInfo());
  HookDisplayItems(owner.m_core->GetOutputParamsInfo());
  Listen(m_inputListening, owner.m_stateChanged, settingsCommand);
}

CAudioPluginInternalsBase::CEditorSide::~CEditorSide()
{
  Disconnect();
  SetEditor(nullptr);
  StopWatchingCopies();
  {
    const Core::CScopedLock guard(m_metadataHooksLock);
    ReleaseHooks(m_metadataHooks);
  }
  ReleaseHooks(m_displayHooks);
  StopListening(m_inputListening);
}

void CAudioPluginInternalsBase::CEditorSide::Listen(std::vector<SListening>& list, Core::IEventProvider& provider,
                                                    Core::ICommand& command)
{
  provider.AddListener(&command);
  list.push_back({&provider, &command});
}

// Every change of a persistent input changes the plug-in state, one that
// an undo step would restore is worth a step, and its gestures count towards
// the plug-in's one.
template <class Object>
void CAudioPluginInternalsBase::CEditorSide::WatchInput(Object& object, const DataModel::IConstObjectInfo& info,
                                                        bool trigger)
{
  if (DataModel::IsPersistentObject(info))
    Listen(m_inputListening, object.GetValueChangedEvent(), stateChangedCommand);
  if (!trigger && IsUndoable(info))
    Listen(m_inputListening, object.GetValueChangedEvent(), undoableCommand);
  Listen(m_inputListening, object.GetBeginCaptureEvent(), captureBegunCommand);
  Listen(m_inputListening, object.GetEndCaptureEvent(), captureEndedCommand);
  HookPersistentMetadata(info.GetMetadata());
}

template <class Factories>
void CAudioPluginInternalsBase::CEditorSide::HookOutputMetadata(Factories& factories)
{
  for (int i = 0; i < factories.GetCount(); ++i)
    HookPersistentMetadata(factories.GetItem(i).GetObjectInfo().GetMetadata());
}

// The persistent metadata values of an item (its "locked" flag, say), and
// theirs in turn, belong to the state like the item's own value.
void CAudioPluginInternalsBase::CEditorSide::HookPersistentMetadata(
    const Runtime::IClonableNamedObjectsFactory* metadata, int depth)
{
  if (metadata == nullptr || depth >= kMaxMetadataDepth || WatchUntilCopied(metadata, depth))
    return;
  std::vector<std::string> names;
  {
    auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata);
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(factory->CreateNamesIterator());
    if (iterator == nullptr)
      return;
    for (iterator->Start(); !iterator->IsDone(); iterator->Next())
      if (const char* name = iterator->GetCurrent())
        names.emplace_back(name);
  }
  const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
  std::vector<SMetadataHook> hooks;
  for (const std::string& name : names)
  {
    const auto* info = static_cast<const DataModel::IConstObjectInfo*>(
        HookMetadataItem(hooks, metadata, name.c_str(), EHookKind::kInfo, nullptr));
    if (!policy.CanSaveMetadataItem(nullptr, metadata, name.c_str()) ||
        (info != nullptr && !DataModel::IsPersistentObject(*info)))
      continue;
    HookMetadataItem(hooks, metadata, name.c_str(), EHookKind::kValue, &stateChangedCommand);
    if (info == nullptr || IsUndoable(*info))
      HookMetadataItem(hooks, metadata, name.c_str(), EHookKind::kValue, &undoableCommand);
    HookMetadataItem(hooks, metadata, name.c_str(), EHookKind::kBeginCapture, &captureBegunCommand);
    HookMetadataItem(hooks, metadata, name.c_str(), EHookKind::kEndCapture, &captureEndedCommand);
    // Kept before the nested ones, which are released first.
    KeepMetadataHooks(hooks);
    if (info != nullptr)
      HookPersistentMetadata(info->GetMetadata(), depth + 1);
  }
  KeepMetadataHooks(hooks);
}

void CAudioPluginInternalsBase::CEditorSide::KeepMetadataHooks(std::vector<SMetadataHook>& hooks)
{
  const Core::CScopedLock guard(m_metadataHooksLock);
  m_metadataHooks.insert(m_metadataHooks.end(), hooks.begin(), hooks.end());
  hooks.clear();
}

// Metadata that shares a module-wide prototype until one of its entries may
// change cannot change before: following its entries now would only make
// the instance's own copy of them. It is followed from the moment the copy
// is made (OnOwnCopy); false when it has its copy already.
bool CAudioPluginInternalsBase::CEditorSide::WatchUntilCopied(const Runtime::IClonableNamedObjectsFactory* metadata,
                                                              int depth)
{
  auto* handle = dynamic_cast<DataModel::Objects::CCopyOnUseMetadata*>(
      const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata));
  if (handle == nullptr)
    return false;
  {
    const Core::CScopedLock guard(m_metadataHooksLock);
    m_copyWatches.push_back({handle, depth});
  }
  if (handle->WatchCopy(this))
    return true;
  const Core::CScopedLock guard(m_metadataHooksLock);
  const auto watch = std::find_if(m_copyWatches.rbegin(), m_copyWatches.rend(),
                                  [handle](const SCopyWatch& entry) { return entry.handle == handle; });
  if (watch != m_copyWatches.rend())
    m_copyWatches.erase(std::next(watch).base());
  return false;
}

// On the thread that makes the copy, before anyone can reach it through the
// handle, so no change of it goes unseen.
void CAudioPluginInternalsBase::CEditorSide::OnOwnCopy(DataModel::Objects::CCopyOnUseMetadata& handle,
                                                       DataModel::Objects::CMTSharedMetadata& copy)
{
  int depth = -1;
  {
    const Core::CScopedLock guard(m_metadataHooksLock);
    for (auto it = m_copyWatches.begin(); it != m_copyWatches.end(); ++it)
      if (it->handle == &handle)
      {
        depth = it->depth;
        m_copyWatches.erase(it);
        break;
      }
  }
  if (depth >= 0)
    HookPersistentMetadata(&copy, depth);
}

// Not under the hooks' lock: a copy being made holds its handle's lock and
// waits for ours.
void CAudioPluginInternalsBase::CEditorSide::StopWatchingCopies()
{
  std::vector<SCopyWatch> watches;
  {
    const Core::CScopedLock guard(m_metadataHooksLock);
    watches = m_copyWatches;
  }
  for (const SCopyWatch& watch : watches)
    (void)watch.handle->WatchCopy(nullptr);
  const Core::CScopedLock guard(m_metadataHooksLock);
  m_copyWatches.clear();
}

template <class Factories>
void CAudioPluginInternalsBase::CEditorSide::WatchFactories(Factories& factories)
{
  for (int i = 0; i < factories.GetCount(); ++i)
    WatchInput(factories.GetItem(i), factories.GetItem(i).GetObjectInfo(), /*trigger=*/false);
}

void CAudioPluginInternalsBase::CEditorSide::HookDisplayItems(const CParamInfos& infos)
{
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    const Runtime::IClonableNamedObjectsFactory* metadata = infos.GetAt(i)->GetMetadata();
    if (metadata == nullptr)
      continue;
    for (const char* name : kDisplayValueItems)
      HookMetadataItem(m_displayHooks, metadata, name, EHookKind::kValue, &displayCommand);
    HookMetadataItem(m_displayHooks, metadata, kDisplayEventItem, EHookKind::kEvent, &displayCommand);
  }
}

// The host-facing parameters ("Bypass" first): their changes reach the core
// through the internals' own callbacks; here they count for undo and for
// the plug-in's gesture.
void CAudioPluginInternalsBase::CEditorSide::WatchInputParams()
{
  CParams* params = owner.m_inputParams;
  if (params == nullptr)
    return;
  for (int i = 0; i < params->GetCount(); ++i)
  {
    CParam& param = *params->GetAt(i);
    if (!IsTrigger(param.GetInfo()) && IsUndoable(param.GetObjectInfo()))
      Listen(m_connectedListening, param.GetValueChangedEvent(), undoableCommand);
    Listen(m_connectedListening, param.GetBeginCaptureEvent(), captureBegunCommand);
    Listen(m_connectedListening, param.GetEndCaptureEvent(), captureEndedCommand);
  }
}

// "update_triggers" names metadata events of the property ("a;b") that ask
// the core to update; "self_plugin" makes the property hold this very
// plug-in, when the hosting layer installed the means to.
void CAudioPluginInternalsBase::CEditorSide::HookCustomProperties()
{
  auto& properties = owner.m_inputCustomProperties;
  for (int i = 0; i < properties.GetCount(); ++i)
  {
    auto& property = properties.GetItem(i);
    const Runtime::IClonableNamedObjectsFactory* metadata = property.GetObjectInfo().GetMetadata();
    if (metadata == nullptr)
      continue;
    const std::string triggers = ReadMetadataText(metadata, kUpdateTriggersItem);
    size_t start = 0;
    while (start <= triggers.size() && !triggers.empty())
    {
      const size_t end = std::min(triggers.find(';', start), triggers.size());
      const std::string name = triggers.substr(start, end - start);
      if (!name.empty())
        HookMetadataItem(m_triggerHooks, metadata, name.c_str(), EHookKind::kEvent, &updateTriggerCommand);
      start = end + 1;
    }
    double selfPlugin = 0.0;
    if (DataModel::ReadMetadataParam(metadata, kSelfPluginItem, selfPlugin) && selfPlugin != 0.0)
      if (DataModel::Objects::IDynamicPropertyValue* value = MakeSelfPluginValue(owner))
      {
        property.SetValueAdopt(value);
        m_selfPluginProperties.push_back(i);
      }
  }
}

void CAudioPluginInternalsBase::CEditorSide::SetEditor(ICustomPluginGUI* newEditor)
{
  if (editor != nullptr)
  {
    StopListening(m_editorListening);
    // Disconnected before it goes: the editor never sees a dead plug-in.
    editor->Connect(nullptr);
    {
      // The gate may post to the editor itself: closed first, so the timer
      // never reaches a deleted editor (rebuilt below).
      const Core::CScopedLock guard(m_gateLock);
      m_mainThread.reset();
    }
    editor.reset();
  }
  editor.reset(newEditor);
  if (editor != nullptr)
  {
    Listen(m_editorListening, editor->GetStateChangedEvent(), stateChangedCommand);
    Listen(m_editorListening, editor->GetUndoableChangeEvent(), undoableCommand);
    Listen(m_editorListening, editor->GetBeginCaptureEvent(), captureBegunCommand);
    Listen(m_editorListening, editor->GetEndCaptureEvent(), captureEndedCommand);
    if (connected)
      editor->Connect(&connections);
  }
  RebuildMainThreadGate();
}

void CAudioPluginInternalsBase::CEditorSide::SetMainThreadInvoker(System::IThreadInvoker* invoker)
{
  m_givenInvoker = invoker;
  RebuildMainThreadGate();
}

// Commands queued for the main thread pass a gate that closes when the
// internals go or the thread changes, so a late one does nothing.
void CAudioPluginInternalsBase::CEditorSide::RebuildMainThreadGate()
{
  System::IThreadInvoker* target = m_givenInvoker;
  if (target == nullptr)
    target = dynamic_cast<System::IThreadInvoker*>(editor.get());
  const Core::CScopedLock guard(m_gateLock);
  m_mainThread.reset();
  m_mainThreadWorkPosted.store(false);
  if (target != nullptr && connected)
    m_mainThread = std::make_unique<DataModel::CGatedInvoker>(target);
}

void CAudioPluginInternalsBase::CEditorSide::FillConnections()
{
  CGUIConnections& c = connections;
  c.Reset();
  DSP::IFilter& core = *owner.m_core;
  c.productInfo = &core.GetProductInfo();
  c.processInfo = &core.GetProcessInfo();
  c.SetFormatName(owner.m_formatName.c_str());
  c.connectedInputsCount = &inputChannels;
  c.connectedOutputsCount = &outputChannels;
  c.inputBusesCount = &inputBuses;
  c.outputBusesCount = &outputBuses;
  c.latency = &latency;
  c.inputParams = owner.m_inputParams;
  c.privateInputParams = &privateInputs;
  c.inputStrings = &owner.m_inputStrings;
  c.inputCurves = &owner.m_inputCurves;
  c.inputSurfaces = &owner.m_inputSurfaces;
  c.inputCustomProperties = &owner.m_inputCustomProperties;
  c.privateOutputParams = &privateOutputs;
  c.outputStrings = &owner.m_outputs.GetStrings();
  c.outputCurves = &owner.m_outputs.GetCurves();
  c.outputSurfaces = &owner.m_outputs.GetSurfaces();
  c.outputCustomProperties = &owner.m_outputs.GetCustomProperties();
  c.presetState = &owner;
  c.history = &history;
  c.parameterEditedEvent = &undoableChange;
  c.modelRefreshEvent = &owner.m_stateChanged;
  c.midiController = &owner.m_midiController;
  c.midiControllerInfo = &owner.m_midiControllerInfo;
  c.globalSettings = owner.m_defaults;
  c.useGlobalInputSettings = &useGlobalInputSettings;
  c.useGlobalOutputSettings = &useGlobalOutputSettings;
  c.programChangeSettings = &programChangeChannel;
  c.presetNavigationSettings = &cycleInBank;
  c.presetsManager = owner.m_presets.get();
  c.sampleRate = &sampleRate;
  c.maxBlockSize = &maxBlockSize;
  c.options = options;
  c.idleCommand = &editorIdleCommand;
  c.stateLock = &owner.m_transfer.GetLock();
  c.engineControl = engine;
  c.cpuMeter = options.cpuMetering ? &owner : nullptr;
  c.selectedIOConfiguration = owner.GetSelectedIOConfigurationValue();
  c.editorOpenCallback = &owner;
  c.capture = &capture;
  owner.FillGUIConnections(c);
}

void CAudioPluginInternalsBase::CEditorSide::Connect(IPluginGUIConnections::CConstParams* outputParams)
{
  Disconnect();
  FillConnections();
  connections.outputParams = outputParams;
  WatchInputParams();
  HookCustomProperties();
  connected = true;
  RebuildMainThreadGate();
  if (editor != nullptr)
    editor->Connect(&connections);
  owner.ConnectPluginModel(&connections);
}

void CAudioPluginInternalsBase::CEditorSide::Disconnect()
{
  if (!connected)
    return;
  connected = false;
  RebuildMainThreadGate();
  if (editor != nullptr)
    editor->Connect(nullptr);
  owner.ConnectPluginModel(nullptr);
  ReleaseHooks(m_triggerHooks);
  StopListening(m_connectedListening);
  ReleaseSelfPluginValues();
  connections.Reset();
}

// A value holding this plug-in follows its host-facing parameters, which go
// at disconnection: the value goes first. The core is handed the default in
// its place, so it drops its reference too.
void CAudioPluginInternalsBase::CEditorSide::ReleaseSelfPluginValues()
{
  if (m_selfPluginProperties.empty())
    return;
  auto& properties = owner.m_inputCustomProperties;
  for (int index : m_selfPluginProperties)
    properties.GetItem(index).SetValue(properties.GetItem(index).GetInfo().GetDefaultValue());
  owner.ApplyPendingChanges();
  for (int index : m_selfPluginProperties)
    properties.GetItem(index).CollectRetiredValues();
  m_selfPluginProperties.clear();
}

// Captures may begin and end on any thread. The count says how many are
// open; whoever changes it last settles the plug-in's capture to match, so
// a begin and an end racing on two threads can leave it neither open with
// none counted nor closed with one counted. The capture's own
// compare-and-swap lets each transition notify once.
void CAudioPluginInternalsBase::CEditorSide::OnCaptureBegun()
{
  m_captureCount.fetch_add(1, std::memory_order_acq_rel);
  SettleCapture();
}

void CAudioPluginInternalsBase::CEditorSide::OnCaptureEnded()
{
  int count = m_captureCount.load(std::memory_order_acquire);
  do
  {
    // An end without a begin (a gesture begun before we listened) is not
    // counted: the count never goes below zero.
    if (count <= 0)
      return;
  } while (!m_captureCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  SettleCapture();
}

void CAudioPluginInternalsBase::CEditorSide::SettleCapture()
{
  if (IsInsideBlock())
  {
    m_settleDeferred.store(true, std::memory_order_release);
    return;
  }
  for (;;)
  {
    const bool wanted = m_captureCount.load(std::memory_order_acquire) > 0;
    if (wanted == capture.IsCapturing())
      return;
    if (wanted)
      capture.BeginCapture();
    else
      capture.EndCapture();
  }
}

void CAudioPluginInternalsBase::CEditorSide::DeliverDeferred()
{
  if (m_undoableChangeDeferred.exchange(false, std::memory_order_acq_rel))
    undoableChange.Notify();
  if (m_settleDeferred.exchange(false, std::memory_order_acq_rel))
    SettleCapture();
}

void CAudioPluginInternalsBase::NotifyUndoableChange()
{
  if (m_editorSide != nullptr)
    m_editorSide->undoableCommand.Execute();
}

void CAudioPluginInternalsBase::DeliverDeferredEditorNotifications()
{
  if (m_editorSide != nullptr)
    m_editorSide->DeliverDeferred();
}

// After a state read the settings may differ from what the views last
// reported.
void CAudioPluginInternalsBase::CEditorSide::RefreshSettings()
{
  useGlobalInputSettings.Refresh();
  useGlobalOutputSettings.Refresh();
  programChangeChannel.Refresh();
  cycleInBank.Refresh();
}

// The message-loop thread asks the main thread to do what the options put
// there; one request is queued at a time.
bool CAudioPluginInternalsBase::CEditorSide::PostMainThreadWork()
{
  const Core::CScopedLock guard(m_gateLock);
  if (m_mainThread == nullptr)
    return false;
  if (m_mainThreadWorkPosted.exchange(true))
    return true;
  // A request the main thread drops unrun (its queue cancelled with the
  // editor's view) clears the flag too: later requests are posted again.
  (void)m_mainThread->PostRequest(mainThreadCommand, m_mainThreadWorkPosted);
  return true;
}

void CAudioPluginInternalsBase::CEditorSide::OnMainThreadWork()
{
  m_mainThreadWorkPosted.store(false);
  DoMainThreadWork();
}

// The editor's thread does the main-thread work itself while there is no
// main-thread invoker to queue it for.
void CAudioPluginInternalsBase::CEditorSide::OnEditorIdle()
{
  {
    const Core::CScopedLock guard(m_gateLock);
    if (m_mainThread != nullptr)
      return;
  }
  DoMainThreadWork();
}

void CAudioPluginInternalsBase::CEditorSide::DoMainThreadWork()
{
  if (mainThreadPresetRequests.load())
    owner.ServicePresetRequests();
  if (mainThreadValueRelease.load())
  {
    auto& properties = owner.m_inputCustomProperties;
    for (int i = 0; i < properties.GetCount(); ++i)
      properties.GetItem(i).CollectRetiredValues();
  }
}

void CAudioPluginInternalsBase::CEditorSideDeleter::operator()(CEditorSide* side) const
{
  delete side;
}

void CAudioPluginInternalsBase::BuildEditorSide()
{
  m_editorSide.reset(new CEditorSide(*this));
}

void CAudioPluginInternalsBase::ConnectEditorSide(IPluginGUIConnections::CConstParams* outputParams)
{
  if (m_editorSide != nullptr)
    m_editorSide->Connect(outputParams);
}

void CAudioPluginInternalsBase::DisconnectEditorSide()
{
  if (m_editorSide != nullptr)
    m_editorSide->Disconnect();
}

void CAudioPluginInternalsBase::SetEditor(ICustomPluginGUI* editor)
{
  m_editorSide->SetEditor(editor);
}

ICustomPluginGUI* CAudioPluginInternalsBase::GetEditor() const
{
  return m_editorSide != nullptr ? m_editorSide->editor.get() : nullptr;
}

void CAudioPluginInternalsBase::ApplyOptions(const PluginOptions& options)
{
  CEditorSide& side = *m_editorSide;
  side.options = options;
  side.history.SetMaxDepth(options.undoDepth);
  SetCpuMeterEnabled(options.cpuMetering);
  SetSelectableIOConfiguration(options.selectableIOConfiguration);
  if (m_presets != nullptr)
    m_presets->SetStoreStateInPresets(options.storeStateInPresets);
  side.mainThreadPresetRequests.store(options.mainThreadPresetRequests);
  // The flush timer then leaves the values the custom properties drop to
  // the main thread (a writer frees them on its own thread as well).
  side.mainThreadValueRelease.store(options.mainThreadValueRelease);
}

const PluginOptions& CAudioPluginInternalsBase::GetAppliedOptions() const
{
  return m_editorSide->options;
}

void CAudioPluginInternalsBase::SetEngine(IAudioEngineControl* engine)
{
  m_editorSide->engine = engine;
}

void CAudioPluginInternalsBase::SetMainThreadInvoker(System::IThreadInvoker* invoker)
{
  m_editorSide->SetMainThreadInvoker(invoker);
}

CGUIConnections& CAudioPluginInternalsBase::GetGUIConnections()
{
  return m_editorSide->connections;
}

Serialization::CIncrementalHistoryManager& CAudioPluginInternalsBase::GetHistory()
{
  return m_editorSide->history;
}

DataModel::CMTCapture& CAudioPluginInternalsBase::GetCapture()
{
  return m_editorSide->capture;
}

Core::IEventProvider& CAudioPluginInternalsBase::GetUndoableChangeEvent()
{
  return m_editorSide->undoableChange;
}

Core::ICommand& CAudioPluginInternalsBase::GetEditorIdleCommand()
{
  return m_editorSide->editorIdleCommand;
}

bool CAudioPluginInternalsBase::TakeDisplayChanged()
{
  return m_editorSide->displayChanged.exchange(false);
}

bool CAudioPluginInternalsBase::TakeUpdateTriggered()
{
  return m_editorSide->updateTriggered.exchange(false);
}

void CAudioPluginInternalsBase::PublishProcessingValues()
{
  if (m_editorSide == nullptr)
    return;
  CEditorSide& side = *m_editorSide;
  side.inputChannels.SetValue(m_inputChannels);
  side.outputChannels.SetValue(m_outputChannels);
  side.latency.SetValue(m_latency.load());
  side.sampleRate.SetValue(m_sampleRate);
  side.maxBlockSize.SetValue(static_cast<double>(m_maxBlockSize));
}

// The 50 ms preset-request timer, on the message-loop thread.
void CAudioPluginInternalsBase::OnPresetRequestTimer()
{
  CEditorSide* side = m_editorSide.get();
  if (side == nullptr)
    return;
  // The latency may change in any block; its value is refreshed here, off
  // the audio thread.
  side->latency.SetValue(m_latency.load());
  if (!side->mainThreadPresetRequests.load())
    ServicePresetRequests();
  else
    (void)side->PostMainThreadWork();
}

// The 100 ms flush timer, on the message-loop thread. Each factory frees
// only what nothing else references. With the custom properties' values
// left to the main thread and no main thread to post to (a host that gives
// none), this thread frees them: nothing else may call again.
void CAudioPluginInternalsBase::FlushRetiredInputValues()
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::FlushRetiredInputValues");
  for (int i = 0; i < m_inputStrings.GetCount(); ++i)
    m_inputStrings.GetItem(i).CollectRetiredValues();
  for (int i = 0; i < m_inputCurves.GetCount(); ++i)
    m_inputCurves.GetItem(i).CollectRetiredValues();
  for (int i = 0; i < m_inputSurfaces.GetCount(); ++i)
    m_inputSurfaces.GetItem(i).CollectRetiredValues();
  CEditorSide* side = m_editorSide.get();
  if (side != nullptr && side->mainThreadValueRelease.load() && side->PostMainThreadWork())
    return;
  for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
    m_inputCustomProperties.GetItem(i).CollectRetiredValues();
}

void CAudioPluginInternalsBase::PauseEditorModel()
{
  if (ICustomPluginGUI* editor = GetEditor())
    editor->PauseSkinModel();
}

void CAudioPluginInternalsBase::ResumeEditorModel()
{
  if (ICustomPluginGUI* editor = GetEditor())
    editor->ResumeSkinModel();
}

bool CAudioPluginInternalsBase::WriteEditorState(Serialization::IWriteDataStream& stream, const char* key) const
{
  const ICustomPluginGUI* editor = GetEditor();
  return editor == nullptr || stream.WriteObject(key, *editor);
}

// Absent from a full document, the editor reads an empty object, which
// resets its state; an incremental one leaves it alone.
void CAudioPluginInternalsBase::ReadEditorState(const Serialization::IReadDataStream& stream, const char* key)
{
  ICustomPluginGUI* editor = GetEditor();
  if (editor == nullptr || stream.ReadObject(key, *editor) || stream.IsIncremental())
    return;
  const Serialization::CEmptyDataObject empty(false, stream.GetContext());
  editor->DeSerializeFrom(empty);
}

} // namespace Korva::Audio::Plugin
