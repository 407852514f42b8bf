#pragma once

#include "Korva/Audio/DSP/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/CLatencyDelay.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/Plugin/IAudioProcessor.h"
#include "Korva/Audio/Plugin/IThreadUpdateNotifier.h"
#include "Korva/Audio/VST3Host/Processing/CStreamTailViews.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"
#include "Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ProcessInfo.h"
#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/TCommand.h"
#include "Korva/Core/TSingletonInstance.h"
#include "Korva/System/CLockableBool.h"
#include "Korva/System/CMTEventProvider.h"
#include "Korva/System/CMessageLoopThread.h"
#include "Korva/System/CPostGate.h"

#include <atomic>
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
// - The processing lock (m_processing, whose Value is "processing active")
//   is held by Process for the whole block and by Initialize; the idle timer
//   only try-locks it, so it never waits for the audio thread.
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
class CVST3AudioProcessor final : public Plugin::IAudioProcessor, public Plugin::IThreadUpdateNotifier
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
  int GetLatency() const override;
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
  // Lets go of the plug-in before it is terminated; harmless twice.
  void ReleaseInterfaces();

private:
  struct SBusBuffers
  {
    std::vector<Steinberg::Vst::AudioBusBuffers> buses;
    std::vector<std::vector<Steinberg::Vst::Sample32*>> channels;
    void Resize(int count);
    void SetChannels(int bus, int count);
  };

  void CountBuses();
  void FindSpecialParameters();
  void Prepare(const Plugin::ProcessingSettings& settings, double sampleRate);
  const CVST3ProcessInfo::CArrangementSet* ChooseArrangements(int configurationIndex);
  int ActivateBuses(Steinberg::Vst::BusDirection direction, int count, int channelLimit,
                    const CVST3ProcessInfo::CArrangementSet& set, int first);
  void OnBypassParameterChanged();
  void OnIdleTimer();
  void OnUpdateTimer();
  void OnMainThreadUpdate();
  void CheckWatchdog();
  void FlushWhileIdle();
  bool QueueChangedParameters();

  // Processing (CVST3AudioProcessorProcess.cpp).
  void ProcessLocked(const DSP::FilterProcessRecord& record);
  void ProcessBypassed(const DSP::FilterProcessRecord& record);
  void MapInputs(const DSP::FilterProcessRecord& record, int offset, int length);
  void MapOutputs(const DSP::FilterProcessRecord& record, int offset, int length);
  void CopyOutputs(const DSP::FilterProcessRecord& record, int offset, int length);
  int QueueEvents(const DSP::FilterProcessRecord& record, int next, int offset, int length);
  bool MapToParameter(const MIDI::IConstMIDIEvent& event, int offset);
  void SendOutputEvents(const DSP::FilterProcessRecord& record);
  void ReadOutputParameters();
  void FillProcessContext(const MIDI::ITransportInfo* transport);
  void AdvanceProcessContext(int length);
  void FlushParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  DSP::CDynamicAudioStream& Scratch(int index, int length);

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
  KorvaExt::VST3Plugin::VST3Utils::CVST3MIDITarget m_midiTarget;
  SBusBuffers m_inputBuses;
  SBusBuffers m_outputBuses;
  SBusBuffers m_nullInputBuses;
  SBusBuffers m_nullOutputBuses;
  int m_audioInputs = 0;
  int m_audioOutputs = 0;
  int m_totalInputs = 0;
  int m_totalOutputs = 0;
  int m_eventInputs = 0;
  int m_eventOutputs = 0;
  const CVST3ProcessInfo* m_processInfo = nullptr;
  // Answers a plug-in without component or processor: no configuration.
  DSP::CProcessInfo m_emptyProcessInfo;
  int m_bypassParameter = -1;
  // Per MIDI channel: the program-change parameter and its step count.
  int m_programChangeParameter[16];
  int m_programChangeSteps[16];
  double m_sampleRate = 0.0;
  DSP::CLatencyDelay m_latencyDelay{1};
  // What the delay lines take of each block while not bypassed.
  CStreamTailViews m_delayFeed;
  std::vector<std::unique_ptr<DSP::CDynamicAudioStream>> m_scratch;
  int m_scratchSize = 0;
  int m_maxBlockSize = -1;
  bool m_started = false;
  std::atomic<bool> m_bypassed{false};
  System::CMTEventProvider m_bypassChanged;
  Core::TCommand<CVST3AudioProcessor> m_bypassListener{this, &CVST3AudioProcessor::OnBypassParameterChanged};
  std::atomic<bool> m_settingBypass{false};
  // Guarded by m_processing: what the plug-in's processor last received.
  std::vector<double> m_lastSent;
  // Output channel 0 of the current piece, whichever bus carries it.
  const float* m_firstOutput = nullptr;
  // Whether the piece's outputs went to a scratch stream anywhere, or the
  // host has channels beyond the plug-in's: what CopyOutputs has to do.
  bool m_outputsNeedCopy = true;
  Steinberg::Vst::ProcessContext m_context{};
  Steinberg::Vst::ProcessData m_data{};

  Core::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor, System::CCriticalSection> m_messageLoop;
  System::CMessageLoopThread* m_loop = nullptr;
  Core::TCommand<CVST3AudioProcessor> m_idleCommand{this, &CVST3AudioProcessor::OnIdleTimer};
  std::atomic<bool> m_processedSinceTick{false};
  System::CLockableBool m_processing{false};
  int m_idleTicks = 0;
  std::atomic<bool> m_prepared{false};
  std::atomic<Steinberg::int32> m_processMode{Steinberg::Vst::kRealtime};
  Core::CEventProvider m_idleEvent;
  Core::TCommand<CVST3AudioProcessor> m_updateCommand{this, &CVST3AudioProcessor::OnUpdateTimer};
  std::atomic<System::IThreadInvoker*> m_updateThread{nullptr};
  System::CPostGate m_updateGate;
  std::atomic<int> m_updateRequested{0};
  std::atomic<int> m_updatePosted{0};
  Core::TCommand<CVST3AudioProcessor> m_mainThreadUpdate{this, &CVST3AudioProcessor::OnMainThreadUpdate};
  bool m_timersAdded = false;
};
} // namespace Korva::Audio::VST3Host
