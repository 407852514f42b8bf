#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <boost/lockfree/spsc_queue.hpp>

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CHeldNotes.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Containers/Vector.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Threads/CWorkerThread.h"
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"

namespace Korva::Audio::IO {
class IAudioSession;
} // namespace Korva::Audio::IO
namespace Korva::Audio::MIDIIO {
class IMIDIInputSession;
class IMIDIOutputSession;
} // namespace Korva::Audio::MIDIIO
namespace Korva::Audio::Plugin {
class IAudioProcessor;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::StandAlonePlugin {
class IMIDICallback;

// What an audio session calls once per block: it routes the session's
// channels to the plug-in's processor through the channel maps, gathers the
// MIDI of the open inputs (and what the plug-in looped back), runs the
// processor on a snapshot of the transport, sends its MIDI to the open
// outputs, mixes or silences the device outputs and advances the transport.
//
// A block, in order:
//  1. try the lock for a moment; when the main thread still holds it, the
//     block is silence and nothing else happens (the transport does not
//     move);
//  2. route: each processor input reads its mapped session input or
//     silence; each processor output writes its session output directly
//     when it is that channel's only writer, else an internal stream;
//  3. gather MIDI: the loopback events of this block (port -2), the
//     releases of what closed inputs left held (see SetMIDISessions), then
//     the input sessions' pending events, sorted, cut at the block end;
//  4. the engine's MIDI input hook, a copy of the transport, the processor,
//     the engine's MIDI output hook;
//  5. send MIDI: in-block events to the realtime-safe outputs at once and to
//     the worker for the others; later events wait for their own block;
//  6. carry the later input events over, silence the session outputs
//     without exactly one writer, mix those with several, advance.
//
// Threads and locks:
// - Process: the session's audio thread. It allocates nothing once prepared
//   (a block longer than the prepared size grows the internal streams) and
//   only tries m_lock.
// - Prepare, the setters and the transport operations: the main thread,
//   under m_lock (they wait at most one block).
// - The worker thread sends to the output sessions that are not realtime
//   safe; the audio thread hands it events through a lock-free queue, and
//   it reads the session list under m_outputSessionsLock, which only it and
//   the main thread take.
class CProcessorAudioIOCallback final : public Korva::Audio::IO::IAudioIOCallback
{
public:
  static constexpr int kScratchEvents = 2048;
  static constexpr int kBufferEvents = 4096;
  static constexpr int kWorkerEvents = 8192;

  // The hooks may be null.
  explicit CProcessorAudioIOCallback(IMIDICallback* midiCallback);
  CProcessorAudioIOCallback(const CProcessorAudioIOCallback&) = delete;
  CProcessorAudioIOCallback& operator=(const CProcessorAudioIOCallback&) = delete;
  // Stops and joins the worker first.
  ~CProcessorAudioIOCallback() override;

  // Main thread. Null when no processor runs.
  void SetProcessor(Korva::Audio::Plugin::IAudioProcessor* processor);
  void SetInputMap(const std::vector<int>& map);
  void SetOutputMap(const std::vector<int>& map);
  // Null slots are closed devices. While no session runs. When the inputs
  // change, the next block first ends the notes and sustain pedals that the
  // old inputs left down: a device closed while a key was held (a restart,
  // a port deselected) never sends that key's note off.
  void SetMIDISessions(const std::vector<Korva::Audio::MIDIIO::IMIDIInputSession*>& inputs,
                       const std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*>& outputs);
  // After every opening of a session, or with null when there is none.
  void Prepare(Korva::Audio::IO::IAudioSession* session);

  // The transport, for the main thread.
  CTransportInfo GetTransport() const;
  // Answers the previous value.
  bool SetPlaying(bool playing);
  bool SetRecording(bool recording);
  void SetPosition(int64_t position);
  void SetTempo(double tempo);
  void SetTimeSignature(int numerator, int denominator);

  bool Process(Korva::Audio::DSP::IAudioStreams& inputs, Korva::Audio::DSP::IAudioStreams& outputs, int frames,
               const Korva::Audio::IO::AudioIOTimeInfo* time) override;
  // The processor's latency in samples; any thread, never waits.
  int GetLatency() override;

  // Blocks output as silence because the main thread held the lock.
  int GetSkippedBlocks() const { return m_skippedBlocks.load(std::memory_order_relaxed); }
  // Events the worker could not take (its queue was full).
  int GetDroppedWorkerEvents() const { return m_droppedWorkerEvents.load(std::memory_order_relaxed); }
  // Input events (from the sessions, looped back or releases) that found no
  // room in a block's input; any thread.
  std::int64_t GetDroppedInputEvents() const { return m_droppedInputEvents.load(std::memory_order_relaxed); }

private:
  using CStreamView = Korva::Containers::Vector<Korva::Audio::DSP::IAudioStream, Korva::Audio::DSP::IAudioStream*>;

  // The lock within a bounded spin of tries; never waits in the system. The
  // analysis cannot follow a try inside a loop: true means held.
  bool TryLockForBlock() KORVA_TRY_ACQUIRE(true, m_lock) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void RouteStreams(Korva::Audio::DSP::IAudioStreams& inputs, Korva::Audio::DSP::IAudioStreams& outputs)
      KORVA_REQUIRES(m_lock);
  void GatherMIDIInput(double inputTime, double blockFrames) KORVA_REQUIRES(m_lock);
  // Appends to the block's input when there is room, else counts the drop.
  bool AppendInput(const Korva::Audio::MIDI::CMIDIEvent& event) KORVA_REQUIRES(m_lock);
  void RunProcessor(int frames) KORVA_REQUIRES(m_lock);
  void SendMIDIOutput(double currentTime, double blockFrames) KORVA_REQUIRES(m_lock);
  void FinishOutputs(Korva::Audio::DSP::IAudioStreams& outputs, int frames) KORVA_REQUIRES(m_lock);
  static void SilenceBlock(Korva::Audio::DSP::IAudioStreams& outputs, int frames);
  // The worker step: drains the queue and sends to the sessions that are
  // not realtime safe.
  void SendFromWorker();

  IMIDICallback* m_midiCallback;
  mutable Korva::System::CCriticalSection m_lock;
  Korva::Audio::Plugin::IAudioProcessor* m_processor KORVA_GUARDED_BY(m_lock) = nullptr;
  CTransportInfo m_transport KORVA_GUARDED_BY(m_lock);
  std::vector<int> m_inputMap KORVA_GUARDED_BY(m_lock);
  std::vector<int> m_outputMap KORVA_GUARDED_BY(m_lock);
  // How many processor outputs the output map sends to each session output.
  std::vector<int> m_writerCounts KORVA_GUARDED_BY(m_lock);
  CStreamView m_inputView KORVA_GUARDED_BY(m_lock);
  CStreamView m_outputView KORVA_GUARDED_BY(m_lock);
  Korva::Audio::DSP::CEmptyStreams m_silence KORVA_GUARDED_BY(m_lock){1, 0};
  Korva::Audio::DSP::CDynamicAudioStreams m_internalOutputs KORVA_GUARDED_BY(m_lock);
  std::vector<Korva::Audio::MIDIIO::IMIDIInputSession*> m_inputSessions KORVA_GUARDED_BY(m_lock);
  std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*> m_directOutputs KORVA_GUARDED_BY(m_lock);
  bool m_hasWorkerOutputs KORVA_GUARDED_BY(m_lock) = false;
  double m_sampleRate KORVA_GUARDED_BY(m_lock) = 0.0;
  Korva::Audio::MIDI::CBufferMIDITarget m_midiScratch KORVA_GUARDED_BY(m_lock);
  Korva::Audio::MIDI::CBufferMIDITarget m_midiInput KORVA_GUARDED_BY(m_lock);
  Korva::Audio::MIDI::CBufferMIDITarget m_midiOutput KORVA_GUARDED_BY(m_lock);
  Korva::Audio::MIDI::CBufferMIDITarget m_midiLoopback KORVA_GUARDED_BY(m_lock);
  Korva::Audio::MIDI::CBufferMIDITarget m_directSend KORVA_GUARDED_BY(m_lock);
  // What the input sessions' events left down, and whether the next block
  // releases it because the sessions changed.
  Korva::Audio::MIDI::CHeldNotes m_heldInputNotes KORVA_GUARDED_BY(m_lock);
  bool m_releaseHeldInput KORVA_GUARDED_BY(m_lock) = false;
  // Audio thread pushes, worker pops.
  boost::lockfree::spsc_queue<Korva::Audio::MIDI::CMIDIEvent> m_workerQueue{kWorkerEvents};
  Korva::System::CCriticalSection m_outputSessionsLock;
  std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*> m_workerOutputs KORVA_GUARDED_BY(m_outputSessionsLock);
  // The worker's own; only its thread touches it.
  Korva::Audio::MIDI::CBufferMIDITarget m_workerBuffer{kWorkerEvents};
  std::atomic<int> m_skippedBlocks{0};
  std::atomic<int> m_lastLatency{0};
  std::atomic<int> m_droppedWorkerEvents{0};
  std::atomic<std::int64_t> m_droppedInputEvents{0};
  Korva::Core::TCommand<CProcessorAudioIOCallback> m_workerCommand{this, &CProcessorAudioIOCallback::SendFromWorker};
  // Last: it stops before what its command uses goes.
  Korva::System::CWorkerThread m_worker{false, 1.0f};
};
} // namespace KorvaExt::StandAlonePlugin
