#pragma once

#include "Korva/Audio/DSP/Streams/CAudioStreamsWatch.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/VST3Host/Processing/CStreamTailViews.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"
#include "Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ProcessInfo.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TSingletonInstance.h"
#include "Korva/System/Clocks/CBlockClock.h"
#include "Korva/System/Locks/CBlockGate.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "Korva/System/Locks/CPostGate.h"
#include "Korva/System/Threads/CThreadRole.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::Audio::VST3Host {
// The audio processor of a hosted VST3 plug-in: prepares the component for
// a configuration, runs its blocks with parameter changes, MIDI and the
// transport, bypasses it and reads its latency and tail. The plug-in adapter
// hands it the component, its processor and the edit controller, once
// initialised and connected; any may be missing.
//
// Threads and locks:
// - The processing lock (m_processing, a CBlockGate whose Value is
//   "processing active") is held by Process for the whole block and by
//   Initialize; the idle timer only try-locks it, so it never waits for the
//   audio thread. A block takes it with one atomic exchange while no other
//   thread wants it, and waits (priority-inheriting) only while one does.
//   What the block works on is the lock's (KORVA_GUARDED_BY, KORVA_REQUIRES).
// - One message-loop thread, shared by every VST3 processor of the process,
//   runs the idle timer (150 ms: watchdog and parameter flush while no block
//   runs) and the update timer (20 ms: posts the controller update pass to
//   the update thread when the audio thread or another thread asked for one).
// - The update thread is the thread on which the controller is called. It
//   is the invoker given to SetUpdateThread (the GUI's main thread in a
//   program that has one) or, by default, the shared message-loop thread.
// - Requests for an update pass are atomic flags, so the audio thread never
//   waits and at most one pass is pending at a time.
// - The host's copies of the parameter values are read again from the
//   controller on the update thread, after a state load or the plug-in's
//   "values changed" notice (which may come on any thread). The values that
//   changed go to the plug-in's processor with the next block or idle flush,
//   under the processing lock, whatever was sent before.
// - The latency is read from the plug-in when the processor is built, when
//   it is prepared and when it reports a new one (restartComponent with
//   kLatencyChanged). A report is served on the update thread: at once when
//   it comes there outside a block, else by the next update pass. GetLatency
//   serves the value read last, an atomic load that the audio thread may do
//   every block; the plug-in's getLatencySamples is never called there.
class CVST3AudioProcessor final : public Plugin::IAudioProcessor,
                                  public Plugin::IThreadUpdateNotifier,
                                  public Plugin::IDroppedMIDIEvents
{
public:
  static constexpr int kEventsPerBlock = 4096;
  static constexpr int kDefaultBlockSize = 1024;
  static constexpr int kIdlePeriodMs = 150;
  static constexpr int kUpdatePeriodMs = 20;
  // A block or preparation within this time keeps processing active.
  static constexpr int kWatchdogMs = 1500;

  // idleListener (may be null) joins the idle event before the idle timer
  // starts on the message-loop thread: a listener added afterwards, from
  // another thread, would change the list while a tick walks it.
  CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IComponent* component,
                      Steinberg::Vst::IEditController* controller, const std::string& classId,
                      Core::ICommand* idleListener = nullptr);
  ~CVST3AudioProcessor() override;
  CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
  CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;

  // IAudioProcessor
  const DSP::IProcessInfo& GetProcessInfo() const override;
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override;
  // The latency read last from the plug-in (see the class comment); any
  // thread.
  int GetLatency() const override { return m_latency.load(std::memory_order_relaxed); }
  void Initialize(const Plugin::ProcessingSettings& settings, double sampleRate) override;
  void Start() override;
  void Process(const DSP::FilterProcessRecord& record) override;
  void Reset() override;
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override { return m_bypassed.load(); }
  Core::IEventProvider& GetBypassChangedEvent() override { return m_bypassChanged; }
  const Containers::IConstVector<CParam>& GetConstParameters() const override { return m_params; }
  CParams& GetParameters() override { return m_params; }
  const CConstParams* GetConstOutputParameters() const override { return nullptr; }
  CConstParams* GetOutputParameters() override { return nullptr; }
  const Containers::IConstVector<CString>* GetConstStrings() const override { return nullptr; }
  CStrings* GetStrings() override { return nullptr; }
  // A plain value, as the host parameter's SetValueWithoutNotify takes it,
  // but normalised into 0..1 before it is stored; a NaN is not sent.
  void SetParameterValueAt(int index, int sampleOffset, double value) override;

  // IDroppedMIDIEvents: the System Exclusive messages dropped whole for
  // want of the reserved room (CVST3MIDITarget); any thread, so that the
  // host can report them in its message log.
  std::int64_t GetDroppedMIDIEventsCount() const override KORVA_NO_THREAD_SAFETY_ANALYSIS;

  // IThreadUpdateNotifier
  bool IsUpdateThread() const override;
  void RequestUpdate() override { m_updateRequested.store(1); }

  // The thread the controller is called on; null: the shared message loop.
  // Set before the processor is used from other threads.
  void SetUpdateThread(System::IThreadInvoker* updateThread);
  CVST3HostParamsAdapter& GetHostParameters() { return m_params; }
  // Fired on every idle tick, on the message-loop thread. Listeners leave it
  // after ReleaseInterfaces, which stops the ticks.
  Core::IEventProvider& GetIdleEvent() { return m_idleEvent; }
  // Lets go of the plug-in before it is terminated; harmless twice. Not on
  // the audio thread.
  // Stops the idle and update timers (they call the plug-in). Not on the
  // audio thread.
  void StopTimers();
  void ReleaseInterfaces();
  // The plug-in reported a new latency; any thread. The update thread reads
  // it: at once when this is the update thread and no block runs on it,
  // else on its next pass.
  void RequestLatencyRefresh();

private:
  struct SBusBuffers
  {
    std::vector<Steinberg::Vst::AudioBusBuffers> buses;
    std::vector<std::vector<Steinberg::Vst::Sample32*>> channels;
    // Where channel k of all the buses, counted in bus order, is pointed:
    // the blocks walk this one list instead of the buses. Made again after
    // every change of the channels (IndexChannels).
    std::vector<Steinberg::Vst::Sample32**> slots;
    void Resize(int count);
    void SetChannels(int bus, int count);
    void IndexChannels();
  };

  // A slot with what the last block that kept its mapping gave it (see
  // MapStreams).
  struct SKeptSlot
  {
    Steinberg::Vst::Sample32** slot = nullptr;
    Steinberg::Vst::Sample32* pointer = nullptr;
  };
  // An input the host does not provide: its slot and the scratch stream
  // cleared for it every block.
  struct SClearedSlot
  {
    Steinberg::Vst::Sample32** slot = nullptr;
    int scratch = 0;
  };

  // The constructor calls it, before any other thread knows the object.
  void CountBuses() KORVA_REQUIRES(m_processing);
  // The constructor calls it, once the buses are counted and the lists made.
  void FillBlockData() KORVA_REQUIRES(m_processing);
  void FindSpecialParameters();
  void Prepare(const Plugin::ProcessingSettings& settings, double sampleRate) KORVA_REQUIRES(m_processing);
  const CVST3ProcessInfo::CArrangementSet* ChooseArrangements(int configurationIndex);
  int ActivateBuses(Steinberg::Vst::BusDirection direction, int count, int channelLimit,
                    const CVST3ProcessInfo::CArrangementSet& set, int first) KORVA_REQUIRES(m_processing);
  // Asks the plug-in (getLatencySamples): on the update thread, or where
  // the processor is built or prepared.
  void ReadLatency();
  void OnBypassParameterChanged();
  void OnIdleTimer();
  void OnUpdateTimer();
  void OnMainThreadUpdate();
  void CheckWatchdog() KORVA_REQUIRES(System::kMessageLoopRole);
  void FlushWhileIdle() KORVA_REQUIRES(System::kMessageLoopRole);
  bool QueueChangedParameters() KORVA_REQUIRES(m_processing);

  // Processing (CVST3AudioProcessorProcess.cpp).
  void ProcessLocked(const DSP::FilterProcessRecord& record) KORVA_REQUIRES(m_processing);
  void ProcessBypassed(const DSP::FilterProcessRecord& record) KORVA_REQUIRES(m_processing);
  // The piece's channels onto the buses, inputs then outputs, in one call;
  // keptValid (IsKeptMappingValid, asked at the start of the block): the
  // piece at offset 0 gets the kept pointers back.
  void MapStreams(const DSP::FilterProcessRecord& record, int offset, int length, bool keptValid)
      KORVA_REQUIRES(m_processing);
  void MapStreamsAnew(const DSP::FilterProcessRecord& record, int offset, int length) KORVA_REQUIRES(m_processing);
  bool IsKeptMappingValid(const DSP::FilterProcessRecord& record) const KORVA_REQUIRES(m_processing);
  void RestoreKeptMapping(int length) KORVA_REQUIRES(m_processing);
  void KeepMapping(const DSP::FilterProcessRecord& record, bool keepable) KORVA_REQUIRES(m_processing);
  // Whether no input channel is a copy: each reads its host stream directly
  // or is silence for a channel the host does not provide.
  bool MapInputs(const DSP::FilterProcessRecord& record, int offset, int length) KORVA_REQUIRES(m_processing);
  void MapOutputs(const DSP::FilterProcessRecord& record, int offset, int length) KORVA_REQUIRES(m_processing);
  void CopyOutputs(const DSP::FilterProcessRecord& record, int offset, int length) KORVA_REQUIRES(m_processing);
  // The piece's last steps, each skipped inline when it has nothing to do
  // (no events out, no values out, every output written in place, no piece
  // after it).
  void FinishPiece(const DSP::FilterProcessRecord& record, int offset, int length) KORVA_REQUIRES(m_processing);
  int QueueEvents(const DSP::FilterProcessRecord& record, int next, int offset, int length)
      KORVA_REQUIRES(m_processing);
  bool MapToParameter(const MIDI::IConstMIDIEvent& event, int offset) KORVA_REQUIRES(m_processing);
  void SendOutputEvents(const DSP::FilterProcessRecord& record) KORVA_REQUIRES(m_processing);
  void ReadOutputParameters() KORVA_REQUIRES(m_processing);
  // frames: the whole block, whose start time the context gets.
  void FillProcessContext(const MIDI::ITransportInfo* transport, int frames) KORVA_REQUIRES(m_processing);
  // The transport's part of the context, which FillProcessContext cleared.
  void FillTransport(const MIDI::ITransportInfo& transport) KORVA_REQUIRES(m_processing);
  void AdvanceProcessContext(int length) KORVA_REQUIRES(m_processing);
  void FlushParameterChanges(Steinberg::Vst::IParameterChanges* changes) KORVA_REQUIRES(m_processing);
  DSP::CDynamicAudioStream& Scratch(int index, int length) KORVA_REQUIRES(m_processing);

  // Declared first: the fields below name it.
  System::CBlockGate m_processing{false};

  CVST3HostParamsAdapter m_params;
  const DSP::IIOConfiguration* m_currentConfiguration = nullptr;
  Steinberg::Vst::IAudioProcessor* m_processor = nullptr;
  Steinberg::Vst::IEditController* m_controller = nullptr;
  Steinberg::Vst::IComponent* m_component = nullptr;
  Steinberg::Vst::IMidiMapping* m_midiMapping = nullptr;
  TVST3Ptr<CVST3EventList> m_inputEvents;
  TVST3Ptr<CVST3EventList> m_outputEvents;
  TVST3Ptr<CVST3ParameterChanges> m_inputChanges;
  TVST3Ptr<CVST3ParameterChanges> m_outputChanges;
  KorvaExt::VST3Plugin::VST3Utils::CVST3MIDITarget m_midiTarget KORVA_GUARDED_BY(m_processing);
  SBusBuffers m_inputBuses KORVA_GUARDED_BY(m_processing);
  SBusBuffers m_outputBuses KORVA_GUARDED_BY(m_processing);
  SBusBuffers m_nullInputBuses KORVA_GUARDED_BY(m_processing);
  SBusBuffers m_nullOutputBuses KORVA_GUARDED_BY(m_processing);
  // Counted once, at construction.
  int m_audioInputs = 0;
  int m_audioOutputs = 0;
  int m_eventInputs = 0;
  int m_eventOutputs = 0;
  int m_totalInputs KORVA_GUARDED_BY(m_processing) = 0;
  int m_totalOutputs KORVA_GUARDED_BY(m_processing) = 0;
  const CVST3ProcessInfo* m_processInfo = nullptr;
  // Answers a plug-in without component or processor: no configuration.
  DSP::CProcessInfo m_emptyProcessInfo;
  // Per MIDI channel: the program-change parameter and its step count.
  int m_programChangeParameter[16];
  int m_programChangeSteps[16];
  DSP::CLatencyDelay m_latencyDelay KORVA_GUARDED_BY(m_processing){1};
  // What the delay lines take of each block while not bypassed.
  CStreamTailViews m_delayFeed KORVA_GUARDED_BY(m_processing);
  std::vector<std::unique_ptr<DSP::CDynamicAudioStream>> m_scratch KORVA_GUARDED_BY(m_processing);
  int m_scratchSize KORVA_GUARDED_BY(m_processing) = 0;
  bool m_started = false;
  std::atomic<bool> m_settingBypass{false};
  System::CMTEventProvider m_bypassChanged;
  Core::TCommand<CVST3AudioProcessor> m_bypassListener{this, &CVST3AudioProcessor::OnBypassParameterChanged};
  // What the plug-in's processor last received, and the host values' count
  // of state changes when it was last looked at: a state the plug-in took
  // since makes every value sent before unknown (NaN).
  std::vector<double> m_lastSent KORVA_GUARDED_BY(m_processing);
  std::uint32_t m_lastSentStateChanges KORVA_GUARDED_BY(m_processing) = 0;

  // Every block reads or writes the fields from here to m_blockData, and
  // few others: kept together, they take as few cache lines as they can,
  // which a block that finds them evicted (by the plug-in, by the other
  // plug-ins of the host's block) fetches again.
  // Found at construction.
  int m_bypassParameter = -1;
  int m_maxBlockSize KORVA_GUARDED_BY(m_processing) = -1;
  double m_sampleRate KORVA_GUARDED_BY(m_processing) = 0.0;
  // Written by SetBypass (the caller's thread) and by the bypass parameter's
  // listener (whichever thread sets the parameter).
  std::atomic<bool> m_bypassed{false};
  // Written by Process and Initialize (set) and by the idle timer (taken).
  std::atomic<bool> m_processedSinceTick{false};
  // Set by Initialize under the processing lock; read by the blocks and the
  // idle timer.
  std::atomic<bool> m_prepared{false};
  // Written by Initialize and Process (the record's offline flag).
  std::atomic<Steinberg::int32> m_processMode{Steinberg::Vst::kRealtime};
  // Output channel 0 of the current piece, whichever bus carries it.
  const float* m_firstOutput KORVA_GUARDED_BY(m_processing) = nullptr;
  // Whether the piece's outputs went to a scratch stream anywhere, or the
  // host has channels beyond the plug-in's: what CopyOutputs has to do.
  bool m_outputsNeedCopy KORVA_GUARDED_BY(m_processing) = true;
  // The sets the kept mapping came from; kept: whether the buses' kept
  // pointers are those of the sets as the watches remember them (dropped by
  // every preparation, which rebuilds the slots).
  DSP::CAudioStreamsWatch m_keptInputs KORVA_GUARDED_BY(m_processing);
  DSP::CAudioStreamsWatch m_keptOutputs KORVA_GUARDED_BY(m_processing);
  bool m_mappingKept KORVA_GUARDED_BY(m_processing) = false;
  // The kept mapping came from one set for inputs and outputs: the same set
  // again needs one check.
  bool m_keptInPlace KORVA_GUARDED_BY(m_processing) = false;
  // The kept mapping: every slot of both directions that gets a pointer
  // back, in one array so that a block writes them in one walk, and the
  // inputs cleared again every block. Room for every slot is made by the
  // preparation, so keeping a mapping never allocates.
  std::vector<SKeptSlot> m_keptSlots KORVA_GUARDED_BY(m_processing);
  std::vector<SClearedSlot> m_keptCleared KORVA_GUARDED_BY(m_processing);
  const float* m_keptFirstOutput KORVA_GUARDED_BY(m_processing) = nullptr;
  Steinberg::Vst::ProcessContext m_context KORVA_GUARDED_BY(m_processing){};
  System::CBlockClock m_blockClock KORVA_GUARDED_BY(m_processing);
  Steinberg::Vst::ProcessData m_data KORVA_GUARDED_BY(m_processing){};
  // What m_data gets at the start of every block, beside it: the plug-in may
  // have written any field of it. Filled by the constructor, then only read.
  Steinberg::Vst::ProcessData m_blockData{};

  Core::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor, System::CCriticalSection> m_messageLoop;
  System::CMessageLoopThread* m_loop = nullptr;
  Core::TCommand<CVST3AudioProcessor> m_idleCommand{this, &CVST3AudioProcessor::OnIdleTimer};
  // Counted by the idle timer alone.
  int m_idleTicks KORVA_GUARDED_BY(System::kMessageLoopRole) = 0;
  Core::CEventProvider m_idleEvent;
  Core::TCommand<CVST3AudioProcessor> m_updateCommand{this, &CVST3AudioProcessor::OnUpdateTimer};
  // Written by SetUpdateThread, before other threads use the processor.
  std::atomic<System::IThreadInvoker*> m_updateThread{nullptr};
  System::CPostGate m_updateGate;
  // Requests for an update pass, set from any thread (the audio thread
  // among them) and taken by the update timer; posted: set by that timer,
  // cleared by the pass on the update thread.
  std::atomic<int> m_updateRequested{0};
  std::atomic<int> m_updatePosted{0};
  Core::TCommand<CVST3AudioProcessor> m_mainThreadUpdate{this, &CVST3AudioProcessor::OnMainThreadUpdate};
  // The latency read last, written by the preparation and the update
  // thread, read by any thread; a report of a new one not yet read (set by
  // the thread that reports, taken by the update pass).
  std::atomic<int> m_latency{0};
  std::atomic<bool> m_latencyRefreshRequested{false};
  bool m_timersAdded = false;
};
} // namespace Korva::Audio::VST3Host
