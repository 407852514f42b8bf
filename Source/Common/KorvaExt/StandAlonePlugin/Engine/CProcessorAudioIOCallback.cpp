/*
 * Bridges an audio session's block callback to the plug-in's processor, with MIDI travelling
 * beside the audio. Process takes m_lock by bounded tries and then runs private steps that hand
 * work on through members: the writer counts from routing decide later which device channels are
 * cleared or mixed, and the MIDI buffers keep events past the block end. The main thread changes
 * the maps, sessions, processor and transport under the same lock. Views and buffers are sized in
 * Prepare, so it has to run after the processor is set. Sends that could block go through a queue
 * to a worker thread.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CProcessorAudioIOCallback.h"

#include <algorithm>
#include <cmath>

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIInputSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIOutputSession.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/System/Threads/RealtimeScope.h"
#include "KorvaExt/StandAlonePlugin/Engine/IMIDICallback.h"

namespace KorvaExt::StandAlonePlugin {
using Korva::Audio::DSP::IAudioStreams;
using Korva::Audio::MIDI::CBufferMIDITarget;
using Korva::Audio::MIDI::CMIDIEvent;

namespace {
// Appends without ever growing the buffer on the audio thread: a full
// buffer drops the event.
bool AppendWithinRoom(CBufferMIDITarget& buffer, const CMIDIEvent& event)
{
  return buffer.GetStoredCount() < buffer.GetCapacity() && buffer.AddEvent(event);
}

// A block input's room as a target, for what produces its own events;
// refusals are counted where the callback counts its drops.
class CWithinRoomTarget final : public Korva::Audio::MIDI::IMIDITarget
{
public:
  // Both references are kept, so the target must not outlive the buffer or the counter;
  // GatherMIDIInput makes one on the stack for a single call.
  CWithinRoomTarget(CBufferMIDITarget& buffer, std::atomic<std::int64_t>& dropped)
      : m_buffer(buffer), m_dropped(dropped)
  {}
  bool AddEvent(const Korva::Audio::MIDI::IConstMIDIEvent& event) override
  {
    if (AppendWithinRoom(m_buffer, CMIDIEvent(event)))
      return true;
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  bool AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events) override
  {
    bool taken = true;
    // AddEvent stands before the && so that a refusal does not stop the loop: the events after it
    // are still offered, and each one refused is counted.
    for (int index = 0; index < events.GetCount(); ++index)
      taken = AddEvent(*events.GetAt(index)) && taken;
    return taken;
  }

private:
  CBufferMIDITarget& m_buffer;
  std::atomic<std::int64_t>& m_dropped;
};

// The main thread holds the lock only to copy or store a few values (a
// transport read, a map), so a block that finds it taken tries again for a
// short while before it gives up; pausing keeps the spin from starving a
// sibling hyper-thread, and no try makes a system call.
constexpr int kLockTries = 256;

// On processors other than x86 this is empty, and the tries in TryLockForBlock follow each other
// without a pause.
inline void PauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The number of whole samples in a block's duration (half away from zero).
double WholeFrames(double frames)
{
  return std::round(frames);
}
} // namespace

CProcessorAudioIOCallback::CProcessorAudioIOCallback(IMIDICallback* midiCallback) : m_midiCallback(midiCallback)
{
  // The command is set before the thread starts, so the worker has its step from its first wake.
  m_worker.SetCommand(&m_workerCommand, false);
  m_worker.Start();
}

CProcessorAudioIOCallback::~CProcessorAudioIOCallback()
{
  m_worker.Stop();
}

// Taking the lock waits for a running block to end. Process and GetLatency use the pointer only
// under this lock, so once this returns neither still uses the previous processor.
void CProcessorAudioIOCallback::SetProcessor(Korva::Audio::Plugin::IAudioProcessor* processor)
{
  m_lock.Lock();
  m_processor = processor;
  m_lock.Unlock();
}

// The index is the processor input and the value the session channel. A negative value, one past
// the session's channels or a missing entry makes that input read silence.
void CProcessorAudioIOCallback::SetInputMap(const std::vector<int>& map)
{
  m_lock.Lock();
  m_inputMap = map;
  m_lock.Unlock();
}

// The index is the processor output and the value the session channel. Several outputs may name
// the same channel, which then carries their sum.
void CProcessorAudioIOCallback::SetOutputMap(const std::vector<int>& map)
{
  m_lock.Lock();
  m_outputMap = map;
  m_lock.Unlock();
}

void CProcessorAudioIOCallback::SetMIDISessions(
    const std::vector<Korva::Audio::MIDIIO::IMIDIInputSession*>& inputs,
    const std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*>& outputs)
{
  std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*> direct;
  std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*> viaWorker;
  // Null output slots are dropped here, which is why the sending loops call the sessions without a
  // check. Null input slots are kept, and GatherMIDIInput skips them.
  for (auto* session : outputs)
    if (session != nullptr)
      (session->IsRealtimeSafe() ? direct : viaWorker).push_back(session);
  // The two locks are taken one after the other and never nested, so no lock order has to be kept
  // with the worker or the audio thread.
  m_outputSessionsLock.Lock();
  m_workerOutputs = viaWorker;
  m_outputSessionsLock.Unlock();
  m_lock.Lock();
  // The comparison is by pointer and position, so a mere change of order also releases the held
  // notes. An unchanged list leaves them sounding.
  if (inputs != m_inputSessions)
    m_releaseHeldInput = true;
  m_inputSessions = inputs;
  m_directOutputs = direct;
  // The audio thread learns from this flag that the worker has sessions to serve, without taking
  // m_outputSessionsLock.
  m_hasWorkerOutputs = !viaWorker.empty();
  m_lock.Unlock();
}

void CProcessorAudioIOCallback::Prepare(Korva::Audio::IO::IAudioSession* session)
{
  m_lock.Lock();
  // A null session gives a rate and buffer size of 0 and no writer counts, so no output is routed
  // directly.
  const double rate = session != nullptr ? session->GetSampleRate() : 0.0;
  const int bufferSize = session != nullptr ? session->GetBufferSize() : 0;
  m_sampleRate = rate;
  if (m_processor != nullptr)
  {
    // The view sizes come from the processor set at this moment. SetProcessor does not touch them,
    // so a processor with other channel counts needs a new Prepare.
    const auto& configuration = m_processor->GetCurrentIOConfiguration();
    m_inputView.SetCount(configuration.GetInputsInfo().GetCount());
    m_outputView.SetCount(configuration.GetOutputsInfo().GetCount());
  }
  else
  {
    m_inputView.SetCount(0);
    m_outputView.SetCount(0);
  }
  m_internalOutputs.SetSize(m_outputView.GetCount(), false);
  for (int stream = 0; stream < m_internalOutputs.GetCount(); ++stream)
    m_internalOutputs.GetItem(stream).SetSize(std::max(0, bufferSize));
  m_silence.SetSamplesCount(std::max(0, bufferSize));
  m_writerCounts.assign(static_cast<size_t>(session != nullptr ? std::max(0, session->GetOutputsCount()) : 0), 0);
  m_midiScratch.Clear();
  m_midiScratch.Reserve(kScratchEvents);
  // ReadEvents is handed existing events to write into, so the scratch buffer is filled with blank
  // ones up front and the audio thread never has to add any.
  for (int slot = 0; slot < kScratchEvents; ++slot)
    m_midiScratch.AddEvent(CMIDIEvent());
  // AppendWithinRoom refuses events beyond the capacity, so these reservations set how many events
  // each buffer can take in a block.
  m_midiInput.Reserve(kBufferEvents);
  m_midiOutput.Reserve(kBufferEvents);
  m_midiLoopback.Reserve(kBufferEvents);
  m_directSend.Reserve(kBufferEvents);
  m_directSend.Clear();
  m_transport.ChangeSampleRate(rate);
  m_lock.Unlock();
}

CTransportInfo CProcessorAudioIOCallback::GetTransport() const
{
  // Copied whole under the lock, so the fields belong to one moment between blocks and not to the
  // middle of one.
  m_lock.Lock();
  const CTransportInfo copy = m_transport;
  m_lock.Unlock();
  return copy;
}

bool CProcessorAudioIOCallback::SetPlaying(bool playing)
{
  // The read and the write share one hold of the lock, so a block cannot change the flag between
  // them and the answer is exactly the value replaced.
  m_lock.Lock();
  const bool previous = m_transport.playing;
  m_transport.playing = playing;
  m_lock.Unlock();
  return previous;
}

bool CProcessorAudioIOCallback::SetRecording(bool recording)
{
  m_lock.Lock();
  const bool previous = m_transport.recording;
  m_transport.recording = recording;
  m_lock.Unlock();
  return previous;
}

void CProcessorAudioIOCallback::SetPosition(int64_t position)
{
  m_lock.Lock();
  m_transport.Locate(position);
  m_lock.Unlock();
}

void CProcessorAudioIOCallback::SetTempo(double tempo)
{
  m_lock.Lock();
  m_transport.tempo = tempo;
  m_lock.Unlock();
}

void CProcessorAudioIOCallback::SetTimeSignature(int numerator, int denominator)
{
  // Both numbers change under one hold of the lock: going from 3/4 to 6/8, no block can see 6/4.
  m_lock.Lock();
  m_transport.numerator = numerator;
  m_transport.denominator = denominator;
  m_lock.Unlock();
}

int CProcessorAudioIOCallback::GetLatency()
{
  // A session may ask from its audio thread: it gets the last value known
  // rather than wait while the main thread holds the lock.
  if (m_lock.TryLock())
  {
    // Without a processor the latency is 0, which is also the answer before the first successful
    // try.
    m_lastLatency.store(m_processor != nullptr ? m_processor->GetLatency() : 0, std::memory_order_relaxed);
    m_lock.Unlock();
  }
  return m_lastLatency.load(std::memory_order_relaxed);
}

bool CProcessorAudioIOCallback::TryLockForBlock()
{
  // On true the lock stays held and the caller must unlock it; Process does so at its end.
  for (int attempt = 0; attempt < kLockTries; ++attempt)
  {
    if (m_lock.TryLock())
      return true;
    PauseBriefly();
  }
  return false;
}

void CProcessorAudioIOCallback::SilenceBlock(IAudioStreams& outputs, int frames)
{
  // Touches no guarded member, so Process may call it when it failed to get the lock.
  for (int channel = 0; channel < outputs.GetCount(); ++channel)
    Korva::Audio::DSP::ClearStream(*outputs.GetAt(channel), frames);
}

bool CProcessorAudioIOCallback::Process(IAudioStreams& inputs, IAudioStreams& outputs, int frames,
                                        const Korva::Audio::IO::AudioIOTimeInfo* time)
{
  // The block is the realtime scope: debug builds assert on a blocking lock
  // taken inside it, by us or by the processor.
  struct SRealtimeBlock
  {
    // Tied to the object's lifetime, so the scope is left on both return paths.
    SRealtimeBlock() { Korva::System::EnterRealtimeScope(); }
    ~SRealtimeBlock() { Korva::System::LeaveRealtimeScope(); }
  } realtimeBlock;
  if (!TryLockForBlock())
  {
    // The input sessions are not read in a skipped block. Events picked up later with a time
    // already past are placed at the start of the block that reads them.
    m_skippedBlocks.fetch_add(1, std::memory_order_relaxed);
    SilenceBlock(outputs, frames);
    return true;
  }
  const Korva::Audio::IO::AudioIOTimeInfo noTime;
  const Korva::Audio::IO::AudioIOTimeInfo& times = time != nullptr ? *time : noTime;
  // The views will point at these streams, so their length is set to this block's before
  // RouteStreams hands them out.
  m_silence.SetSamplesCount(frames);
  for (int stream = 0; stream < m_internalOutputs.GetCount(); ++stream)
    m_internalOutputs.GetItem(stream).SetSize(frames);
  RouteStreams(inputs, outputs);
  GatherMIDIInput(times.inputTime, frames);
  // Runs before RunProcessor copies the transport, so what the hook changes there reaches the
  // processor in this same block.
  if (m_midiCallback != nullptr)
    m_midiCallback->ProcessMIDIInput(m_transport, times.inputTime, m_midiInput.GetEvents(), frames);
  RunProcessor(frames);
  // Runs before SendMIDIOutput, so events the hook adds within the block leave with it.
  if (m_midiCallback != nullptr)
    m_midiCallback->ProcessMIDIOutput(m_transport, m_midiOutput, frames);
  SendMIDIOutput(times.currentTime, frames);
  // The limit set at the end of GatherMIDIInput is lifted first; then the events this block has
  // used are removed and the later ones stay.
  m_midiInput.SeekTime(-1.0);
  m_midiInput.RemoveEventsBefore(frames);
  FinishOutputs(outputs, frames);
  // Comes last, so the hooks and the processor work with the position of the block's start.
  m_transport.Advance(frames);
  m_lock.Unlock();
  return true;
}

void CProcessorAudioIOCallback::RouteStreams(IAudioStreams& inputs, IAudioStreams& outputs)
{
  // Only the processor's outputs write: map entries beyond them are unused.
  std::fill(m_writerCounts.begin(), m_writerCounts.end(), 0);
  // The counts must be complete before any output is routed, since one writer or several decides
  // the route. With the map {0, 1, 1}, channel 0 counts 1 and channel 1 counts 2: output 0 writes
  // straight to the device, while outputs 1 and 2 get internal streams.
  const int mappedOutputs = std::min(static_cast<int>(m_outputMap.size()), m_outputView.GetCount());
  for (int output = 0; output < mappedOutputs; ++output)
  {
    const int channel = m_outputMap[static_cast<size_t>(output)];
    if (channel >= 0 && channel < static_cast<int>(m_writerCounts.size()))
      ++m_writerCounts[static_cast<size_t>(channel)];
  }
  for (int input = 0; input < m_inputView.GetCount(); ++input)
  {
    // Inputs without a usable channel share the one silent stream.
    const int channel = input < static_cast<int>(m_inputMap.size()) ? m_inputMap[static_cast<size_t>(input)] : -1;
    m_inputView[input] = channel >= 0 && channel < inputs.GetCount() ? inputs.GetAt(channel) : m_silence.GetAt(0);
  }
  for (int output = 0; output < m_outputView.GetCount(); ++output)
  {
    const int channel =
        output < static_cast<int>(m_outputMap.size()) ? m_outputMap[static_cast<size_t>(output)] : -1;
    // Checked against both this block's streams and the counts sized in Prepare, as the two may
    // differ in number. An output that fails still gets an internal stream, so the processor
    // always has somewhere to write.
    const bool direct = channel >= 0 && channel < outputs.GetCount() &&
                        channel < static_cast<int>(m_writerCounts.size()) &&
                        m_writerCounts[static_cast<size_t>(channel)] == 1;
    m_outputView[output] = direct ? outputs.GetAt(channel) : m_internalOutputs.GetAt(output);
  }
}

void CProcessorAudioIOCallback::GatherMIDIInput(double inputTime, double blockFrames)
{
  const double blockEnd = WholeFrames(blockFrames);
  // What the plug-in looped back in the last block arrives in this one at
  // the same offset, marked as looped back. Only this block's part moves:
  // later events wait in the loopback buffer for their own block.
  if (m_midiLoopback.GetStoredCount() > 0)
  {
    m_midiLoopback.SeekTime(blockEnd);
    const auto& due = m_midiLoopback.GetEvents();
    for (int index = 0; index < due.GetCount(); ++index)
    {
      CMIDIEvent event(*due.GetAt(index));
      event.SetPort(-2);
      (void)AppendInput(event);
    }
    m_midiLoopback.SeekTime(-1.0);
    m_midiLoopback.RemoveEventsBefore(blockEnd);
  }
  if (m_releaseHeldInput)
  {
    // The releases are placed at offset 0, the start of the block, and pass through the same room
    // check as other input.
    CWithinRoomTarget room(m_midiInput, m_droppedInputEvents);
    (void)m_heldInputNotes.ReleaseAll(room, 0.0);
    m_releaseHeldInput = false;
  }
  for (auto* session : m_inputSessions)
  {
    if (session == nullptr)
      continue;
    // Only the first read entries are new; the slots after them still hold blanks or events of
    // earlier reads.
    const int read = session->ReadEvents(m_midiScratch.GetWritableEvents());
    const auto& events = m_midiScratch.GetEvents();
    for (int index = 0; index < read; ++index)
    {
      CMIDIEvent event(*events.GetAt(index));
      // From session seconds to samples from the block's start: at 48000 Hz, an event at 10.005 s
      // in a block whose input time is 10.0 s lands at 240.
      event.SetTime((event.GetTime() - inputTime) * m_sampleRate);
      if (AppendInput(event))
        m_heldInputNotes.Note(event);
    }
  }
  // Sorting comes before the clamp below, so late events are ordered by their real times: -20 goes
  // ahead of -5 before both become 0.
  m_midiInput.SortEvents();
  auto& writable = m_midiInput.GetWritableEvents();
  for (int index = 0; index < writable.GetCount(); ++index)
    if (writable.GetAt(index)->GetTime() < 0.0)
      writable.GetAt(index)->SetTime(0.0);
  // Limits what GetEvents answers to this block, for the input hook and the processor alike.
  m_midiInput.SeekTime(blockFrames);
}

bool CProcessorAudioIOCallback::AppendInput(const CMIDIEvent& event)
{
  if (AppendWithinRoom(m_midiInput, event))
    return true;
  m_droppedInputEvents.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void CProcessorAudioIOCallback::RunProcessor(int frames)
{
  if (m_processor == nullptr)
    return;
  // The record points at this local copy, so the pointer is good only for the duration of the
  // Process call.
  const CTransportInfo snapshot = m_transport;
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &m_inputView;
  record.outputs = &m_outputView;
  record.samplesCount = frames;
  record.midiInput = &m_midiInput.GetEvents();
  record.midiOutput = &m_midiOutput;
  // What the processor puts here is first read by GatherMIDIInput in the next block.
  record.midiQueue = &m_midiLoopback;
  record.transport = &snapshot;
  record.hostValue = -1;
  record.offline = false;
  m_processor->Process(record);
}

void CProcessorAudioIOCallback::SendMIDIOutput(double currentTime, double blockFrames)
{
  const double blockEnd = blockFrames;
  if (m_midiOutput.GetStoredCount() > 0 && (!m_directOutputs.empty() || m_hasWorkerOutputs))
  {
    // Only this block's events leave now; later ones stay for their block.
    m_midiOutput.SeekTime(blockEnd);
    const auto& due = m_midiOutput.GetEvents();
    bool queued = false;
    for (int index = 0; index < due.GetCount(); ++index)
    {
      CMIDIEvent event(*due.GetAt(index));
      // From a sample offset back to session seconds: offset 480 at 48000 Hz with a current time
      // of 2.0 s gives 2.01 s. A rate of 0 would divide by zero, so the offset is then left as it
      // is.
      if (m_sampleRate != 0.0)
        event.SetTime(event.GetTime() / m_sampleRate + currentTime);
      if (m_hasWorkerOutputs)
      {
        if (m_workerQueue.push(event))
          queued = true;
        else
          m_droppedWorkerEvents.fetch_add(1, std::memory_order_relaxed);
      }
      if (!m_directOutputs.empty())
        AppendWithinRoom(m_directSend, event);
    }
    for (auto* session : m_directOutputs)
      session->AddEvents(m_directSend.GetEvents());
    m_directSend.Clear();
    // One wake serves the whole batch, and none is spent when the queue took nothing.
    if (queued)
      m_worker.Wake();
    m_midiOutput.SeekTime(-1.0);
  }
  // Runs even when no output is open, so events nobody receives do not pile up until the buffer
  // refuses new ones.
  m_midiOutput.RemoveEventsBefore(blockEnd);
}

void CProcessorAudioIOCallback::FinishOutputs(IAudioStreams& outputs, int frames)
{
  for (int channel = 0; channel < outputs.GetCount(); ++channel)
  {
    // A channel with one writer already holds the processor's samples and must not be cleared.
    // Without a processor nothing was written to it, so it is silenced as well.
    const bool written = channel < static_cast<int>(m_writerCounts.size()) &&
                         m_writerCounts[static_cast<size_t>(channel)] == 1 && m_processor != nullptr;
    if (!written)
      Korva::Audio::DSP::ClearStream(*outputs.GetAt(channel), frames);
  }
  // Mixing needs the clearing above to be finished, because AddStream adds to what the channel
  // holds. With the map {0, 1, 1}, channel 1 is cleared once and then receives outputs 1 and 2.
  for (int output = 0; output < m_outputView.GetCount() && output < static_cast<int>(m_outputMap.size()); ++output)
  {
    const int channel = m_outputMap[static_cast<size_t>(output)];
    if (channel >= 0 && channel < outputs.GetCount() && channel < static_cast<int>(m_writerCounts.size()) &&
        m_writerCounts[static_cast<size_t>(channel)] > 1)
      Korva::Audio::DSP::AddStream(*m_internalOutputs.GetAt(output), *outputs.GetAt(channel), frames);
  }
}

void CProcessorAudioIOCallback::SendFromWorker()
{
  m_workerBuffer.Clear();
  CMIDIEvent event;
  // Room is tested before the pop, as an event popped without room would be lost.
  while (m_workerBuffer.GetStoredCount() < m_workerBuffer.GetCapacity() && m_workerQueue.pop(event))
    m_workerBuffer.AddEvent(event);
  if (m_workerBuffer.GetStoredCount() == 0)
    return;
  // Held during the sends, so SetMIDISessions waits for them before it replaces the list. The
  // audio thread never takes this lock and is not delayed by a slow device.
  m_outputSessionsLock.Lock();
  for (auto* session : m_workerOutputs)
    session->AddEvents(m_workerBuffer.GetEvents());
  m_outputSessionsLock.Unlock();
  // More may have arrived than one buffer holds.
  if (m_workerQueue.read_available() > 0)
    m_worker.Wake();
}
} // namespace KorvaExt::StandAlonePlugin
