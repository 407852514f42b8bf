#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/Internals/CHostParamAdapter.h"
#include "Korva/Audio/Plugin/Internals/CPluginExtensionRequests.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"
#include "Korva/Audio/Plugin/Processing/ProcessingSettings.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/VSTHost/CVSTMIDITarget.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Application/CPluginHostGUIHold.h"
#include "KorvaExt/VSTPlugin/CVSTEventsReader.h"
#include "Korva/Audio/DSP/Streams/CHostBufferChannels.h"
#include "KorvaExt/VSTPlugin/VSTChannelConfiguration.h"
#include "Platform/VST2/VST2Interface.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class CAudioPluginFromCore;
class CAudioPluginInternalsBase;
struct PluginCreationRecord;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VSTPlugin {

class CVSTPlugEditor;

// The product as a VST2 effect: the AEffect record the host holds, the
// dispatcher's answers, one block of audio and MIDI per processReplacing,
// the state as a text chunk, and the host notifications (latency, display,
// edits) owed by other threads, sent from a 20 ms timer. Edits made on the
// host's main thread (the thread that created the effect) reach the host at
// once.
//
// Threads: the host's main thread calls the dispatcher; its audio thread
// calls processReplacing, effProcessEvents, setParameter and getParameter.
// The audio path allocates nothing, takes no blocking lock but the
// plug-in's processing lock (which only preparation and suspension hold)
// and never calls the host's notifications itself: it raises atomic flags
// the timer consumes. No exception leaves a host call.
//
// A block's road is kept short and in one place: the members it reads sit
// together after the effect record, its steps are inline in
// ProcessReplacing, and what only a change needs (new host buffers, a
// latency change, MIDI out, a core with fewer outputs) is out of line.
class alignas(64) CVSTPlug : private IVSTShortMessageSink,
                 private Korva::Audio::Plugin::IHostParamEdits,
                 private Korva::Audio::Plugin::IThreadUpdateNotifier
{
public:
  static constexpr int kTimerPeriodMs = 20;
  static constexpr int kMIDIChannels = 16;
  // SysEx messages the core may send in one block without an allocation.
  static constexpr int kMIDIOutputSysExBuffers = 8;

  // Null when the record has no core or the host does not answer the
  // version request. Takes over the record's core and editor.
  static CVSTPlug* Create(VST2::HostCallback host, int32_t uniqueId,
                          const Korva::Audio::Plugin::PluginCreationRecord& record);
  CVSTPlug(const CVSTPlug&) = delete;
  CVSTPlug& operator=(const CVSTPlug&) = delete;
  ~CVSTPlug() override;

  VST2::AEffect* GetEffect() { return &m_effect; }
  static CVSTPlug* FromEffect(VST2::AEffect* effect)
  {
    return effect != nullptr ? static_cast<CVSTPlug*>(effect->object) : nullptr;
  }
  Korva::Audio::Plugin::CAudioPluginInternalsBase& GetInternals();
  Korva::Audio::Plugin::IAudioProcessor& GetProcessor() { return m_processor; }
  bool IsSynth() const { return (m_effect.flags & VST2::effFlagsIsSynth) != 0; }

  // The dispatcher's opcodes (effClose excepted: the entry deletes).
  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  // The effect's processReplacing entry: the block, and on an exception the
  // host's outputs cleared, never the exception passed on.
  static void ProcessReplacingEntry(VST2::AEffect* effect, float** inputs, float** outputs, int32_t frames);
  void SetParameter(int32_t index, float value);
  float GetParameter(int32_t index) const;
  // What the timer runs (tests call it to stand for a tick); it also tells
  // the message log of MIDI out the host could not be given.
  void OnTimer();
  // Stops the timer for good (main thread): a test that ticks by hand
  // makes sure no tick of the timer's own comes between.
  void StopTimer();

private:
  CVSTPlug(VST2::HostCallback host, const Korva::Audio::Plugin::PluginCreationRecord& record);
  // One block; inlined into its entry.
  void ProcessReplacing(float** inputs, float** outputs, int32_t frames);

  intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  const Korva::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const;
  void BuildAdapters();
  void BuildStreams();

  // Dispatcher parts.
  intptr_t DispatchParameter(int32_t opcode, int32_t index, void* ptr);
  intptr_t DispatchProgram(int32_t opcode, void* ptr);
  intptr_t DispatchStrings(int32_t opcode, void* ptr);
  intptr_t DispatchEditor(int32_t opcode, void* ptr);
  void Open();
  void Suspend();
  void Resume();
  intptr_t GetChunk(void** data);
  intptr_t SetChunk(const void* data, intptr_t size);
  intptr_t VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t ExtensionRequest(int request, intptr_t sizePointer, void* data);
  intptr_t TailSize() const;
  bool SetSpeakerArrangement(const VST2::VstSpeakerArrangement* input, const VST2::VstSpeakerArrangement* output);
  bool GetPinProperties(bool input, int32_t pin, VST2::VstPinProperties* properties);
  bool PrepareIfChanged();
  int CurrentProcessLevel();
  // The audio thread: whether the host renders offline, asked once after
  // each resume or start of processing rather than every block.
  bool IsOfflineBlock()
  {
    if (m_processLevelStale.load(std::memory_order_acquire)) [[unlikely]]
      AskProcessLevel();
    return m_offline;
  }
  [[gnu::cold]] void AskProcessLevel();

  // Parameters.
  Korva::Audio::Plugin::CHostParamAdapter* GetAdapter(int32_t index) const;
  std::string GetParameterName(int32_t index) const;
  std::string GetParameterLabel(int32_t index) const;
  std::string GetParameterText(int32_t index, double plain) const;
  bool ParseParameterText(int32_t index, const char* text, double& plain) const;

  // Processing parts (audio thread).
  // The block's events as the core reads them.
  class CEventsView : public Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>
  {
  public:
    explicit CEventsView(const Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent>& events) : m_events(events) {}
    int GetCount() const override { return m_events.GetSize(); }
    const Korva::Audio::MIDI::IConstMIDIEvent* GetAt(int index) const override { return &m_events[index]; }

  private:
    const Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent>& m_events;
  };
  // Notes a block that runs on the main thread (a host rendering offline
  // there) for IsUpdateThread, and clears it however the block ends. A
  // block on any other thread notes nothing: IsUpdateThread compares with
  // its caller, the main thread, which that block's id never equals. Only
  // the main thread reads its own note back, so relaxed stores suffice.
  class CMainThreadBlockScope
  {
  public:
    explicit CMainThreadBlockScope(CVSTPlug& plug)
        : m_plug(plug), m_onMainThread(std::this_thread::get_id() == plug.m_mainThread)
    {
      if (m_onMainThread)
        m_plug.m_blockThread.store(plug.m_mainThread, std::memory_order_relaxed);
    }
    CMainThreadBlockScope(const CMainThreadBlockScope&) = delete;
    CMainThreadBlockScope& operator=(const CMainThreadBlockScope&) = delete;
    ~CMainThreadBlockScope()
    {
      if (m_onMainThread)
        m_plug.m_blockThread.store(std::thread::id{}, std::memory_order_relaxed);
    }

  private:
    CVSTPlug& m_plug;
    const bool m_onMainThread;
  };
  // Hosts mostly hand the same buffers every block: the channels are
  // pointed again only when a buffer, the frame count or the host's channel
  // count changed. The silent marks the core left in the last block are
  // cleared first (a VST2 host's buffers are never silent).
  void MapHostBuffers(float** inputs, float** outputs, int32_t frames)
  {
    m_inputChannels.RestoreHostSilence();
    m_outputChannels.RestoreHostSilence();
    const int hostInputs = inputs != nullptr ? m_hostChannels.inputs : 0;
    const int hostOutputs = outputs != nullptr ? m_hostChannels.outputs : 0;
    if (!m_outputChannels.PointsAt(outputs, hostOutputs, frames) ||
        !m_inputChannels.PointsAt(inputs, hostInputs, frames)) [[unlikely]]
      Remap(inputs, hostInputs, outputs, hostOutputs, frames);
  }
  // Lists hostInputs and hostOutputs channels pointing at the block's
  // buffers for its frames.
  [[gnu::cold]] void Remap(float* const* inputs, int hostInputs, float* const* outputs, int hostOutputs,
                           int32_t frames);
  // Whether host outputs are left that the core did not write: fewer core
  // outputs than the host's, or none (the inputs then pass through).
  bool LeavesOutputs(float** outputs, int coreOutputs) const
  {
    return outputs != nullptr && (coreOutputs == 0 || std::min(coreOutputs, m_hostChannels.outputs) < m_announced.outputs);
  }
  [[gnu::cold]] void FinishOutputs(float** inputs, float** outputs, int32_t frames, int coreOutputs);
  // Most blocks send no MIDI and leave no SysEx buffer to give back: they
  // only look.
  void SendMIDIOutput()
  {
    if (m_midiOutput.HasBlockToEnd()) [[unlikely]]
      SendAndEndMIDIOutput();
  }
  [[gnu::cold]] void SendAndEndMIDIOutput();
  // Outside a block (suspend, resume): the parameters' and programs' MIDI
  // messages, and the output values, under the processing lock.
  void WriteMIDIOutput();
  // The audio thread notes a changed latency; the timer writes it into the
  // effect (the host reads initialDelay on its own threads) and tells the
  // host.
  void CheckLatency()
  {
    const int32_t latency = m_processor.GetLatency();
    if (latency != m_blockLatency.load(std::memory_order_relaxed)) [[unlikely]]
      ReportLatency(latency);
  }
  [[gnu::cold]] void ReportLatency(int32_t latency);

  // IVSTShortMessageSink: host events that found no room still teach MIDI learn.
  void OnShortMessage(const Korva::Audio::MIDI::CMIDIEvent& event) override;
  // IHostParamEdits (the timer thread).
  void BeginEdit(int index) override { CallHost(VST2::audioMasterBeginEdit, index); }
  void Automate(int index, double normalized) override;
  void EndEdit(int index) override { CallHost(VST2::audioMasterEndEdit, index); }
  void RequestFlush() override { m_flushRequested.store(true); }
  // The update thread: flushes at once unless a tick is flushing (then
  // that tick's next pass, or the next tick, sends it).
  void FlushNow() override;
  void FlushHostEdits();
  // IThreadUpdateNotifier (any thread).
  bool IsUpdateThread() const override;
  void RequestUpdate() override { m_flushRequested.exchange(true); }

  // Made first and gone last: the plug-in's editor and its skin hold
  // handles of the display connection this keeps open.
  Korva::GUI::CPluginHostGUIHold m_guiHold;
  VST2::HostCallback m_host;
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  // The host reads its second line (processReplacing, object and
  // initialDelay) for every block: one line with what the block reads next.
  alignas(64) VST2::AEffect m_effect{};

  // ---- What every block reads, together (see the class comment) ----
  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  // The host's main thread: the one that created the effect.
  const std::thread::id m_mainThread = std::this_thread::get_id();
  // The main thread while it runs a block (a host that renders there still
  // gets no call from a block), else empty.
  std::atomic<std::thread::id> m_blockThread{};
  // Read by the audio thread; changed by the main thread only while the
  // host has suspended processing (VST2 hosts change channels then).
  VSTChannelCounts m_hostChannels;
  VSTChannelCounts m_announced;
  std::atomic<bool> m_prepared{false};
  // Raised by the main thread at resume and at effStartProcess and
  // effStopProcess; the next block asks the host's level again.
  std::atomic<bool> m_processLevelStale{true};
  bool m_offline = false; // audio thread
  bool m_hostSendsTimeInfo = false; // set at effOpen
  // Whether the processor publishes its tail itself (fixed at construction):
  // then no block stores it.
  bool m_tailPublished = false;
  // The latency the last block found (the audio thread writes it, the timer
  // hands it to initialDelay).
  std::atomic<int32_t> m_blockLatency{0};
  // The host's buffers as the core's streams, listed as the last block's.
  Korva::Audio::DSP::CHostBufferChannels m_inputChannels;
  Korva::Audio::DSP::CHostBufferChannels m_outputChannels;
  CVSTEventsReader m_eventsReader;
  CEventsView m_eventsView{m_eventsReader.GetEvents()};
  // The core's MIDI out for the host: room for the longest block's events
  // (Korva::Audio::MIDI::BlockEventCapacity), and for all the host's events
  // of a block, given at each preparation.
  Korva::Audio::VSTHost::CVSTMIDITarget m_midiOutput{Korva::Audio::MIDI::kFewestBlockEvents, kMIDIOutputSysExBuffers};
  // ---- End of what every block reads ----

  int m_inputParamCount = 0;
  int m_outputParamCount = 0;
  std::vector<std::unique_ptr<Korva::Audio::Plugin::CHostParamAdapter>> m_adapters;

  // Main thread: what the host set and asked for.
  float m_sampleRate = 44100.0f;
  int32_t m_blockSize = 1024;
  int32_t m_requestedInputArrangement = -1;
  int32_t m_requestedOutputArrangement = -1;
  Korva::Audio::Plugin::ProcessingSettings m_lastSettings;
  double m_lastSampleRate = 0.0;
  std::string m_chunk;

  // Audio thread.
  Korva::Audio::MIDI::CMIDIEvent m_lastLearned;

  // Raised on any thread, consumed by the timer.
  std::atomic<bool> m_ioChanged{false};
  std::atomic<bool> m_flushRequested{false};
  // The tail as the last block left it, when the processor publishes none.
  std::atomic<int32_t> m_tailSize{0};

  // The maker's extension requests (vendor-specific calls with its magic).
  Korva::Audio::Plugin::CPluginExtensionRequests m_extension;

  std::unique_ptr<CVSTPlugEditor> m_editor;
  // Held by OnTimer: one tick at a time, whichever thread runs it (the
  // timer's; a host or test that ticks by hand). Never the audio thread.
  std::mutex m_tickLock;
  // The thread flushing under m_tickLock, so a host that answers an edit
  // by calling back on that thread does not flush inside the flush.
  std::atomic<std::thread::id> m_flushingThread{};
  // The events the core's MIDI out could not give the host (m_midiOutput's
  // room full), told to the message log by the timer. Under m_tickLock.
  Korva::Audio::Plugin::CDroppedMIDIReport m_outputDropsReport{"on the way to the host"};
  // The host's events m_eventsReader had no room for. Under m_tickLock.
  Korva::Audio::Plugin::CDroppedMIDIReport m_inputDropsReport{"from the host"};
  Korva::Audio::Plugin::CAudioPluginMessageLoopInstance m_loop;
  bool m_timerRunning = false; // main thread
  Korva::Core::TCommand<CVSTPlug> m_timer{this, &CVSTPlug::OnTimer};
};

} // namespace KorvaExt::VSTPlugin
