#pragma once

#include "Korva/Audio/DSP/Streams/CAudioStream.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/Buffers/Array.h"
#include "Platform/AAX/AAXHostInterfaces.h"

#include <atomic>
#include <vector>

namespace Korva::Audio::DSP {
class IIOConfiguration;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class IAudioProcessor;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::AAXPlugin {

// The real-time side of one AAX instance: the configuration matching the
// host's stem formats, preparation, and one block per context: the host's
// channel buffers as the core's streams (main inputs, the side chain, the
// outputs), the host's MIDI packets in, the core's MIDI out, latency
// changes to the controller.
//
// A block longer than the prepared maximum (1024) is processed in pieces
// of at most that length, each with the MIDI events of its span, so the
// scratch buffers always hold a piece and nothing is allocated on the
// audio thread. Streams are sized for the widest configuration the core
// describes and outputs point only at host buffers that exist.
//
// Threads: Process on the host's audio thread; SetHostChannels, AttachHost
// and Prepare on its main thread while it does not process; SetOffline and
// SetRecording on its notification thread (the processor serialises
// preparation and processing; the flags are atomics).
class CAAXPluginAlgo
{
public:
  static constexpr int kMaxBlock = 1024;
  static constexpr int kReservedEvents = 4096;

  explicit CAAXPluginAlgo(Korva::Audio::Plugin::IAudioProcessor& processor);
  CAAXPluginAlgo(const CAAXPluginAlgo&) = delete;
  CAAXPluginAlgo& operator=(const CAAXPluginAlgo&) = delete;

  void SetHostChannels(int inputs, int outputs);
  void AttachHost(AAX::AAX_IController* controller, AAX::AAX_ITransport* transport, double sampleRate);
  void Prepare(bool initialize);
  void SetOffline(bool offline);
  void SetRecording(bool recording) { m_recording.store(recording); }
  bool IsOffline() const { return m_offline.load(); }
  bool IsRecording() const { return m_recording.load(); }
  void Process(const AAX::SAlgorithmContext& context);
  // The first sorted configuration whose normalised counts are the host's;
  // -1 when none is, or the core lists none.
  int FindIOConfiguration() const;
  int GetConfigurationIndex() const { return m_configuration; }
  int GetPreparationCount() const { return m_preparations; }
  size_t GetScratchCount() const { return m_scratch.size(); }

  // The native process procedure: every context in [first, last) whose
  // algorithm port and pointer are set.
  static void AlgorithmProcessProc(AAX::SAlgorithmContext* const* first, AAX::SAlgorithmContext* const* last);

private:
  const Korva::Audio::DSP::IIOConfiguration& Configuration() const;
  void ReadMIDIInput(AAX::AAX_IMIDINode* node);
  void BindInputs(const AAX::SAlgorithmContext& context, int offset, int length, int sideChain);
  void BindOutputs(const AAX::SAlgorithmContext& context, int offset, int length);
  void SelectPieceEvents(int offset, int length);
  void CompleteOutputs(const AAX::SAlgorithmContext& context, int length);
  void WriteMIDIOutput(AAX::AAX_IMIDINode* node, int offset);
  void ReportLatency();

  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  AAX::AAX_IController* m_controller = nullptr;
  AAX::AAX_ITransport* m_transport = nullptr;
  double m_sampleRate = 44100.0;
  int m_hostInputs = 0;
  int m_hostOutputs = 0;
  int m_configuration = -1;
  int m_preparations = 0;
  bool m_prepared = false;
  int m_lastLatency = 0;

  // Sized on the main thread, used by the audio thread.
  float m_zero = 0.0f;
  std::vector<Korva::Audio::DSP::CAudioStream> m_inputStreams;
  std::vector<Korva::Audio::DSP::CAudioStream> m_outputStreams;
  std::vector<std::vector<float>> m_scratch;
  Korva::Containers::TPointersVectorView<Korva::Audio::DSP::IAudioStream, Korva::Audio::DSP::IAudioStream*>
      m_inputView;
  Korva::Containers::TPointersVectorView<Korva::Audio::DSP::IAudioStream, Korva::Audio::DSP::IAudioStream*>
      m_outputView;
  Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent> m_events;
  Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent> m_pieceEvents;
  Korva::Audio::MIDI::CBufferMIDITarget m_coreMIDIOutput{kReservedEvents};

  std::atomic<bool> m_offline{false};
  std::atomic<bool> m_recording{false};
};
} // namespace KorvaExt::AAXPlugin
