/*
 * Runs a filter core on behalf of a plug-in: host parameters, object inputs, MIDI, presets and
 * saved state flow in, outputs and latency flow back. Writers change values under the state lock,
 * which is m_transfer's, and leave marks; a block collects them through TakeParameterChanges,
 * which only tries the lock and otherwise leaves them for later. Connect supplies the parameters
 * and the processing owner, and the idle step does nothing before that and a first Prepare. Where
 * locks nest, the processing lock comes first and the DSP-state lock last, after the state lock or
 * the output lock.
 */
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/Plugin/Internals/CAudioCustomPropInitFactory.h"
#include "Korva/Audio/Plugin/Internals/CDSPStateProperty.h"
#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/IProcessingFaultsReport.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Factories/SetUpFactories.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
constexpr size_t kMaxFormatNameLength = 255;
constexpr double kBypassRampMs = 10.0;

// The queue holds what reaches the core in the next block, which takes no
// more than a block's room (see BlockEventCapacity): it starts with the
// fewest and grows to the longest block prepared, never shrinking. Its
// producers on other threads add under the queue lock.
void ReserveMIDIQueue(MIDI::CBufferMIDITarget& queue, System::CCriticalSection& lock, int maxBlockSize)
{
  const Core::CScopedLock guard(&lock);
  queue.Reserve(MIDI::BlockEventCapacity(maxBlockSize));
}

// Moves the changed items of one kind into the property set's slots; the
// slots take their own references. Allocates and frees nothing: the items
// a slot drops are still held by their factory's retired list.
template <class Factories, class Slots>
bool TakeChangedItems(Factories& factories, Slots& slots, Containers::IVector<Core::IDirty>& flags)
{
  bool changed = false;
  // The smaller count bounds the loop, so neither side is indexed past its end if the two differ
  // in size.
  const int count = std::min(factories.GetCount(), slots.GetCount());
  for (int i = 0; i < count; ++i)
  {
    auto* item = factories.GetItem(i).TakeChangedValue();
    if (item == nullptr)
      continue;
    slots.SetValue(i, item);
    // TakeChangedValue handed us a reference and the slot took one of its own, so ours goes back
    // here; without this the retired list would keep the item for good, as its count could not
    // fall to 1.
    item->Release();
    flags.GetAt(i)->SetDirty();
    changed = true;
  }
  return changed;
}
} // namespace

// "Bypass" first, then the core's input parameters.
class CAudioPluginInternalsBase::CInputParamInfos : public CParamInfos
{
public:
  CInputParamInfos(const DataModel::Objects::IConstParamInfo& own, const CParamInfos& core) : m_own(own), m_core(core)
  {}
  int GetCount() const override { return 1 + m_core.GetCount(); }
  const DataModel::Objects::IConstParamInfo* GetAt(int index) const override
  {
    // Host index 3 is the core's parameter 2. Connect applies the same shift in the other
    // direction.
    return index == 0 ? &m_own : m_core.GetAt(index - 1);
  }

private:
  const DataModel::Objects::IConstParamInfo& m_own;
  const CParamInfos& m_core;
};

// Marks one core parameter changed when its host-facing object changes, on
// the writing thread; the audio thread takes the marks under the state lock.
class CAudioPluginInternalsBase::CParamChangedCallback : public Core::ICommand
{
public:
  CParamChangedCallback(CAudioPluginInternalsBase& owner, CParam& param, int coreIndex)
      : m_owner(owner), m_param(param), m_coreIndex(coreIndex)
  {
    // The callback is subscribed for exactly its own lifetime, so the parameter must outlive it;
    // Disconnect destroys the callbacks while the parameters are still connected.
    m_param.GetValueChangedEvent().AddListener(this);
  }
  ~CParamChangedCallback() override { m_param.GetValueChangedEvent().RemoveListener(this); }
  void Execute() override
  {
    // The mark goes in before the notification, so a listener that reacts at once finds the change
    // already recorded.
    m_owner.m_transfer.MarkChanged(m_coreIndex);
    m_owner.NotifyStateChanged();
  }

private:
  CAudioPluginInternalsBase& m_owner;
  CParam& m_param;
  int m_coreIndex;
};

// Lets the idle watch, which is handed only a command taking a sample count, reach RunIdleStep on
// its owner.
class CAudioPluginInternalsBase::CIdleStepCommand : public Core::TIArgCommand<int>
{
public:
  explicit CIdleStepCommand(CAudioPluginInternalsBase& owner) : m_owner(owner) {}
  void Execute(int samples) override { m_owner.RunIdleStep(samples); }

private:
  CAudioPluginInternalsBase& m_owner;
};

// The core is used in the initialiser list already, so it must not be null. The MIDI controller
// and handler count "Bypass" as well: a core with 4 input parameters gives them 5 inputs.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(DSP::IFilter* core, const char* formatName,
                                                     const IAudioPluginDataPath* paths)
    : m_core(core), m_formatName(formatName != nullptr ? formatName : ""),
      m_bypassInfo(DataModel::Objects::kBoolean, "Bypass", "", "",
                   new DataModel::Objects::CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0),
      m_inputInfosHolder(std::make_unique<CInputParamInfos>(m_bypassInfo, core->GetInputParamsInfo())),
      m_inputInfos(*m_inputInfosHolder),
      m_midiController(1 + core->GetInputParamsInfo().GetCount(), core->GetOutputParamsInfo().GetCount()),
      m_midiHandler(m_midiController, 1 + core->GetInputParamsInfo().GetCount(),
                    core->GetOutputParamsInfo().GetCount()),
      m_midiQueue(MIDI::kFewestBlockEvents), m_transfer(*core, ProcessingSettings().changeSlots, &m_changes),
      m_outputs(*core), m_idleStep(std::make_unique<CIdleStepCommand>(*this))
{
  if (m_formatName.size() > kMaxFormatNameLength)
    m_formatName.resize(kMaxFormatNameLength);
  m_midiQueue.SetLock(&m_midiQueueProducersLock);
  // The core adds to the queue on the audio thread: a queue that is full
  // drops (and counts) what does not fit instead of growing there.
  m_midiQueue.SetFixedCapacity(true);
  const CParamInfos& privateInfos = m_core->GetPrivateInputParamsInfo();
  for (int i = 0; i < privateInfos.GetCount(); ++i)
  {
    // Private parameters use the state lock as their own, so CollectLocked reads them in step with
    // whatever else a state change writes.
    auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(&m_transfer.GetLock());
    param->GetWritableInfo() = DataModel::Objects::CParamInfo(*privateInfos.GetAt(i));
    param->SetValue(privateInfos.GetAt(i)->GetDefault());
    m_privateParams.push_back(std::move(param));
  }
  // The object inputs of the four kinds take the state lock as their factory lock. That is what
  // lets ApplyObjectInputsLocked call TakeChangedValue on them while holding a single lock.
  SetUpFactories(m_inputStrings, m_core->GetInputStringsInfo(), m_transfer.GetLock());
  SetUpFactories(m_inputCurves, m_core->GetInputCurvesInfo(), m_transfer.GetLock());
  SetUpFactories(m_inputSurfaces, m_core->GetInputSurfacesInfo(), m_transfer.GetLock());
  SetUpFactories(m_inputCustomProperties, m_core->GetInputCustomPropertiesInfo(), m_transfer.GetLock());
  // Asked once here, so that a core without a DSP state costs its blocks no attempt on the
  // DSP-state lock.
  m_hasDSPState = m_core->GetDSPState() != nullptr;
  m_hasObjectInputs = HasObjectInputs();
  SetUpCustomPropertyInit();
  m_document = std::make_unique<CPluginStateDocument>(
      static_cast<IPluginStateOwner&>(*this),
      CPluginStateDocument::SParts{m_transfer, m_inputInfos, m_privateParams, m_inputStrings, m_inputCurves,
                                   m_inputSurfaces, m_inputCustomProperties, m_delayLoadHandlers, m_midiController,
                                   m_midiControllerInfo, m_midiHandler, m_core->GetOutputParamsInfo(), paths});
  // Without paths m_presets stays null, which ServicePresetRequests checks before it touches the
  // manager.
  if (paths != nullptr)
  {
    m_presets = std::make_unique<CPresetsManager>(*paths, static_cast<IPresetsOwner&>(*this));
    m_document->SetPresets(m_presets.get());
    m_presets->GetPresetChangedEvent().AddListener(&m_presetChanged);
    // The listener hears only of later changes, so the position the manager starts at is passed to
    // the MIDI handler by hand.
    OnPresetChanged();
  }
  BuildBypassMetadata();
  BuildMIDIControllerInfo();
  BuildPluginModel(paths);
  BuildEditorSide();
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
  // The listeners on the defaults go first, since that object may live on and would call into
  // freed members. Disconnect then stops the timers, waiting for a running tick, before the model
  // is released.
  SetDefaultSettings(nullptr);
  if (m_presets != nullptr)
    m_presets->GetPresetChangedEvent().RemoveListener(&m_presetChanged);
  Disconnect();
  ReleasePluginModel();
}

void CAudioPluginInternalsBase::BuildBypassMetadata()
{
  // Locked by default: loading a preset leaves "Bypass" as it is.
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddLockedParam(true);
  m_bypassInfo.SetMetadata(&metadata);
}

void CAudioPluginInternalsBase::BuildMIDIControllerInfo()
{
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddLockedParam(false);
  m_midiControllerInfo.SetName("MIDIController");
  m_midiControllerInfo.SetMetadata(&metadata);
}

// Swaps the global defaults this object follows. The old listeners are removed before new ones are
// added, so passing the same object twice leaves one subscription per event. Null only
// unsubscribes: the values copied earlier stay in force.
void CAudioPluginInternalsBase::SetDefaultSettings(IAudioPluginDefaultSettings* defaults)
{
  if (m_defaults != nullptr)
  {
    m_defaults->GetOutputRefreshRateChangedEvent().RemoveListener(&m_refreshRateChanged);
    m_defaults->GetInputCCSettingsChangedEvent().RemoveListener(&m_inputDefaultsChanged);
    m_defaults->GetOutputCCSettingsChangedEvent().RemoveListener(&m_outputDefaultsChanged);
    m_defaults->GetMidiOutForInputParamsChangedEvent().RemoveListener(&m_midiOutDefaultChanged);
  }
  m_defaults = defaults;
  if (m_defaults == nullptr)
    return;
  // Copied whatever m_midiInputDefault and m_midiOutputDefault say; those flags decide only
  // whether later changes of the defaults are followed.
  CopyInputCCDefaults();
  CopyOutputCCDefaults();
  // Here, on the owner's thread, before processing; a later change of the
  // global rate reaches the syncs through the processing thread.
  m_outputSync.SetRefreshRate(m_defaults->GetOutputRefreshRate());
  if (DSP::IOutputDataSync* coreSync = m_core->GetOutputDataSync())
    coreSync->SetRefreshRate(m_defaults->GetOutputRefreshRate());
  // GetDefaultProgramChangeChannel makes the same exception, so the two must be changed together.
  if (m_formatName != "SelfBuiltin")
    m_midiHandler.SetProgramChangeChannel(m_defaults->GetProgramChangeChannel());
  m_defaults->GetInputCCSettingsChangedEvent().AddListener(&m_inputDefaultsChanged);
  m_defaults->GetOutputCCSettingsChangedEvent().AddListener(&m_outputDefaultsChanged);
  m_defaults->GetMidiOutForInputParamsChangedEvent().AddListener(&m_midiOutDefaultChanged);
  m_defaults->GetOutputRefreshRateChangedEvent().AddListener(&m_refreshRateChanged);
}

void CAudioPluginInternalsBase::CopyInputCCDefaults()
{
  if (m_defaults != nullptr)
    m_defaults->GetInputCCSettings(m_midiController.GetInputCCSettings());
}

void CAudioPluginInternalsBase::CopyOutputCCDefaults()
{
  if (m_defaults != nullptr)
    m_defaults->GetOutputCCSettings(m_midiController.GetOutputCCSettings());
}

// Once m_midiInputDefault is cleared, a change of the global assignments no longer overwrites the
// ones held by this plug-in.
void CAudioPluginInternalsBase::OnInputCCDefaultsChanged()
{
  if (m_midiInputDefault.load())
    CopyInputCCDefaults();
}

void CAudioPluginInternalsBase::OnOutputCCDefaultsChanged()
{
  if (m_midiOutputDefault.load())
    CopyOutputCCDefaults();
}

// The switch concerns input parameters sent to the MIDI output, so it follows the input flag and
// not m_midiOutputDefault.
void CAudioPluginInternalsBase::OnMIDIOutDefaultChanged()
{
  if (m_midiInputDefault.load() && m_defaults != nullptr)
    m_midiController.SetMIDIOutForInputParamsEnabled(m_defaults->GetMidiOutForInputParamsEnabled());
}

// The caller owns the new object. It works on the core under the DSP-state lock, so it must not
// outlive these internals.
CDSPStateProperty* CAudioPluginInternalsBase::CreateDSPStateProperty()
{
  return new CDSPStateProperty(*m_core, &m_dspStateLock);
}

void CAudioPluginInternalsBase::OnPresetChanged()
{
  // What program changes sent to the MIDI output announce.
  m_midiHandler.SetCurrentPreset(m_presets->GetCurrentBank(), m_presets->GetIndexInBank());
}

// Turns what the MIDI handler has recorded into preset loads, away from the audio thread. A
// program change is served first, then a bank step, then a preset step, and each step reads the
// current preset index afresh, so it starts from the preset just loaded.
void CAudioPluginInternalsBase::ServicePresetRequests()
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::ServicePresetRequests");
  if (m_presets == nullptr)
    return;
  int bank = -1;
  int program = -1;
  int channel = -1;
  if (m_midiHandler.TakeProgramChange(bank, program, channel))
  {
    int first = 0;
    int end = 0;
    if (bank >= 0 && program >= 0)
    {
      // GetBankRange gives a half-open range of preset indices. With first 10 and end 15, program
      // 4 loads preset 14, while program 5 gives 15, which is not below end, and is reported with
      // a bank size of 5.
      const bool bankFound = m_presets->GetBankRange(bank, first, end);
      if (bankFound && first + program < end)
        m_presets->LoadPresetByIndex(first + program);
      else
        ReportProgramWithoutPreset(bank, program, channel, bankFound ? end - first : -1);
    }
    // Reached whether or not a preset was loaded, so a request that selects nothing is still
    // marked as serviced.
    m_midiHandler.RecordSentProgram(channel, program, bank);
    m_midiHandler.MarkProgramChangeServiced();
  }
  if (const int step = m_midiHandler.TakeBankStep(); step != 0)
    StepBank(step);
  if (const int step = m_midiHandler.TakePresetStep(); step != 0)
    StepPreset(step);
}

// A player who sends a program the bank does not have hears nothing change:
// the log says why.
void CAudioPluginInternalsBase::ReportProgramWithoutPreset(int bank, int program, int channel, int presetsInBank)
{
  // A negative count means that the bank itself does not exist; 0 is a bank that exists and is
  // reported as holding 0 presets. A line longer than 159 characters would be cut by snprintf, not
  // overflow.
  char line[160];
  if (presetsInBank < 0)
    std::snprintf(line, sizeof(line), "MIDI: program change %d on channel %d selects no preset: there is no bank %d",
                  program, channel, bank);
  else
    std::snprintf(line, sizeof(line),
                  "MIDI: program change %d on channel %d selects no preset: bank %d holds %d preset%s", program,
                  channel, bank, presetsInBank, presetsInBank == 1 ? "" : "s");
  System::AddThreadLogMessage(Core::IMessageLog::kWarning, line);
}

// Stepping, with its wrap and its cycling within a bank, is the presets
// manager's; the internals only tell it where they stand.
void CAudioPluginInternalsBase::StepBank(int step)
{
  m_presets->StepBank(m_presets->GetCurrentPresetIndex(), step);
}

void CAudioPluginInternalsBase::StepPreset(int step)
{
  m_presets->StepPreset(m_presets->GetCurrentPresetIndex(), step);
}

const CAudioPluginInternalsBase::CParamInfos& CAudioPluginInternalsBase::GetOutputParamsInfo() const
{
  return m_core->GetOutputParamsInfo();
}

void CAudioPluginInternalsBase::Connect(CParams* inputParams, Core::ICommand* processingOwner,
                                        IPluginGUIConnections::CConstParams* outputParams)
{
  // The timers run from construction to disconnection: a connection (the
  // processor's, made after construction) keeps them running.
  const bool timersWereRunning = m_timersRunning;
  // Disconnect stops the timers, hence the flag read before it. It also empties m_paramCallbacks,
  // so callbacks of an earlier connection do not pile up beside the new ones.
  Disconnect();
  m_inputParams = inputParams;
  m_midiHandler.SetInputParameters(inputParams);
  if (inputParams != nullptr)
  {
    // The loop starts at 1 because "Bypass" has no counterpart in the core: host parameter 1 marks
    // core parameter 0.
    for (int i = 1; i < inputParams->GetCount(); ++i)
      m_paramCallbacks.push_back(std::make_unique<CParamChangedCallback>(*this, *inputParams->GetAt(i), i - 1));
  }
  m_processingOwner = processingOwner;
  m_outputParams = outputParams;
  ConnectEditorSide(outputParams);
  if (timersWereRunning)
    StartTimers();
}

void CAudioPluginInternalsBase::StartTimers()
{
  // A second call returns here, so no timer is added twice.
  if (m_timersRunning)
    return;
  System::CMessageLoopThread* loop = m_messageLoop.Get();
  loop->AddTimer(CProcessingIdleWatch::kTickMs, &m_idleTimer);
  loop->AddTimer(CProcessingIdleWatch::kTickMs, &m_presetTimer);
  // Remembered in a flag so that StopTimers removes exactly what was added. Plug-ins without
  // object inputs run no flush timer.
  m_flushTimerRunning = HasObjectInputs();
  if (m_flushTimerRunning)
    loop->AddTimer(kFlushTimerMs, &m_flushTimer);
  m_timersRunning = true;
}

bool CAudioPluginInternalsBase::HasObjectInputs() const
{
  return m_inputStrings.GetCount() + m_inputCurves.GetCount() + m_inputSurfaces.GetCount() +
             m_inputCustomProperties.GetCount() >
         0;
}

void CAudioPluginInternalsBase::StopTimers()
{
  if (!m_timersRunning)
    return;
  // Removing waits for a tick that is running.
  System::CMessageLoopThread* loop = m_messageLoop.Get();
  loop->RemoveTimer(&m_idleTimer, /*deleteIt=*/false);
  loop->RemoveTimer(&m_presetTimer, /*deleteIt=*/false);
  if (m_flushTimerRunning)
    loop->RemoveTimer(&m_flushTimer, /*deleteIt=*/false);
  m_flushTimerRunning = false;
  m_timersRunning = false;
}

void CAudioPluginInternalsBase::Disconnect()
{
  DisconnectEditorSide();
  // The timers stop before the processing lock is taken, because removal waits for a running tick
  // and the idle step itself works under that lock.
  StopTimers();
  m_processingLock.Lock();
  // Each callback unsubscribes as it is destroyed, so this must come while the parameters are
  // still alive. Holding the processing lock keeps a block from using the pointers cleared below.
  m_paramCallbacks.clear();
  ReleaseDelayLoadConnections();
  m_midiHandler.SetInputParameters(nullptr);
  m_inputParams = nullptr;
  m_outputParams = nullptr;
  m_processingOwner = nullptr;
  m_processingLock.Unlock();
}

// The core's own sync takes precedence. PostBlockStep follows the same rule and advances
// m_outputSync only when the core has none.
DSP::IOutputDataSync& CAudioPluginInternalsBase::GetOutputDataSync()
{
  DSP::IOutputDataSync* own = m_core->GetOutputDataSync();
  return own != nullptr ? *own : m_outputSync;
}

void CAudioPluginInternalsBase::StartTiming()
{
  // BeginProcessing found the meter on and the plug-in connected.
  m_startTime = System::CPreciseCPUWatch::GetCurrentTime();
  m_timing = true;
}

// Abandons the measurement: unlike EndTiming, nothing is added to the load meter.
void CAudioPluginInternalsBase::StopTiming()
{
  m_timing = false;
}

bool CAudioPluginInternalsBase::IsInsideBlock()
{
  return System::IsInsideRealtimeScope();
}

// Listeners may block or allocate, so inside a block only a flag is set and
// DeliverDeferredNotifications fires the event later. Several changes made before that delivery
// merge into one notification.
void CAudioPluginInternalsBase::NotifyStateChanged()
{
  if (IsInsideBlock())
    m_stateChangeDeferred.store(true, std::memory_order_release);
  else
    m_stateChanged.Notify();
}

void CAudioPluginInternalsBase::DeliverDeferredNotifications()
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::DeliverDeferredNotifications");
  // The flag is cleared before the listeners run, so a change deferred meanwhile sets it again and
  // is delivered by the next call.
  if (m_stateChangeDeferred.exchange(false, std::memory_order_acq_rel))
    m_stateChanged.Notify();
  DeliverDeferredEditorNotifications();
}

void CAudioPluginInternalsBase::EndProcessing(int samples)
{
  // The block took another road, which may have changed any of the flags
  // a steady block skips.
  ForgetSteadyState();
  EndBlock(*m_core, samples);
}

void CAudioPluginInternalsBase::EndTiming(int samples)
{
  // The clock is read first, so the bookkeeping below is not measured. A difference of 1000000
  // ticks is 1 ms, against the 10 ms that 480 samples last at 48000 Hz.
  const uint64_t end = System::CPreciseCPUWatch::GetCurrentTime();
  m_timing = false;
  if (IsConnected())
  {
    // Ticks are nanoseconds of the monotonic clock on this system.
    m_loadMeter.AddBlock(static_cast<double>(end - m_startTime), samples, m_sampleRate);
  }
}

void CAudioPluginInternalsBase::NoteLatencyChanged(int latency)
{
  ForgetSteadyState();
  // Stored before the event fires, so a listener that asks for the latency gets the new value.
  // CheckSteadyBlock accepts only a latency of 0, which is why the steady answer was dropped
  // first.
  m_latency.store(latency);
  m_latencyChanged.Notify();
}

// An explicit channel count wins, and 0 is explicit; only a negative count is replaced by that of
// the chosen configuration. An index out of range, such as 2 with two configurations, falls back
// to the core's process info itself.
void CAudioPluginInternalsBase::ResolveChannels(const ProcessingSettings& settings)
{
  const DSP::IProcessInfo& info = m_core->GetProcessInfo();
  const int index = settings.ioConfigurationIndex;
  const bool valid = index >= 0 && index < info.GetIOConfigurations().GetCount();
  const DSP::IIOConfiguration& configuration = valid ? *info.GetIOConfigurations().GetAt(index) : info;
  m_inputChannels = settings.inputChannels >= 0 ? settings.inputChannels : configuration.GetInputsInfo().GetCount();
  m_outputChannels = settings.outputChannels >= 0 ? settings.outputChannels : configuration.GetOutputsInfo().GetCount();
}

// Holds the processing lock throughout, so no block runs on a half-prepared core. The order
// matters: settings are stored, the core is initialised, the current values are handed over, the
// core is reset, and only then are outputs computed and published.
void CAudioPluginInternalsBase::Prepare(const ProcessingSettings& requested, double sampleRate)
{
  const ProcessingSettings settings = WithSelectedIOConfiguration(requested);
  m_idleWatch.NoteActivity();
  m_processingLock.Lock();
  m_idleWatch.NoteHostProcessing();
  ForgetSteadyState();
  m_sampleRate = sampleRate;
  m_maxBlockSize = settings.maxBlockSize >= 1 ? settings.maxBlockSize : 0;
  // Half a second plus one block: 48000 Hz with blocks of 512 samples gives 24000 + 512 = 24512.
  m_midiHandler.Prepare(static_cast<int>(0.5 * sampleRate + m_maxBlockSize));
  ReserveMIDIQueue(m_midiQueue, m_midiQueueLock, m_maxBlockSize);
  m_transfer.PrepareForFilter(*m_core, std::max(settings.changeSlots, 0));
  TakeRefreshRate();
  m_outputSync.Prepare(/*randomize=*/true, sampleRate);
  if (settings.resetToDefaults)
    ResetToDefaults();
  m_settings = settings;
  // Cleared in the stored copy only, so a later preparation from m_settings does not reset the
  // values again. The initialisation record below still reads the request from the local settings.
  m_settings.resetToDefaults = false;
  ResolveChannels(m_settings);
  // Stored before the held values are prepared, and also read by other threads: a custom property
  // value made from now on picks up the new set-up through GetAudioInitSettings.
  StoreAudioInitSettings(m_settings);
  InitializeHeldCustomPropertyValues();
  {
    // Output lock first, then DSP-state lock, the order SetSuspended and ApplyPendingSuspension
    // keep too. Taking them the other way round here could deadlock with those.
    const Core::CScopedLock output(m_outputs.GetLock());
    const Core::CScopedLock dspState(m_hasDSPState ? &m_dspStateLock : nullptr);
    DSP::FilterInitRecord record;
    record.applyDefaults = settings.resetToDefaults;
    record.maxBlockSize = m_maxBlockSize;
    record.variationReserve = std::max(settings.changeSlots, 0);
    record.ioConfigurationIndex = settings.ioConfigurationIndex;
    record.inputsCount = settings.inputChannels;
    record.outputsCount = settings.outputChannels;
    m_core->Initialize(record, sampleRate);
  }
  m_bypassManager.Prepare(m_core.get(), m_maxBlockSize, sampleRate);
  m_bypassManager.SetRampTime(kBypassRampMs);
  m_transfer.Restart(m_core->GetInputParamsInfo(), sampleRate);
  // Waits for the state lock, so the core has the current parameters and objects before it is
  // reset and its outputs are worked out.
  ApplyPendingChanges();
  m_core->Reset();
  m_core->UpdateOutputParams();
  UpdateOutputs(/*wait=*/true);
  PublishOutputs(/*wait=*/true);
  // Set only after outputs have been published; until then TickIdleTimer refuses to run an idle
  // step on the core.
  m_prepared.store(true);
  UpdateLatency();
  PublishProcessingValues();
  m_processingLock.Unlock();
  m_idleWatch.NoteActivity();
}

void CAudioPluginInternalsBase::SetSuspended(bool suspended)
{
  // A block must not wait for a lock, so a call from inside one leaves a request and tries to
  // apply it; the path below is free to wait.
  if (IsInsideBlock())
  {
    SetSuspendedInsideBlock(suspended);
    return;
  }
  m_idleWatch.NoteActivity();
  m_processingLock.Lock();
  m_idleWatch.NoteHostProcessing();
  ForgetSteadyState();
  // This call overrides a request left by a block. If it stayed, the next block would apply the
  // older request on top of the newer one.
  m_pendingSuspension.store(kNoSuspensionPending, std::memory_order_relaxed);
  {
    const Core::CScopedLock output(m_outputs.GetLock());
    const Core::CScopedLock dspState(m_hasDSPState ? &m_dspStateLock : nullptr);
    m_core->SetSuspended(suspended);
  }
  UpdateLatency();
  m_processingLock.Unlock();
  m_idleWatch.NoteActivity();
}

// No other block of this plug-in runs meanwhile: its blocks run on this
// thread. A preparation or a suspension outside processing may hold the
// processing lock; the change then waits for the next block, as it does
// while a reader holds the output lock.
void CAudioPluginInternalsBase::SetSuspendedInsideBlock(bool suspended) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // The request is stored before any lock is tried, so when a try fails, TakeParameterChanges or
  // RunIdleStep still finds it later.
  m_pendingSuspension.store(suspended ? 1 : 0, std::memory_order_relaxed);
  if (m_processingLock.TryEnterBlock())
  {
    ApplyPendingSuspension();
    m_processingLock.LeaveBlock();
  }
  // Still pending: the signal changes the count, so the next block checks its flags again and does
  // not rely on an earlier steady answer.
  if (m_pendingSuspension.load(std::memory_order_relaxed) != kNoSuspensionPending)
    m_changes.Raise();
}

// The caller must hold the processing lock. Both other locks are only tried; when one is busy the
// request stays pending, whatever was taken is given back, and a later block or idle step tries
// again.
void CAudioPluginInternalsBase::ApplyPendingSuspension() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  const int pending = m_pendingSuspension.load(std::memory_order_relaxed);
  if (pending == kNoSuspensionPending || !m_outputs.TryEnterLock())
    return;
  if (m_hasDSPState && !m_dspStateLock.TryLock())
  {
    m_outputs.LeaveLock();
    return;
  }
  ForgetSteadyState();
  m_pendingSuspension.store(kNoSuspensionPending, std::memory_order_relaxed);
  m_core->SetSuspended(pending == 1);
  if (m_hasDSPState)
    m_dspStateLock.Unlock();
  m_outputs.LeaveLock();
  UpdateLatency();
}

bool CAudioPluginInternalsBase::UpdateOutputs(bool wait)
{
  return m_outputs.Update(wait);
}

bool CAudioPluginInternalsBase::PublishOutputs(bool wait)
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::PublishOutputs");
  return m_outputs.Publish(wait);
}

void CAudioPluginInternalsBase::CaptureRequestedDSPState()
{
  if (!m_dspStateLock.TryLock())
    return;
  // A state that was read but not yet restored sits in the same place the capture writes to, so
  // capturing now would replace it with the core's older state.
  if (!m_restoreDSPState.load())
    m_core->CaptureDSPState();
  m_dspStateLock.Unlock();
}

// The state lock must be held. Objects go first because CollectLocked has to be told when one
// changed: no parameter mark shows it.
const DSP::IConstFilterPropertiesVariations* CAudioPluginInternalsBase::ApplyInputsLocked()
{
  const bool objectsChanged = ApplyObjectInputsLocked();
  return m_transfer.CollectLocked(m_inputParams, m_privateParams, objectsChanged);
}

bool CAudioPluginInternalsBase::ApplyObjectInputsLocked()
{
  DSP::CFilterProperties& end = m_transfer.GetEndLocked();
  bool changed = TakeChangedItems(m_inputStrings, end.GetInputStringsValues(), end.GetFlags(DSP::kInputStringsGroup));
  // The call stands to the left of ||, so this group is emptied even when an earlier one had
  // changes. Written the other way round, the short circuit would skip it and leave its changes
  // for a later block.
  changed = TakeChangedItems(m_inputCurves, end.GetInputCurves(), end.GetFlags(DSP::kInputCurvesGroup)) || changed;
  changed =
      TakeChangedItems(m_inputSurfaces, end.GetInputSurfaces(), end.GetFlags(DSP::kInputSurfacesGroup)) || changed;
  changed = TakeChangedItems(m_inputCustomProperties, end.GetInputCustomProperties(),
                             end.GetFlags(DSP::kInputCustomPropertiesGroup)) ||
            changed;
  return changed;
}

void CAudioPluginInternalsBase::ApplyPendingChanges(bool wait)
{
  // Prepare waits, while the idle step only tries. When a lock is busy the function leaves with
  // the marks untouched, so the changes are found next time.
  if (wait)
    m_transfer.GetLock().Lock();
  else if (!m_transfer.GetLock().TryLock())
    return;
  if (m_hasDSPState)
  {
    if (wait)
      m_dspStateLock.Lock();
    else if (!m_dspStateLock.TryLock())
    {
      m_transfer.GetLock().Unlock();
      return;
    }
  }
  const DSP::IConstFilterPropertiesVariations* changes = ApplyInputsLocked();
  // The exchange runs under the DSP-state lock, where ReadDSPState sets the flag, so a request
  // made by another read cannot get lost between test and reset.
  if (m_restoreDSPState.exchange(false))
    m_core->RestoreDSPState();
  if (changes != nullptr)
  {
    m_transfer.NoteApplied();
    // Only the end values are set: there is no block here over which a ramp could run.
    m_core->SetProperties(changes->GetEndProperties());
  }
  if (m_hasDSPState)
    m_dspStateLock.Unlock();
  m_transfer.GetLock().Unlock();
  m_transfer.Commit();
}

// Called by a block, so it does not wait for a lock. Null means either that nothing changed or
// that a lock was busy; in the second case the marks stay for a later block, and this one goes on
// with the old values.
const DSP::IConstFilterPropertiesVariations* CAudioPluginInternalsBase::TakeParameterChanges(int samples)
{
  m_transfer.BeginBlock();
  if (m_pendingSuspension.load(std::memory_order_relaxed) != kNoSuspensionPending)
    ApplyPendingSuspension();
  // A steady block (no parameter marked, no ramp held back, no object
  // inputs whose changes only the lock shows, no state to restore) has
  // nothing to collect: it leaves the lock alone.
  if (!m_hasObjectInputs && !(m_hasDSPState && m_restoreDSPState.load()) && !m_transfer.HasPendingChanges())
  {
    m_transfer.NoteBlock(samples);
    return nullptr;
  }
  if (!m_transfer.GetLock().TryLock())
    return nullptr;
  // Read under the lock, with the state the flag belongs to.
  const bool restore = m_hasDSPState && m_restoreDSPState.load();
  // If the DSP state is busy, the parameters are left as well, so the block does not take new
  // parameters without the DSP state that waits to go with them.
  if (restore && !m_dspStateLock.TryLock())
  {
    m_transfer.GetLock().Unlock();
    return nullptr;
  }
  const DSP::IConstFilterPropertiesVariations* changes = ApplyInputsLocked();
  if (changes != nullptr)
    m_transfer.RampLocked(samples);
  if (restore)
  {
    m_core->RestoreDSPState();
    // Cleared before the DSP-state lock is released: cleared after it, the flag of a state read in
    // between would be wiped and that state not restored.
    m_restoreDSPState.store(false);
    m_dspStateLock.Unlock();
  }
  m_transfer.GetLock().Unlock();
  m_transfer.NoteBlock(samples);
  return changes;
}

void CAudioPluginInternalsBase::PostBlockStep(int samples)
{
  TakeRefreshRate();
  if (m_core->GetOutputDataSync() == nullptr)
    m_outputSync.Advance(samples);
  m_midiHandler.CountDownCaptures(samples);
}

// Decides whether blocks may take the short road, and keeps the answer with the signal count it
// was judged by. Each condition is work a steady block would miss, from a pending suspension to a
// running MIDI countdown; NaN in m_pendingRefreshRate means that no new rate is waiting. A new
// kind of pending work needs a condition here and a raised signal where it is set.
bool CAudioPluginInternalsBase::CheckSteadyBlock(uint32_t changes)
{
  // The flags are read after the signal (acquire): whatever a writer set
  // before raising the count read here is seen now, and whatever it sets
  // later raises a count the next block reads.
  const bool steady =
      !m_hasObjectInputs && !(m_hasDSPState && m_restoreDSPState.load(std::memory_order_relaxed)) &&
      m_pendingSuspension.load(std::memory_order_relaxed) == kNoSuspensionPending &&
      m_latency.load(std::memory_order_relaxed) == 0 && !m_transfer.HasPendingChanges() &&
      !m_midiQueue.MayHoldEvents() && m_transfer.AreBlockMarksSettled() && !m_midiHandler.HasRunningCountdowns() &&
      std::isnan(m_pendingRefreshRate.load(std::memory_order_relaxed)) && m_bypassManager.PassesSteadyBlocksThrough();
  m_steadyKnown = steady;
  m_steadySince = changes;
  return steady;
}

void CAudioPluginInternalsBase::ReportDroppedMIDIEvents()
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::ReportDroppedMIDIEvents");
  std::int64_t dropped = m_midiQueue.GetDroppedCount();
  // Counting is optional for a core: one without this interface adds nothing. With 3 events
  // dropped by the queue and 2 by the core, the report gets 5.
  if (const auto* counting = dynamic_cast<const IDroppedMIDIEvents*>(m_core.get()))
    dropped += counting->GetDroppedMIDIEventsCount();
  (void)m_droppedMIDIReport.Report(dropped);
}

void CAudioPluginInternalsBase::ReportProcessingFaults()
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::ReportProcessingFaults");
  if (auto* report = dynamic_cast<IProcessingFaultsReport*>(m_core.get()))
    report->ReportProcessingFaults();
}

bool CAudioPluginInternalsBase::TickIdleTimer()
{
  // No idle step without a processing owner, before the first preparation, or while a state is
  // being loaded, when the values may be half replaced.
  if (m_processingOwner == nullptr || !m_prepared.load() || m_loading.load())
    return false;
  return m_idleWatch.Tick(m_processingLock, *m_idleStep, m_sampleRate);
}

// Stands in for blocks while the host sends none: it applies a pending suspension and changes,
// captures the DSP state and refreshes the outputs, so editors and saved state keep up.
void CAudioPluginInternalsBase::RunIdleStep(int samples)
{
  ForgetSteadyState();
  ApplyPendingSuspension();
  PostBlockStep(samples);
  // The processing lock is held: the state and DSP-state locks are only
  // tried, as on the audio thread.
  ApplyPendingChanges(/*wait=*/false);
  if (m_hasDSPState && m_dspStateLock.TryLock())
  {
    m_core->CaptureDSPState();
    m_dspStateLock.Unlock();
  }
  DSP::IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsOutputDue())
  {
    sync.ClearOutputDue(/*restart=*/false);
    m_core->UpdateOutputParams();
    if (m_processingOwner != nullptr)
      m_processingOwner->Execute();
    // When a reader holds the output lock the update fails and stays pending, so the next idle
    // step retries it without waiting for the sync to fall due again.
    m_outputUpdatePending = !UpdateOutputs(/*wait=*/false);
  }
  else if (m_outputUpdatePending)
    m_outputUpdatePending = !UpdateOutputs(/*wait=*/false);
  // The idle step runs on the message-loop thread, where copies are allowed.
  PublishOutputs(/*wait=*/false);
  UpdateLatency();
}

// Every level takes the (recursive) state lock itself, so a second thread
// waits for the first one's last EndStateChange, and the nesting count
// belongs to the state lock it counts. A separate lock around the count
// would be taken in the opposite order by the two calls (a deadlock between
// a thread that begins and one that ends).
void CAudioPluginInternalsBase::BeginStateChange()
{
  // The model is suspended before the state lock is taken and resumed after it is released, at
  // every level of nesting.
  SuspendPluginModel();
  m_transfer.GetLock().Lock();
  // Only the outermost level records the owner and pauses the editor model. Two nested changes
  // take the count through 1, 2, 1 and 0, and the editor is paused and resumed once.
  if (++m_stateNesting == 1)
  {
    m_stateChangeOwner.store(std::this_thread::get_id());
    PauseEditorModel();
  }
}

void CAudioPluginInternalsBase::EndStateChange()
{
  assert(m_stateNesting > 0 && "EndStateChange without BeginStateChange");
  // Where assert is compiled out, an unmatched call ends here, before it could release a lock its
  // thread did not take.
  if (m_stateNesting == 0)
    return;
  if (m_stateNesting == 1)
    ResumeEditorModel();
  --m_stateNesting;
  // Kept in a local because another thread may be counting in m_stateNesting as soon as the state
  // lock is released below.
  const bool last = m_stateNesting == 0;
  if (last)
    m_stateChangeOwner.store(std::thread::id());
  // Needs the state lock, so it comes before the unlock.
  if (last)
    m_document->UnlockLoadedValuesLocked();
  m_transfer.GetLock().Unlock();
  ResumePluginModel();
  // A preparation takes the processing lock before the state lock, so it has to wait until the
  // state lock is free; started earlier it would reverse that order.
  if (last)
    PrepareAgainIfDue();
}

bool CAudioPluginInternalsBase::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return m_document->Write(stream);
}

bool CAudioPluginInternalsBase::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return m_document->Read(stream);
}

// Must be paired with EndStateRead even when the read fails: until then m_loading holds back the
// idle step and the model stays suspended.
void CAudioPluginInternalsBase::BeginStateRead()
{
  m_loading.store(true);
  m_midiHandler.ForgetLastValues();
  SuspendPluginModel();
}

void CAudioPluginInternalsBase::EndStateRead(bool applied)
{
  ResumePluginModel();
  EndLoadCaptures();
  m_loading.store(false);
  // Fired after m_loading is cleared, so listeners meet a finished load. A read that was not
  // applied ends without the event.
  if (applied)
    m_stateChanged.Notify();
}

// False means that there is no default to follow, and channel is left untouched. Without attached
// defaults the answer is true with channel -1.
bool CAudioPluginInternalsBase::GetDefaultProgramChangeChannel(int& channel) const
{
  if (m_formatName == "SelfBuiltin")
    return false;
  channel = m_defaults != nullptr ? m_defaults->GetProgramChangeChannel() : -1;
  return true;
}

bool CAudioPluginInternalsBase::LooksForLegacyFactoryPresets() const
{
  return GetAppliedOptions().presetPathRule != 0;
}

bool CAudioPluginInternalsBase::WriteDSPState(Serialization::IWriteDataStream& stream, const char* key) const
{
  // Having nothing to write counts as success, so false comes only from a failed write to the
  // stream.
  if (!m_hasDSPState)
    return true;
  const Core::CScopedLock guard(m_dspStateLock);
  const Serialization::ISerializable* state = m_core->GetDSPState();
  return state == nullptr || stream.WriteObject(key, *state);
}

// The core takes the state read at its next block (or change outside one).
void CAudioPluginInternalsBase::ReadDSPState(const Serialization::IReadDataStream& stream, const char* key)
{
  if (!m_hasDSPState)
    return;
  const Core::CScopedLock guard(m_dspStateLock);
  Serialization::ISerializable* state = m_core->GetDSPState();
  if (state != nullptr && stream.ReadObject(key, *state))
  {
    // Set under the DSP-state lock and only after a successful read. The signal is raised after
    // the flag, so a block that sees the new count also sees the request.
    m_restoreDSPState.store(true);
    m_changes.Raise();
  }
}

// Index 0 is included, so "Bypass" returns to its default of 0 too. Without connected parameters
// nothing happens.
void CAudioPluginInternalsBase::ResetInputParams()
{
  if (m_inputParams != nullptr)
    for (int i = 0; i < m_inputParams->GetCount(); ++i)
      m_inputParams->GetAt(i)->SetValue(m_inputInfos.GetAt(i)->GetDefault());
}

void CAudioPluginInternalsBase::ResetPrivateParams()
{
  for (auto& param : m_privateParams)
    param->SetValue(param->GetInfo().GetDefault());
}

// The reset Prepare uses: object inputs keep their values, whereas ResetParametersToDefaults
// resets them as well.
void CAudioPluginInternalsBase::ResetToDefaults()
{
  ResetInputParams();
  ResetPrivateParams();
}

void CAudioPluginInternalsBase::ResetParametersToDefaults()
{
  ResetInputParams();
  ResetObjectsToDefaults();
}

void CAudioPluginInternalsBase::ResetObjectsToDefaults()
{
  ResetPrivateParams();
  SetInputDefaults();
  // Read once, so the defaults of the custom properties are prepared with one and the same audio
  // set-up.
  const DSP::AudioInitSettings audio = GetAudioInitSettings();
  for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
    SetPreparedDefault(i, &audio);
}

// EndLoadCaptures, which EndStateRead calls, ends these captures. The connected parameters must
// not be exchanged in between, or a begin on one set would be answered by an end on another.
void CAudioPluginInternalsBase::BeginLoadCaptures()
{
  if (m_inputParams != nullptr)
    for (int i = 0; i < m_inputParams->GetCount(); ++i)
      m_inputParams->GetAt(i)->BeginCapture();
  for (auto& param : m_privateParams)
    param->BeginCapture();
}

void CAudioPluginInternalsBase::EndLoadCaptures()
{
  for (auto& param : m_privateParams)
    param->EndCapture();
  if (m_inputParams != nullptr)
    for (int i = 0; i < m_inputParams->GetCount(); ++i)
      m_inputParams->GetAt(i)->EndCapture();
}

// Returns a copy made under the lock, so the caller's string is unaffected by a later
// SetProgramName.
std::string CAudioPluginInternalsBase::GetProgramName() const
{
  const Core::CScopedLock guard(m_programLock);
  return m_programName;
}

void CAudioPluginInternalsBase::SetProgramName(const char* name)
{
  // Null is taken as an empty name. The string is built before the lock is taken, which keeps the
  // locked part short.
  const std::string newName = name != nullptr ? name : "";
  {
    const Core::CScopedLock guard(m_programLock);
    if (m_programName == newName)
      return;
    m_programName = newName;
  }
  // Fired after the lock is released, so a listener may call GetProgramName. Setting the same name
  // again returns earlier and fires nothing.
  m_programNameChanged.Notify();
}
} // namespace Korva::Audio::Plugin
