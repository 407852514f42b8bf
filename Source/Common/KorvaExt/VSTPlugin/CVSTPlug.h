#pragma once

#include "Korva/Audio/DSP/CAudioStream.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/CHostParamAdapter.h"
#include "Korva/Audio/Plugin/CPluginExtensionRequests.h"
#include "Korva/Audio/Plugin/IThreadUpdateNotifier.h"
#include "Korva/Audio/Plugin/ProcessingSettings.h"
#include "Korva/Audio/VSTHost/CVSTMIDITarget.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/TCommand.h"
#include "KorvaExt/VSTPlugin/CVSTEventsReader.h"
#include "KorvaExt/VSTPlugin/VSTChannelConfiguration.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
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
class IAudioProcessor;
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
class CVSTPlug : private IVSTShortMessageSink,
                 private Korva::Audio::Plugin::IHostParamEdits,
                 private Korva::Audio::Plugin::IThreadUpdateNotifier
{
public:
  static constexpr int kTimerPeriodMs = 20;
  static constexpr int kMIDIChannels = 16;

  // Null when the record has no core or the host does not answer the
  // version request. Takes over the record's core and editor.
  static CVSTPlug* Create(VST2::HostCallback host, int32_t uniqueId,
                          const Korva::Audio::Plugin::PluginCreationRecord& record);
  CVSTPlug(const CVSTPlug&) = delete;
  CVSTPlug& operator=(const CVSTPlug&) = delete;
  ~CVSTPlug() override;

  VST2::AEffect* GetEffect() { return &m_effect; }
  static CVSTPlug* FromEffect(VST2::AEffect* effect);
  Korva::Audio::Plugin::CAudioPluginInternalsBase& GetInternals();
  Korva::Audio::Plugin::IAudioProcessor& GetProcessor() { return m_processor; }
  bool IsSynth() const { return (m_effect.flags & VST2::effFlagsIsSynth) != 0; }

  // The dispatcher's opcodes (effClose excepted: the entry deletes).
  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void ProcessReplacing(float** inputs, float** outputs, int32_t frames);
  void SetParameter(int32_t index, float value);
  float GetParameter(int32_t index) const;
  // What the timer runs (tests call it to stand for a tick).
  void OnTimer();
  // Stops the timer for good (main thread): a test that ticks by hand
  // makes sure no tick of the timer's own comes between.
  void StopTimer();

private:
  CVSTPlug(VST2::HostCallback host, const Korva::Audio::Plugin::PluginCreationRecord& record);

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
  bool IsOfflineBlock();

  // Parameters.
  Korva::Audio::Plugin::CHostParamAdapter* GetAdapter(int32_t index) const;
  std::string GetParameterName(int32_t index) const;
  std::string GetParameterLabel(int32_t index) const;
  std::string GetParameterText(int32_t index, double plain) const;
  bool ParseParameterText(int32_t index, const char* text, double& plain) const;

  // Processing parts.
  void MapHostBuffers(float** inputs, float** outputs, int32_t frames);
  using CStreamsView =
      Korva::Containers::TPointersVectorView<Korva::Audio::DSP::IAudioStream, Korva::Audio::DSP::IAudioStream*>;
  // Whether the last block mapped these very buffers for as many frames:
  // then only the outputs' silent flags need clearing.
  bool IsMappedAlready(float* const* inputs, int hostInputs, float* const* outputs, int hostOutputs,
                       int32_t frames) const;
  void RememberMapping(float* const* inputs, int hostInputs, float* const* outputs, int hostOutputs, int32_t frames);
  static void ListStreams(std::vector<Korva::Audio::DSP::CAudioStream>& streams, int count, CStreamsView& view);
  // Hosts mostly hand the same buffers every block; the streams clear
  // nothing lazily, so an unchanged one needs no new attachment. Inline:
  // it runs for every host channel of every block.
  static void PointStream(Korva::Audio::DSP::CAudioStream& stream, float* buffer, int32_t frames)
  {
    if (stream.GetBuffer() != buffer)
      stream.SetBuffer(buffer);
    stream.SetSize(frames);
  }
  void FinishOutputs(float** inputs, float** outputs, int32_t frames, int coreOutputs);
  void SendMIDIOutput();
  // Outside a block (suspend, resume): the parameters' and programs' MIDI
  // messages, and the output values, under the processing lock.
  void WriteMIDIOutput();
  void CheckLatency();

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

  VST2::AEffect m_effect{};
  VST2::HostCallback m_host;
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  int m_inputParamCount = 0;
  int m_outputParamCount = 0;
  std::vector<std::unique_ptr<Korva::Audio::Plugin::CHostParamAdapter>> m_adapters;

  // Main thread: what the host set and asked for.
  float m_sampleRate = 44100.0f;
  int32_t m_blockSize = 1024;
  bool m_hostSendsTimeInfo = false;
  VSTChannelCounts m_announced;
  // Read by the audio thread; changed by the main thread only while the
  // host has suspended processing (VST2 hosts change channels then).
  VSTChannelCounts m_hostChannels;
  int32_t m_requestedInputArrangement = -1;
  int32_t m_requestedOutputArrangement = -1;
  std::atomic<bool> m_prepared{false};
  Korva::Audio::Plugin::ProcessingSettings m_lastSettings;
  double m_lastSampleRate = 0.0;
  std::string m_chunk;

  // Audio thread.
  std::vector<Korva::Audio::DSP::CAudioStream> m_inputStreams;
  std::vector<Korva::Audio::DSP::CAudioStream> m_outputStreams;
  CStreamsView m_inputView;
  CStreamsView m_outputView;
  // The host buffers and frames the streams point at, as the last block
  // mapped them (frames -1: none yet).
  std::vector<float*> m_mappedInputs;
  std::vector<float*> m_mappedOutputs;
  int32_t m_mappedFrames = -1;
  CVSTEventsReader m_eventsReader;
  Korva::Audio::MIDI::CMIDIEvent m_lastLearned;
  Korva::Audio::VSTHost::CVSTMIDITarget m_midiOutput;

  // Raised on any thread, consumed by the timer.
  std::atomic<bool> m_ioChanged{false};
  std::atomic<bool> m_flushRequested{false};
  std::atomic<int32_t> m_tailSize{0};
  // Raised by the main thread at resume and at effStartProcess and
  // effStopProcess; the next block asks the host's level again.
  std::atomic<bool> m_processLevelStale{true};
  bool m_offline = false; // audio thread

  // The maker's extension requests (vendor-specific calls with its magic).
  Korva::Audio::Plugin::CPluginExtensionRequests m_extension;

  std::unique_ptr<CVSTPlugEditor> m_editor;
  // Held by OnTimer: one tick at a time, whichever thread runs it (the
  // timer's; a host or test that ticks by hand). Never the audio thread.
  std::mutex m_tickLock;
  // The thread flushing under m_tickLock, so a host that answers an edit
  // by calling back on that thread does not flush inside the flush.
  std::atomic<std::thread::id> m_flushingThread{};
  // The host's main thread: the one that created the effect.
  const std::thread::id m_mainThread = std::this_thread::get_id();
  // The thread inside processReplacing, if any: a host that runs blocks on
  // its main thread (an offline render) still gets no call from a block.
  std::atomic<std::thread::id> m_blockThread{};
  Korva::Audio::Plugin::CAudioPluginMessageLoopInstance m_loop;
  bool m_timerRunning = false; // main thread
  Korva::Core::TCommand<CVSTPlug> m_timer{this, &CVSTPlug::OnTimer};
};

} // namespace KorvaExt::VSTPlugin
