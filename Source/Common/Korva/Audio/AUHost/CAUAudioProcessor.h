#pragma once

#include "Korva/Audio/AUHost/CAUHostParams.h"
#include "Korva/Audio/AUHost/CAUInstance.h"
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korva::Audio::AUHost {

// The processing face of a hosted Audio Unit: its I/O configurations from
// its channel capabilities, its set-up (offline flag, sample rate, maximum
// frames, stream formats, initialisation), and one render per block with
// the block's input served through the unit's render callback, the block's
// MIDI passed to the unit and the unit's MIDI collected, the host callbacks
// answered from the block's transport, and the bypass through the unit's
// own property. It owns the unit.
//
// A block longer than the unit's maximum frames is rendered in slices of
// that many frames, each with the MIDI events of its span.
//
// Not yet: a bypass of units without the bypass property (they render as
// usual).
//
// Threads: Process and the unit's callbacks on the audio thread; the rest on
// the hosting core's thread while it does not process (the core serialises
// them). Process allocates nothing for blocks up to the maximum frames.
class CAUAudioProcessor final : public Plugin::IAudioProcessor
{
public:
  static constexpr int kDefaultMaxFrames = 1024;
  static constexpr int kReservedEvents = 4096;

  explicit CAUAudioProcessor(std::unique_ptr<CAUInstance> unit);
  CAUAudioProcessor(const CAUAudioProcessor&) = delete;
  CAUAudioProcessor& operator=(const CAUAudioProcessor&) = delete;
  ~CAUAudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override { return *m_processInfo; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override;
  int GetLatency() const override;
  void Initialize(const Plugin::ProcessingSettings& settings, double sampleRate) override;
  void Start() override { m_started = true; }
  void Process(const DSP::FilterProcessRecord& record) override;
  void Reset() override;
  void Stop() override { m_started = false; }
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override { return m_bypassed.load(); }
  Core::IEventProvider& GetBypassChangedEvent() override { return m_bypassChanged; }
  const Containers::IConstVector<CParam>& GetConstParameters() const override { return *m_params; }
  CParams& GetParameters() override { return *m_params; }
  const CConstParams* GetConstOutputParameters() const override { return nullptr; }
  CConstParams* GetOutputParameters() override { return nullptr; }
  const Containers::IConstVector<CString>* GetConstStrings() const override { return nullptr; }
  CStrings* GetStrings() override { return nullptr; }
  // The value applies from the next render; the offset is not used.
  void SetParameterValueAt(int index, int sampleOffset, double value) override;
  void ReadParametersFromUnit() { m_params->ReadFromUnit(); }

  CAUInstance& GetUnit() { return *m_unit; }
  const CAUInstance& GetUnit() const { return *m_unit; }
  bool IsInitialized() const { return m_initialized; }

private:
  void DeriveConfigurations();
  int ElementCount(AU::AudioUnitScope scope) const;
  void PrepareBuffers(int maxFrames);
  void SendMIDI(const DSP::FilterProcessRecord& record, int offset, int frames);
  void ReadInputs(const DSP::FilterProcessRecord& record, int offset, int frames);
  void WriteOutputs(const DSP::FilterProcessRecord& record, int offset, int frames, bool rendered);
  // A unit without a bypass property: while bypassed the block's inputs
  // reach its outputs through a delay of the unit's latency, MIDI passes
  // through, and the unit is not rendered; otherwise the delay keeps the
  // inputs' history. True when the block was bypassed.
  bool BypassWithoutProperty(const DSP::FilterProcessRecord& record);
  double SecondsProperty(AU::AudioUnitPropertyID id, bool& infinite) const;

  // The unit's callbacks.
  static AU::OSStatus RenderInput(void* self, AU::AudioUnitRenderActionFlags* flags, const AU::AudioTimeStamp* time,
                                  uint32_t bus, uint32_t frames, AU::AudioBufferList* data);
  static AU::OSStatus ReceiveMIDI(void* self, const AU::AudioTimeStamp* time, uint32_t output,
                                  const AU::MIDIPacketList* packets);
  static AU::OSStatus BeatAndTempo(void* self, double* beat, double* tempo);
  static AU::OSStatus MusicalTime(void* self, uint32_t* toNextBeat, float* numerator, uint32_t* denominator,
                                  double* downBeat);
  static AU::OSStatus TransportState2(void* self, bool* playing, bool* recording, bool* changed, double* sample,
                                      bool* cycling, double* cycleStart, double* cycleEnd);
  static void OnBypassProperty(void* self, AU::AudioUnit, AU::AudioUnitPropertyID id, AU::AudioUnitScope scope,
                               AU::AudioUnitElement);

  std::unique_ptr<CAUInstance> m_unit;
  std::unique_ptr<DSP::CProcessInfo> m_processInfo;
  std::unique_ptr<CAUHostParams> m_params;
  int m_inputElements = 1;
  int m_outputElements = 1;
  int m_configuration = -1;
  double m_sampleRate = 44100.0;
  int m_maxFrames = kDefaultMaxFrames;
  bool m_initialized = false;
  bool m_offline = false;
  bool m_started = false;
  bool m_bypassProperty = false;
  std::atomic<bool> m_bypassed{false};
  System::CMTEventProvider m_bypassChanged;

  // Audio thread (sized while the core does not process).
  DSP::CLatencyDelay m_bypassDelay{1};
  std::vector<std::vector<float>> m_inputs;
  std::vector<std::vector<float>> m_outputs;
  AU::AudioBufferList m_outputList;
  AU::AudioTimeStamp m_renderTime;
  int m_blockFrames = 0;
  const Audio::MIDI::ITransportInfo* m_transport = nullptr;
  bool m_wasPlaying = false;
  bool m_wasRecording = false;
  // The block's MIDI target while the unit renders, else null; MIDI the
  // unit sends outside a block waits in the buffer.
  MIDI::IMIDITarget* m_midiTarget = nullptr;
  MIDI::CBufferMIDITarget m_midiBuffer{kReservedEvents};
};
} // namespace Korva::Audio::AUHost
