#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterBypassManager.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Audio/DSP/Buffers/COutputDataSync.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"
#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIInputHandler.h"
#include "Korva/Audio/Plugin/Processing/COutputPublisher.h"
#include "Korva/Audio/Plugin/Processing/CParameterTransfer.h"
#include "Korva/Audio/Plugin/State/CPluginStateDocument.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/Audio/Plugin/Internals/IConnectNotify.h"
#include "Korva/Audio/Plugin/Processing/ICpuMeter.h"
#include "Korva/Audio/Plugin/Internals/ICustomPropertyFactory.h"
#include "Korva/Audio/Plugin/State/IPluginStateOwner.h"
#include "Korva/Audio/Plugin/Factories/TMTCaptureObjectFactory.h"
#include "Korva/Audio/Plugin/Factories/TMTRefCountCaptureObjectFactory.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/Audio/Plugin/Processing/CProcessingIdleWatch.h"
#include "Korva/Audio/Plugin/Processing/CProcessingLoadMeter.h"
#include "Korva/Audio/Plugin/Processing/CSignalingLock.h"
#include "Korva/Audio/Plugin/Internals/CSelectedIOConfigurationValue.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Processing/ProcessingSettings.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Locks/CBlockGate.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::DataModel {
class CMTCapture;
class IObjectStateLock;
} // namespace Korva::DataModel

namespace Korva::Serialization {
class CIncrementalHistoryManager;
} // namespace Korva::Serialization

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::DataModel::Objects {
class CCustomPropertyDelayLoadHandler;
class ICustomPropertyInitFactory;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::Plugin {
class CAudioPluginModel;
class CDSPStateProperty;
class IModelObjectProvider;
class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;
class ICustomPluginGUI;

// The heart of every plug-in instance between a shell and its DSP core: it
// owns the core, puts a "Bypass" parameter in front of the core's inputs,
// hands parameter changes to the audio thread, handles MIDI control, frames
// each block (processing lock, CPU load, latency), publishes outputs, keeps
// the plug-in alive when the host stops calling, and writes and reads the
// plug-in state document.
//
// It is the composition that frames a block; its parts own their locks and
// fields: the parameter transfer (CParameterTransfer, the state lock), the
// output publisher (COutputPublisher, the output lock), the state document
// (CPluginStateDocument, its writer and reader) and the editor side
// (CEditorSide).
//
// Locks, in the order they may be taken together: the processing lock (a
// block gate: one block, preparation, suspension; a block takes it with one
// atomic exchange while no other thread wants it) first; then the state lock (the parameter
// transfer's: the core's inputs and state loading, held between
// BeginStateChange and EndStateChange) or the output lock (the core's
// outputs; a block gate too, which the audio thread only tries as a block);
// the DSP-state lock last. The program-name lock, the audio-init
// lock, the MIDI queue's lock, the presets manager's and the editor side's
// gate lock are leaves: no other lock of the internals is taken while one
// is held, and the presets manager calls back into the state with its lock
// released. The audio thread waits only for the processing lock, which the preparation
// and suspension of the same plug-in hold, and only tries the others: a busy
// state lock runs the block with the previous property values, a busy
// output or DSP-state lock postpones that work to a later block, a busy MIDI
// queue leaves its events for a later block.
class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IPresetsManager,
                                  public virtual ICustomPropertyFactory,
                                  public virtual IConnectNotify,
                                  public virtual ICpuMeter,
                                  private IPresetsOwner,
                                  private IPluginStateOwner
{
public:
  using CParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CParams = Containers::IVector<CParam>;
  using CParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
  static constexpr int kStateVersion = CPluginStateDocument::kVersion;
  static constexpr int kFlushTimerMs = 100;

  // Takes ownership of the core. The format name ("App", "VST3",
  // "SelfBuiltin" ...) is cut to 255 characters. With data paths the
  // plug-in has presets (they must outlive it).
  CAudioPluginInternalsBase(DSP::IFilter* core, const char* formatName, const IAudioPluginDataPath* paths = nullptr);
  CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
  CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
  ~CAudioPluginInternalsBase() override;

  DSP::IFilter& GetCore() { return *m_core; }
  const DSP::IFilter& GetCore() const { return *m_core; }
  const char* GetFormatName() const { return m_formatName.c_str(); }
  // "Bypass" followed by the core's input parameters.
  const CParamInfos& GetInputParamsInfo() const { return m_inputInfos; }
  const CParamInfos& GetOutputParamsInfo() const;

  // Binds the host-facing parameter objects ("Bypass" first) and the command
  // the idle step runs to refresh the owner's outputs; the host-facing output
  // parameters, when given, go to the editor's connection record. Disconnect
  // undoes it and may be called twice.
  void Connect(CParams* inputParams, Core::ICommand* processingOwner,
               IPluginGUIConnections::CConstParams* outputParams = nullptr);
  void Disconnect();
  // The host-facing input parameters given at connection, or null.
  CParams* GetInputParams() override { return m_inputParams; }
  // The host-facing output parameters given at connection, or null.
  IPluginGUIConnections::CConstParams* GetOutputParams() { return m_outputParams; }

  // Processing entry points (the processing lock is held from Begin to End).
  // The processing lock is taken in one and released in the other, which
  // the lock analysis cannot follow. Inline, as the steady block's framing
  // below: a grid runs many plug-ins in each block, and a call for each step
  // of each one's framing costs more than the step.
  void BeginProcessing() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    m_idleWatch.NoteActivity();
    // The one wait of the audio thread (see the class comment), and only
    // while a preparation or suspension holds the lock: a free lock is taken
    // with one exchange, no mutex. A plug-in hosted by another is already
    // inside its host's block.
    m_processingLock.EnterBlock();
    System::EnterRealtimeScope();
    m_idleWatch.NoteHostProcessing();
    if (m_cpuMeterEnabled && IsConnected())
      StartTiming();
  }
  void EndProcessing(int samples) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  // EndProcessing for a block that took the steady road, whose flags stay
  // as IsSteadyBlock found them. The core is the caller's reference to it
  // (the internals' own pointer lies on a line a steady block need not
  // read).
  void EndSteadyBlock(const DSP::IFilter& core, int samples) KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    EndBlock(core, samples);
  }
  // A block's framing as a scope (audio thread, or a caller that frames a
  // block as one): BeginProcessing when it opens; when it closes, on every
  // road out of the block (a return, an exception a hosted plug-in threw),
  // EndSteadyBlock for a block that said it took the steady road, else
  // EndProcessing. A block left half-done would keep the processing lock,
  // and the next block and every other thread would wait for it for ever.
  class CBlockScope
  {
  public:
    CBlockScope(CAudioPluginInternalsBase& internals, int samples) : m_internals(internals), m_samples(samples)
    {
      internals.BeginProcessing();
    }
    ~CBlockScope()
    {
      if (m_steadyCore != nullptr)
        m_internals.EndSteadyBlock(*m_steadyCore, m_samples);
      else
        m_internals.EndProcessing(m_samples);
    }
    CBlockScope(const CBlockScope&) = delete;
    CBlockScope& operator=(const CBlockScope&) = delete;
    // The block took the steady road over core (see EndSteadyBlock).
    void TookSteadyRoad(const DSP::IFilter& core) { m_steadyCore = &core; }

  private:
    CAudioPluginInternalsBase& m_internals;
    const DSP::IFilter* m_steadyCore = nullptr;
    const int m_samples;
  };
  void Prepare(const ProcessingSettings& settings, double sampleRate);
  // Outside processing it waits for the processing lock. A host's block
  // that starts a plug-in it just installed, or stops one it took out (the
  // grid's cells), runs this plug-in's blocks on its own thread: there it
  // waits for nothing, taking the processing lock as a block does and only
  // trying the output and DSP-state locks (their readers and the timers
  // hold them); when one is busy, the change is left to this plug-in's next
  // block or idle step, and a later call outside processing replaces it.
  void SetSuspended(bool suspended);
  // False only when wait is false and another thread holds the output lock.
  // Lets the core refresh its output data and notes the private output
  // values; allocates nothing, so the audio thread may call it. What it
  // noted reaches the output factories at the next PublishOutputs.
  bool UpdateOutputs(bool wait);
  // Never on the audio thread (it copies values): hands what the last
  // UpdateOutputs noted to the private output parameters and to the output
  // factories of the items the core marked dirty, then raises their change
  // events. False, leaving the work for the next call, when wait is false
  // and the output lock is busy. The 50 ms timer calls it.
  bool PublishOutputs(bool wait);
  // Only a core with a DSP state has anything to capture: the check stays
  // inline in every block.
  void CaptureDSPStateIfRequested()
  {
    if (m_hasDSPState)
      CaptureRequestedDSPState();
  }
  // Outside processing: waits for the state lock and hands every pending
  // change to the core. Without wait (the idle step, which holds the
  // processing lock) a busy state or DSP-state lock leaves the changes
  // pending for a later call.
  // (The DSP-state lock is taken only for a core with a DSP state, which
  // the lock analysis cannot follow.)
  void ApplyPendingChanges(bool wait = true) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  // Audio thread: the block's change set, or null when nothing changed or
  // the state lock is busy. ReleaseParameterChanges after the block.
  const DSP::IConstFilterPropertiesVariations* TakeParameterChanges(int samples) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void ReleaseParameterChanges() { m_transfer.Release(); }
  // Audio thread, processing lock held: whether the block may skip the
  // parameter transfer, the MIDI queue's merge, the bypass manager and the
  // post-block step: no parameter marked or ramp held back, no object
  // inputs (whose changes only the state lock shows), no DSP state to
  // restore, no queued MIDI, a latency of 0 since the last block, the
  // transfer's block marks and the MIDI gestures' countdowns at rest, no
  // refresh rate waiting and the bypass manager passing blocks through.
  // Each writer of those sets its own flag and raises the change signal:
  // while nothing was raised since a block that read every flag and found
  // them so (and no block took another road since), one read answers.
  bool IsSteadyBlock()
  {
    const uint32_t changes = m_changes.Read();
    return (m_steadyKnown && changes == m_steadySince) || CheckSteadyBlock(changes);
  }
  // What a steady block does around the core besides the framing of
  // BeginProcessing and EndSteadyBlock: the output sync's count and a
  // requested DSP-state capture (IsSteadyBlock found the rest at rest).
  // own is the core's sync (null for none), as the caller looked it up.
  // Answers whether the outputs are due for a refresh, the sync's mark
  // cleared then (as the full road clears it).
  bool FinishSteadyBlock(DSP::IOutputDataSync* own, int samples)
  {
    // PostBlockStep, less what IsSteadyBlock found at rest (the refresh rate
    // and the gestures' countdowns), with the core's sync kept for the due
    // check. The internals' own sync is asked without the interface.
    if (own == nullptr)
      m_outputSync.Advance(samples);
    CaptureDSPStateIfRequested();
    if (own == nullptr ? !m_outputSync.IsOutputDue() : !own->IsOutputDue())
      return false;
    if (own == nullptr)
      m_outputSync.ClearOutputDue(/*restart=*/false);
    else
      own->ClearOutputDue(/*restart=*/false);
    return true;
  }
  // Counts the MIDI gestures' hold times down, as PostBlockStep does too: a
  // block calls one of them, never both.
  void PreBlockStep(int samples) { m_midiHandler.CountDownCaptures(samples); }
  void PostBlockStep(int samples);
  // What the 50 ms timer runs; answers whether the idle step ran. Without a
  // processing owner, before the first preparation and while a state loads
  // it does nothing.
  bool TickIdleTimer();
  // What the idle timer also runs: one line in the message log when the
  // MIDI queue and the core (when it counts them, IDroppedMIDIEvents) have
  // dropped events since the last line. Not the audio thread.
  void ReportDroppedMIDIEvents();
  // What the idle timer also runs: the faults the core's blocks survived
  // (when it notes them, IProcessingFaultsReport) go to the message log.
  // Not the audio thread.
  void ReportProcessingFaults();
  // Runs the idle timer and the preset-request timer every 50 ms on the
  // module's shared message-loop thread, and, when the core has input
  // strings, curves, surfaces or custom properties, the flush timer every
  // 100 ms, until StopTimers or Disconnect.
  void StartTimers();
  void StopTimers();
  // What the 100 ms flush timer runs: the retired values of the input
  // strings, curves and surfaces are freed where nothing holds them any
  // more; so are those of the custom properties, unless the options keep
  // them for the main thread, to which the work is then posted. Never on
  // the audio thread (it frees).
  void FlushRetiredInputValues();

  // True on a thread between BeginProcessing and EndProcessing of any
  // plug-in. Changes made there (MIDI moving a parameter) raise the state,
  // undo and gesture events later, from DeliverDeferredNotifications, as
  // their listeners may lock, allocate or do I/O.
  static bool IsInsideBlock();
  // What the 50 ms timer runs first: the events held back inside blocks.
  // Never on the audio thread.
  void DeliverDeferredNotifications();

  // Nested, on the thread that holds the state lock between the two.
  // The state lock is held from one to the other (not analysed).
  void BeginStateChange() override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void EndStateChange() override KORVA_NO_THREAD_SAFETY_ANALYSIS;

  // The plug-in state document.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // Every input and private input parameter to its default.
  virtual void ResetToDefaults();
  // The parameters, then every other input, to their defaults.
  void ResetParametersToDefaults();
  // The private parameters, strings, curves and surfaces to their defaults,
  // and every custom property to a new copy of its default, prepared for the
  // model and the audio set-up of the moment.
  void ResetObjectsToDefaults();

  DSP::CFilterBypassManager& GetBypassManager() { return m_bypassManager; }
  DSP::IOutputDataSync& GetOutputDataSync();
  CMIDIController& GetMIDIController() { return m_midiController; }
  // "MIDIController": its metadata's "locked" item keeps presets from
  // changing the MIDI CC assignments (off by default).
  const DataModel::CObjectInfo& GetMIDIControllerInfo() const { return m_midiControllerInfo; }
  CMIDIInputHandler& GetMIDIHandler() { return m_midiHandler; }
  // Events queued here reach the core in a later block (the MIDI feedback
  // target when the caller gives none). AddEvent takes the queue lock.
  MIDI::CBufferMIDITarget& GetMIDIQueue() { return m_midiQueue; }
  System::CCriticalSection& GetMIDIQueueLock() { return m_midiQueueLock; }
  // Couples the MIDI settings to the module's global default settings
  // (which must outlive the plug-in, or be detached first with null): the
  // CC settings are copied from them now and again whenever they change
  // while "MIDIInputDefault" ("MIDIOutputDefault") is on, and so is the
  // default MIDI-out switch of the input parameters; the program-change
  // channel takes the global default unless the format is "SelfBuiltin",
  // and the output syncs take the global refresh rate.
  void SetDefaultSettings(IAudioPluginDefaultSettings* defaults);
  void CopyInputCCDefaults() override;
  void CopyOutputCCDefaults() override;
  bool GetMIDIInputDefault() const override { return m_midiInputDefault; }
  void SetMIDIInputDefault(bool followsDefaults) override { m_midiInputDefault = followsDefaults; }
  bool GetMIDIOutputDefault() const override { return m_midiOutputDefault; }
  void SetMIDIOutputDefault(bool followsDefaults) override { m_midiOutputDefault = followsDefaults; }
  bool GetCycleInBank() const override { return m_cycleInBank.load(); }
  void SetCycleInBank(bool cycle) override { m_cycleInBank.store(cycle); }
  // A copy: another thread may rename the program meanwhile.
  std::string GetProgramName() const override;
  // Raises the program-name-changed event when the name changes.
  void SetProgramName(const char* name) override;
  Core::IEventProvider& GetProgramNameChangedEvent() { return m_programNameChanged; }

  void SetConnected(bool connected) override { m_connected.store(connected); }
  bool IsConnected() const { return m_connected.load(); }
  void SetCpuMeterEnabled(bool enabled) { m_cpuMeterEnabled = enabled; }
  double GetLoad() override { return m_loadMeter.GetLoad(); }
  double GetMaxLoad() override { return m_loadMeter.GetMaxLoad(); }

  // The presets, or null without data paths.
  CPresetsManager* GetPresetsManager() { return m_presets.get(); }
  // What the 50 ms preset-request timer runs (never on the audio thread):
  // a received program change loads the program's preset of its bank, then
  // the bank and preset steps of the MIDI triggers are taken.
  void ServicePresetRequests();
  // A custom property showing the core's DSP state, owned by the caller.
  CDSPStateProperty* CreateDSPStateProperty();
  DataModel::ICaptureCustomProperty* CreateCustomProperty() override;

  // The presets (CAudioPluginInternalsPresets.cpp), those of the presets
  // manager; without data paths the lists stay empty, nothing loads and
  // nothing is saved.
  // Every preset, the factory presets first (global index order).
  virtual Containers::IVector<IPreset>& GetPresets();
  Containers::IVector<IPreset>& GetFactoryPresets() override;
  const Containers::IFolder<int>& GetFactoryPresetsFolder() const override;
  Containers::IVector<IPreset>& GetUserPresets() override;
  const Containers::IFolder<int>& GetUserPresetsFolder() const override;
  void RescanUserPresets() override;
  void LoadPreviousPreset() override;
  char* GetCurrentPresetName() override;
  char* GetCurrentPresetPath() override;
  void LoadNextPreset() override;
  int GetCurrentPresetIndex() override;
  Core::IEventProvider& GetPresetChangedEvent() override;
  void SetCurrentPresetPath(const char* path) override;
  bool SavePreset(const char* path, const char* context) override;
  bool LoadPreset(const char* path, const char* context) override;
  bool SaveDefaultPreset() override;
  bool LoadDefaultPreset() override;
  void DeleteDefaultPreset() override;
  bool IsOutputUpdatePending() const { return m_outputUpdatePending; }
  void SetOutputUpdatePending(bool pending) { m_outputUpdatePending = pending; }
  double GetSampleRate() const { return m_sampleRate; }
  int GetLatency() const { return m_latency.load(); }
  Core::IEventProvider& GetLatencyChangedEvent() { return m_latencyChanged; }
  Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }
  Core::IEventProvider& GetReinitializedEvent() { return m_reinitialized; }
  // The private input parameters of the core, as the model sees them.
  CParam& GetPrivateInputParam(int index) { return *m_privateParams[index]; }
  const CParam& GetPrivateInputParam(int index) const { return *m_privateParams[index]; }
  int GetPrivateInputParamsCount() const { return static_cast<int>(m_privateParams.size()); }
  // The writers' faces of the core's other inputs; each locks the state lock.
  using CStringFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstStringInfo>;
  using CCurveFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstCurveInfo>;
  using CSurfaceFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstSurfaceInfo>;
  using CCustomPropertyFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstCustomPropertyInfo>;
  CStringFactories& GetInputStrings() { return m_inputStrings; }
  CCurveFactories& GetInputCurves() { return m_inputCurves; }
  CSurfaceFactories& GetInputSurfaces() { return m_inputSurfaces; }
  CCustomPropertyFactories& GetInputCustomProperties() { return m_inputCustomProperties; }
  // The readers' faces of the core's outputs; each locks the output lock.
  const CParam& GetPrivateOutputParam(int index) const { return *m_outputs.GetPrivateOutputParams()[index]; }
  CParam& GetPrivateOutputParam(int index) { return *m_outputs.GetPrivateOutputParams()[index]; }
  int GetPrivateOutputParamsCount() const { return static_cast<int>(m_outputs.GetPrivateOutputParams().size()); }
  using COutputStringFactories = COutputPublisher::CStringFactories;
  using COutputCurveFactories = COutputPublisher::CCurveFactories;
  using COutputSurfaceFactories = COutputPublisher::CSurfaceFactories;
  using COutputCustomPropertyFactories = COutputPublisher::CCustomPropertyFactories;
  COutputStringFactories& GetOutputStrings() { return m_outputs.GetStrings(); }
  COutputCurveFactories& GetOutputCurves() { return m_outputs.GetCurves(); }
  COutputSurfaceFactories& GetOutputSurfaces() { return m_outputs.GetSurfaces(); }
  COutputCustomPropertyFactories& GetOutputCustomProperties() { return m_outputs.GetCustomProperties(); }

  // ---- The editor side (CAudioPluginInternalsEditor.cpp) ----
  // Takes ownership of editor (null: none). Its state, undo and capture
  // events count as the plug-in's, its state is the "GUI" entry of the
  // state document, it gets the connection record at Connect, and it is
  // disconnected (Connect(nullptr)) and deleted with the internals.
  void SetEditor(ICustomPluginGUI* editor);
  ICustomPluginGUI* GetEditor() const;
  // The instance, shared and global models of the plug-in; they load when
  // the plug-in connects and unload when it disconnects.
  CAudioPluginModel& GetPluginModel() { return *m_pluginModel; }
  // The creation record's options: the undo depth, whether presets store
  // the state, the CPU meter, whether custom-property values are released
  // on the calling (main) thread and whether preset requests are served
  // there. Kept for the connection record.
  void ApplyOptions(const PluginOptions& options);
  const PluginOptions& GetAppliedOptions() const;
  // The standalone program's engine, handed to the editor (not owned).
  void SetEngine(IAudioEngineControl* engine);
  // The main thread, where the options move preset requests and the
  // release of custom-property values: the invoker given here (not owned,
  // null for none), else the editor when it is a thread invoker. Without
  // either, the editor's idle command does that work on the editor's thread.
  void SetMainThreadInvoker(System::IThreadInvoker* invoker);
  // What the editor and the model get at Connect.
  CGUIConnections& GetGUIConnections();
  Serialization::CIncrementalHistoryManager& GetHistory();
  // The plug-in-wide gesture: begun by the first capture of any input, ended
  // by the last, from whatever threads they come.
  DataModel::CMTCapture& GetCapture();
  Core::IEventProvider& GetUndoableChangeEvent();
  // What the editor runs on its thread while connected.
  Core::ICommand& GetEditorIdleCommand();
  // For the processing road, read and cleared at once: a parameter's display
  // (name, unit, positions, default) changed; an update trigger of an input
  // custom property fired.
  bool TakeDisplayChanged();
  bool TakeUpdateTriggered();

protected:
  // Adds what derived internals hold (product and package information, data
  // paths, global settings) to the record the editor and the model get.
  virtual void FillGUIConnections(CGUIConnections& connections);
  // The plug-in model takes the record here (null when the plug-in
  // disconnects); it is wired in once the model exists.
  virtual void ConnectPluginModel(IPluginGUIConnections* connections);

private:
  class CInputParamInfos;
  class CPresetChangedCommand;

  bool ReadPresetState(const Serialization::IReadDataStream& stream) override { return DeSerializeFrom(stream); }
  bool WritePresetState(Serialization::IWriteDataStream& stream) override { return SerializeTo(stream); }
  void ResetInputsToDefaults() override { ResetToDefaults(); }
  bool CyclesPresetsInBank() const override { return m_cycleInBank.load(); }
  void OnPresetChanged();
  // presetsInBank: -1 when the bank does not exist.
  void ReportProgramWithoutPreset(int bank, int program, int channel, int presetsInBank);
  void StepBank(int step);
  void StepPreset(int step);
  class CParamChangedCallback;
  class CIdleStepCommand;

  void RunIdleStep(int samples);
  void CaptureRequestedDSPState();
  // Under the processing lock.
  void UpdateLatency() { UpdateLatencyOf(*m_core); }
  void UpdateLatencyOf(const DSP::IFilter& core)
  {
    // Every caller holds the processing lock, so only one thread writes: an
    // unchanged latency (every steady block) costs a plain read, not a
    // locked exchange.
    const int latency = core.GetLatency();
    if (m_latency.load(std::memory_order_relaxed) != latency)
      NoteLatencyChanged(latency);
  }
  void NoteLatencyChanged(int latency);
  // SetSuspended from inside a host's block (audio thread).
  void SetSuspendedInsideBlock(bool suspended);
  // The processing side (a block, or the idle step under the processing
  // lock): the suspension a host's block asked for, unless the output or
  // DSP-state lock is busy.
  void ApplyPendingSuspension();
  // The framing after a block's work (processing lock held, and let go).
  void EndBlock(const DSP::IFilter& core, int samples) KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    if (m_timing)
      EndTiming(samples);
    UpdateLatencyOf(core);
    System::LeaveRealtimeScope();
    m_processingLock.LeaveBlock();
    m_idleWatch.NoteActivity();
  }
  // The block's time to the load meter.
  void EndTiming(int samples);
  // IsSteadyBlock's look at every flag, noting what it found for changes.
  bool CheckSteadyBlock(uint32_t changes);
  // Under the processing lock: the next block looks at every flag again.
  void ForgetSteadyState() { m_steadyKnown = false; }
  void StartTiming();
  void StopTiming();
  const DSP::IConstFilterPropertiesVariations* ApplyInputsLocked() KORVA_REQUIRES(m_transfer.GetLock());
  bool ApplyObjectInputsLocked() KORVA_REQUIRES(m_transfer.GetLock());
  void ResolveChannels(const ProcessingSettings& settings);
  // The state document's side of the internals (IPluginStateOwner).
  void BeginStateRead() override;
  void EndStateRead(bool applied) override;
  bool GetDefaultProgramChangeChannel(int& channel) const override;
  bool LooksForLegacyFactoryPresets() const override;
  bool WriteDSPState(Serialization::IWriteDataStream& stream, const char* key) const override;
  void ReadDSPState(const Serialization::IReadDataStream& stream, const char* key) override;

  // What every block reads and writes, in two cache lines at the object's
  // start: a grid runs many plug-ins in a block, and each line a plug-in's
  // block reads is a miss. The lock fills the first line; the second holds
  // the block's clocks, the latency it reports and the flags it checks.
  alignas(64) System::CBlockGate m_processingLock;
  alignas(64) CProcessingIdleWatch m_idleWatch;
  std::atomic<int> m_latency{0};
  // CPU measurement (audio thread).
  bool m_timing = false;
  bool m_cpuMeterEnabled = true;
  std::atomic<bool> m_connected{false};
  // Set at construction.
  bool m_hasDSPState = false;
  // Set at construction: the core has strings, curves, surfaces or custom
  // properties, whose changes only the state lock shows.
  bool m_hasObjectInputs = false;
  // Processing lock: a block found every flag of IsSteadyBlock at rest
  // when the change signal read m_steadySince, and every block since took
  // the steady road.
  bool m_steadyKnown = false;
  // Raised by every writer of those flags, on any thread.
  CChangeSignal m_changes;
  uint32_t m_steadySince = 0; // processing lock
  // The suspension a host's block asked for and could not apply yet (0:
  // resume, 1: suspend), or kNoSuspensionPending. Set by that block, taken
  // by the processing side, cleared by SetSuspended outside processing
  // under the processing lock.
  static constexpr int kNoSuspensionPending = -1;
  std::atomic<int> m_pendingSuspension{kNoSuspensionPending};
  DSP::COutputDataSync m_outputSync;

  std::unique_ptr<DSP::IFilter> m_core;
  std::string m_formatName;
  DSP::CFilterBypassManager m_bypassManager;
  DataModel::Objects::CParamInfo m_bypassInfo;
  std::unique_ptr<CInputParamInfos> m_inputInfosHolder;
  const CParamInfos& m_inputInfos;
  CMIDIController m_midiController;
  DataModel::CObjectInfo m_midiControllerInfo;
  CMIDIInputHandler m_midiHandler;
  MIDI::CBufferMIDITarget m_midiQueue;
  System::CCriticalSection m_midiQueueLock;
  // The thread that runs the timers (or stands in for them).
  CDroppedMIDIReport m_droppedMIDIReport;
  // What the queue's producers take: m_midiQueueLock, raising the change
  // signal as they let it go.
  CSignalingLock m_midiQueueProducersLock{m_midiQueueLock, m_changes};
  // Atomic: the global settings' listeners read them on any thread.
  std::atomic<bool> m_midiInputDefault{true};
  std::atomic<bool> m_midiOutputDefault{true};
  IAudioPluginDefaultSettings* m_defaults = nullptr; // set and cleared on the owner's thread
  void BuildBypassMetadata();
  void BuildMIDIControllerInfo();
  void OnInputCCDefaultsChanged();
  void OnOutputCCDefaultsChanged();
  void OnMIDIOutDefaultChanged();
  Core::TCommand<CAudioPluginInternalsBase> m_inputDefaultsChanged{
      this, &CAudioPluginInternalsBase::OnInputCCDefaultsChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_outputDefaultsChanged{
      this, &CAudioPluginInternalsBase::OnOutputCCDefaultsChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_midiOutDefaultChanged{
      this, &CAudioPluginInternalsBase::OnMIDIOutDefaultChanged};
  // Read by preset requests on the message-loop thread, written by the state
  // reader.
  std::atomic<bool> m_cycleInBank{false};

  // The transfer of parameter values to the core, with the state lock;
  // built before everything the state lock guards.
  CParameterTransfer m_transfer;
  // The core's outputs on their way to the readers, with the output lock.
  COutputPublisher m_outputs;
  // Locks (see the class comment; the state lock is the transfer's).
  // Taken after the processing and output locks (preparation, suspension)
  // and after the state lock (the DSP state's own reads and writes).
  mutable System::CCriticalSection m_dspStateLock
      KORVA_ACQUIRED_AFTER(m_processingLock, m_outputs.GetLock(), m_transfer.GetLock());
  mutable System::CCriticalSection m_programLock;
  int m_stateNesting KORVA_GUARDED_BY(m_transfer.GetLock()) = 0;
  // The thread inside a state change (none outside one); read by any.
  std::atomic<std::thread::id> m_stateChangeOwner{};

  std::string m_programName KORVA_GUARDED_BY(m_programLock) = "Default Settings";
  System::CMTEventProvider m_programNameChanged;
  // Around a state read: every input parameter sees one gesture for the
  // whole read, so a host records the load as one change.
  void BeginLoadCaptures() override;
  void EndLoadCaptures();
  CParams* m_inputParams = nullptr;
  IPluginGUIConnections::CConstParams* m_outputParams = nullptr;
  Core::ICommand* m_processingOwner = nullptr;
  std::vector<std::unique_ptr<CParamChangedCallback>> m_paramCallbacks;
  std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_privateParams;
  CStringFactories m_inputStrings;
  CCurveFactories m_inputCurves;
  CSurfaceFactories m_inputSurfaces;
  CCustomPropertyFactories m_inputCustomProperties;


  std::atomic<bool> m_restoreDSPState{false};
  // Under the processing lock: a block's output copy and the idle step.
  bool m_outputUpdatePending = false;
  // NaN while no new rate waits (any thread sets one and raises the change
  // signal, the audio thread takes it).
  std::atomic<double> m_pendingRefreshRate{std::numeric_limits<double>::quiet_NaN()};

  ProcessingSettings m_settings;
  // Written at preparation (processing lock); the idle timer reads it unlocked.
  std::atomic<double> m_sampleRate{0.0};
  int m_maxBlockSize = 0;
  int m_inputChannels = 0;
  int m_outputChannels = 0;
  std::atomic<bool> m_prepared{false};
  std::atomic<bool> m_loading{false};
  System::CMTEventProvider m_latencyChanged;
  System::CMTEventProvider m_stateChanged;
  System::CMTEventProvider m_reinitialized;

  // CPU measurement (audio thread), read only while the meter runs.
  uint64_t m_startTime = 0;
  CProcessingLoadMeter m_loadMeter;
  std::unique_ptr<CIdleStepCommand> m_idleStep;
  void OnIdleTimer()
  {
    DeliverDeferredNotifications();
    PublishOutputs(/*wait=*/false);
    TickIdleTimer();
    ReportDroppedMIDIEvents();
    ReportProcessingFaults();
  }
  Core::TCommand<CAudioPluginInternalsBase> m_idleTimer{this, &CAudioPluginInternalsBase::OnIdleTimer};
  Core::TCommand<CAudioPluginInternalsBase> m_presetTimer{this, &CAudioPluginInternalsBase::OnPresetRequestTimer};
  Core::TCommand<CAudioPluginInternalsBase> m_flushTimer{this, &CAudioPluginInternalsBase::FlushRetiredInputValues};
  bool HasObjectInputs() const;
  bool m_flushTimerRunning = false; // the thread that connects and disconnects
  CAudioPluginMessageLoopInstance m_messageLoop;
  bool m_timersRunning = false; // the thread that connects and disconnects

  // Built once the inputs are, before the presets.
  std::unique_ptr<CPluginStateDocument> m_document;
  // Built last: the first scan may read presets into the plug-in.
  std::unique_ptr<CPresetsManager> m_presets;
  Core::TCommand<CAudioPluginInternalsBase> m_presetChanged{this, &CAudioPluginInternalsBase::OnPresetChanged};

  // Custom-property initialisation, the selectable I/O configuration and the
  // output refresh rate (CAudioPluginInternalsCustomProperties.cpp).
public:
  class CAudioCustomPropInitFactory;

  // The model whose objects new custom-property values may reach, and on
  // whose thread the loaded values arrive (null: none). On the owner's
  // thread; it must outlive the internals or be detached first.
  void SetModelObjectProvider(IModelObjectProvider* provider);
  IModelObjectProvider* GetModelObjectProvider() const override { return m_modelProvider.load(); }
  // The audio set-up of the last preparation, as custom-property values get it.
  DSP::AudioInitSettings GetAudioInitSettings() const override;
  DataModel::Objects::ICustomPropertyInitFactory& GetCustomPropertyInitFactory();
  // The handler that watches the loading value of input custom property index.
  DataModel::Objects::CCustomPropertyDelayLoadHandler& GetDelayLoadHandler(int index);

  // With the option on, the selected I/O configuration decides the one used
  // at preparation and is kept in the state document.
  void SetSelectableIOConfiguration(bool selectable) { m_selectableIOConfig.store(selectable); }
  bool IsIOConfigurationSelectable() const override { return m_selectableIOConfig.load(); }
  int GetSelectedIOConfiguration() const override { return m_selectedIOConfig.load(); }
  // -1 (the core's default) to the core's configuration count minus one;
  // false, changing nothing, outside. A change fires its event and prepares
  // the plug-in again when it was prepared (never call it on the audio
  // thread); inside a state change, once the last one ends.
  bool SetSelectedIOConfiguration(int index) override;
  Core::IEventProvider& GetIOConfigurationChangedEvent() { return m_ioConfigChanged; }
  // The selection as a value for the editor's connection record; null
  // while the option is off.
  Core::TIValue<int>* GetSelectedIOConfigurationValue()
  {
    return IsIOConfigurationSelectable() ? &m_selectedIOConfigValue : nullptr;
  }

private:
  void SetInputDefaults();
  // Input custom property index takes a new copy of its default, prepared
  // for the model and the audio set-up given (may be null).
  void SetPreparedDefault(int index, const DSP::AudioInitSettings* audio);
  void ResetInputParams();
  void ResetPrivateParams() override;
  void SetUpCustomPropertyInit();
  void ReleaseDelayLoadConnections();
  void PrepareAgainIfDue();
  // The processing settings with the selected configuration put in.
  ProcessingSettings WithSelectedIOConfiguration(const ProcessingSettings& settings) const;
  void StoreAudioInitSettings(const ProcessingSettings& settings);
  // Hands the values the input custom properties hold (a cell's plug-in)
  // the stored audio set-up; a value whose set-up is the same keeps it.
  // Prepare, under the processing lock: no block uses them meanwhile.
  void InitializeHeldCustomPropertyValues();
  // The audio thread's side of a changed global refresh rate.
  void OnRefreshRateChanged();
  void TakeRefreshRate();

  std::atomic<IModelObjectProvider*> m_modelProvider{nullptr};
  std::unique_ptr<CAudioCustomPropInitFactory> m_customPropInitFactory;
  std::vector<std::unique_ptr<DataModel::Objects::CCustomPropertyDelayLoadHandler>> m_delayLoadHandlers;
  mutable System::CCriticalSection m_audioInitLock;
  DSP::AudioInitSettings m_audioInit KORVA_GUARDED_BY(m_audioInitLock);
  std::atomic<bool> m_selectableIOConfig{false};
  std::atomic<int> m_selectedIOConfig{-1};
  std::atomic<bool> m_prepareAgain{false};
  System::CMTEventProvider m_ioConfigChanged;
  CSelectedIOConfigurationValue m_selectedIOConfigValue{*this};
  // The global rate's changes (the rate waits in m_pendingRefreshRate).
  Core::TCommand<CAudioPluginInternalsBase> m_refreshRateChanged{this,
                                                                 &CAudioPluginInternalsBase::OnRefreshRateChanged};

  // Raises the state-changed event now, or, inside a block, at the next
  // DeliverDeferredNotifications.
  void NotifyStateChanged();
  // The undoable-change event, likewise (CAudioPluginInternalsEditor.cpp).
  void NotifyUndoableChange();
  void DeliverDeferredEditorNotifications();
  std::atomic<bool> m_stateChangeDeferred{false};

  // ---- The plug-in model (CAudioPluginInternalsModel.cpp) ----
protected:
  // The hook the model loaders call before parsing a model file; before
  // the plug-in connects.
  void SetPluginModelHook(PluginCreationRecord::Hook hook);

private:
  void BuildPluginModel(const IAudioPluginDataPath* paths);
  void ReleasePluginModel();
  // Around the outermost state change. Taken outside the state lock: the
  // model's thread may itself be waiting for that lock.
  void SuspendPluginModel();
  void ResumePluginModel();
  bool WriteModelState(Serialization::IWriteDataStream& stream, const char* key) const override;
  void ReadModelState(const Serialization::IReadDataStream& stream, const char* key) override;
  // The model's changes are the plug-in's, raised as any other change is.
  void OnModelStateChanged() { NotifyStateChanged(); }
  void OnModelUndoableChange() { NotifyUndoableChange(); }
  // Declared before the model, so they outlive its events.
  Core::TCommand<CAudioPluginInternalsBase> m_modelStateChanged{this, &CAudioPluginInternalsBase::OnModelStateChanged};
  Core::TCommand<CAudioPluginInternalsBase> m_modelUndoableChange{this,
                                                                  &CAudioPluginInternalsBase::OnModelUndoableChange};
  // State changes in progress on any thread; the first suspends the model,
  // the last resumes it.
  std::atomic<int> m_modelSuspensions{0};
  std::unique_ptr<CAudioPluginModel> m_pluginModel;
  // The data paths given at construction (may be null): the models' files
  // and the two roots the current preset's path is saved against.
  const IAudioPluginDataPath* m_dataPaths = nullptr;

  // ---- The editor side (CAudioPluginInternalsEditor.cpp) ----
  class CEditorSide;
  struct CEditorSideDeleter
  {
    void operator()(CEditorSide* side) const;
  };
  void BuildEditorSide();
  void ConnectEditorSide(IPluginGUIConnections::CConstParams* outputParams);
  void DisconnectEditorSide();
  void PublishProcessingValues();
  void OnPresetRequestTimer();
  // Around the outermost state change: the editor's model pauses.
  void PauseEditorModel();
  void ResumeEditorModel();
  bool WriteEditorState(Serialization::IWriteDataStream& stream, const char* key) const override;
  void ReadEditorState(const Serialization::IReadDataStream& stream, const char* key) override;
  // Built at the end of construction, gone first at destruction.
  std::unique_ptr<CEditorSide, CEditorSideDeleter> m_editorSide;
};
} // namespace Korva::Audio::Plugin
