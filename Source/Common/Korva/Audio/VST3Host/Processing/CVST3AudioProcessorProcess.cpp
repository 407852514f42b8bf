// The processing call of the VST3 audio processor: the road of one block.
#include "Korva/Audio/VST3Host/Processing/CVST3AudioProcessor.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Korva::Audio::VST3Host {
using namespace Steinberg;
using namespace Steinberg::Vst;
using KorvaExt::VST3Plugin::VST3Utils::ConvertMIDIToVST3Event;
using KorvaExt::VST3Plugin::VST3Utils::ConvertVST3EventToMIDI;

namespace {
int64 SystemTimeNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int StreamsCount(const DSP::IAudioStreams* streams)
{
  return streams != nullptr ? streams->GetCount() : 0;
}

// Every field one by one: clearing the whole record compiles to a string
// store whose start-up costs more than the rest of the context's rebuild.
void ClearProcessContext(ProcessContext& context)
{
  context.state = 0;
  context.sampleRate = 0.0;
  context.projectTimeSamples = 0;
  context.systemTime = 0;
  context.continousTimeSamples = 0;
  context.projectTimeMusic = 0.0;
  context.barPositionMusic = 0.0;
  context.cycleStartMusic = 0.0;
  context.cycleEndMusic = 0.0;
  context.tempo = 0.0;
  context.timeSigNumerator = 0;
  context.timeSigDenominator = 0;
  context.chord = Chord{};
  context.smpteOffsetSubframes = 0;
  context.frameRate = FrameRate{};
  context.samplesToNextClock = 0;
}

bool IsDirect(const DSP::IAudioStream& stream)
{
  return stream.GetStride() == 1;
}

// length samples of source from offset into destination (strides honoured).
void CopySegment(const DSP::IAudioStream& source, int offset, float* destination, int length)
{
  const float* data = source.GetReadData();
  if (data == nullptr || source.IsSilent())
  {
    std::fill(destination, destination + length, 0.0f);
    return;
  }
  const int stride = source.GetStride();
  for (int i = 0; i < length; ++i)
    destination[i] = data[static_cast<ptrdiff_t>(offset + i) * stride];
}

void WriteSegment(const float* source, DSP::IAudioStream& destination, int offset, int length)
{
  float* data = destination.GetWriteData();
  if (data == nullptr)
    return;
  const int stride = destination.GetStride();
  if (stride == 0)
    return;
  for (int i = 0; i < length; ++i)
    data[static_cast<ptrdiff_t>(offset + i) * stride] = source[i];
}
} // namespace

// The road of a block:
// 1. take the processing lock; the block keeps processing active;
// 2. queue the values that changed since they were last sent;
// 3. bypassed without a bypass parameter: the delayed input is the output;
// 4. per piece of at most the prepared size: map the streams onto the
//    buses, queue the piece's events, process, then send the plug-in's
//    events and parameter values on and advance the transport;
// 5. let go of the lock (on every road out of the block).
void CVST3AudioProcessor::Process(const DSP::FilterProcessRecord& record)
{
  // Release stores: the watchdog only needs to see them by its next tick,
  // so the block pays no full fence for them.
  m_processedSinceTick.store(true, std::memory_order_release);
  // Waited for only while another thread wants or holds it (a preparation
  // or an idle step): otherwise one exchange on an atomic word.
  // The scope lets it go on every road out, an exception the plug-in
  // threw among them.
  {
    const System::CBlockGateScope block(m_processing);
    m_processing.Value = true;
    m_processMode.store(record.offline ? kOffline : kRealtime, std::memory_order_relaxed);
    if (m_processor != nullptr)
      ProcessLocked(record);
  }
  m_processedSinceTick.store(true, std::memory_order_release);
}

// Inside Process, its only caller: as a call of its own, every block would
// enter a second frame and save and restore its registers once more.
[[gnu::always_inline]] inline void CVST3AudioProcessor::ProcessLocked(const DSP::FilterProcessRecord& record)
{
  m_inputChanges->Clear();
  // Checked here first: most blocks find no value changed.
  const bool changesQueued = (m_params.GetRereadValues().MayHoldMarks() || m_params.GetChangedValues().MayHoldMarks()) &&
                             QueueChangedParameters();
  if (m_bypassParameter < 0)
  {
    const int latency = GetLatency();
    m_latencyDelay.SetDelay(latency);
    if (m_bypassed.load())
    {
      ProcessBypassed(record);
      if (changesQueued)
        FlushParameterChanges(m_inputChanges.Get());
      return;
    }
    // Only the block's last samples can still come out of the lines.
    const int tail = std::min(record.samplesCount, latency);
    if (record.inputs != nullptr && tail > 0)
      m_latencyDelay.Write(&m_delayFeed.Aim(*record.inputs, record.samplesCount, tail), tail);
  }
  if (!m_prepared.load() || m_component == nullptr)
  {
    // Never set up: the plug-in may not process; the block stays silent.
    if (record.outputs != nullptr)
      DSP::ClearStreams(*record.outputs, record.samplesCount);
    return;
  }
  const int pieceSize = m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize;
  // Asked before the context is filled, so that reading the sets' stamps
  // overlaps that work; nothing up to the mapping changes the host's streams.
  const bool keptValid = m_mappingKept && IsKeptMappingValid(record);
  FillProcessContext(record.transport, record.samplesCount);
  // Every field again in every block, as the plug-in may have written any:
  // one copy of the record the constructor filled.
  m_data = m_blockData;
  m_data.processMode = m_processMode.load();
  int nextEvent = 0;
  for (int offset = 0; offset < record.samplesCount;)
  {
    const int length = std::min(pieceSize, record.samplesCount - offset);
    // The timing is read only by the events queued here.
    if (record.midiInput != nullptr)
    {
      const bool playing = (m_context.state & ProcessContext::kPlaying) != 0 && m_context.tempo != 0.0;
      m_midiTarget.SetTiming(playing ? m_context.projectTimeMusic : 0.0,
                             playing ? m_context.tempo / (m_sampleRate * 60.0) : 0.0);
      nextEvent = QueueEvents(record, nextEvent, offset, length);
    }
    MapStreams(record, offset, length, keptValid);
    m_data.numSamples = length;
    m_processor->process(m_data);
    m_inputEvents->Clear();
    m_inputChanges->Clear();
    // Later pieces carry changes only when the controller mapping adds some.
    m_data.inputParameterChanges = nullptr;
    m_midiTarget.EndBlock();
    FinishPiece(record, offset, length);
    offset += length;
  }
}

// The context moves on only for a piece that another follows: the next
// block fills it anew.
inline void CVST3AudioProcessor::FinishPiece(const DSP::FilterProcessRecord& record, int offset, int length)
{
  if (m_outputEvents->getEventCount() > 0)
    SendOutputEvents(record);
  if (!m_outputChanges->IsEmpty())
    ReadOutputParameters();
  if (m_outputsNeedCopy)
    CopyOutputs(record, offset, length);
  if (offset + length < record.samplesCount)
    AdvanceProcessContext(length);
}

void CVST3AudioProcessor::ProcessBypassed(const DSP::FilterProcessRecord& record)
{
  if (record.outputs != nullptr)
    (void)m_latencyDelay.Process(record.inputs, record.outputs, record.samplesCount);
  if (record.midiInput != nullptr && record.midiOutput != nullptr)
    (void)record.midiOutput->AddEvents(*record.midiInput);
}

DSP::CDynamicAudioStream& CVST3AudioProcessor::Scratch(int index, int length)
{
  DSP::CDynamicAudioStream& stream = *m_scratch[static_cast<size_t>(index)];
  if (stream.GetSize() < length)
    stream.SetSize(length); // only for a piece longer than prepared: never here
  return stream;
}

// Channel k of the buses, counted over all input buses in order, reads host
// stream k directly when it is contiguous, else a copy of it; a channel the
// host does not provide gets the host's only stream, or silence.
inline bool CVST3AudioProcessor::MapInputs(const DSP::FilterProcessRecord& record, int offset, int length)
{
  const int available = StreamsCount(record.inputs);
  Sample32** const* slots = m_inputBuses.slots.data();
  const int channels = static_cast<int>(m_inputBuses.slots.size());
  bool keepable = true;
  for (int k = 0; k < channels; ++k)
  {
    const DSP::IAudioStream* source =
        k < available ? record.inputs->GetAt(k) : (available == 1 ? record.inputs->GetAt(0) : nullptr);
    if (k < available)
    {
      // One call for data, stride and silence, every channel of every block.
      const DSP::AudioStreamView view = source->GetReadView();
      if (view.stride == 1 && view.data != nullptr && !view.silent)
      {
        *slots[k] = const_cast<float*>(view.data) + offset;
        continue;
      }
    }
    float* scratch = Scratch(k, length).GetWriteData();
    if (source != nullptr)
    {
      CopySegment(*source, offset, scratch, length);
      keepable = false;
    }
    else
      std::fill(scratch, scratch + length, 0.0f);
    *slots[k] = scratch;
  }
  return keepable;
}

// Most blocks bring the same sets with the same channels as the block
// before: their stamps tell so in one call per set, and the kept pointers
// are written back without a call per channel. They are written back every
// block, as the plug-in may have changed what the slots hold, and the
// inputs the host does not provide are cleared again, as the plug-in may
// have written into them. Only a mapping at offset 0 is kept, and only
// where no channel is a copy (copies are made every block; later pieces
// point elsewhere).
inline void CVST3AudioProcessor::MapStreams(const DSP::FilterProcessRecord& record, int offset, int length,
                                            bool keptValid)
{
  if (offset == 0 && keptValid)
    RestoreKeptMapping(length);
  else
    MapStreamsAnew(record, offset, length);
}

void CVST3AudioProcessor::MapStreamsAnew(const DSP::FilterProcessRecord& record, int offset, int length)
{
  const bool inputsKeepable = MapInputs(record, offset, length);
  MapOutputs(record, offset, length);
  if (offset == 0)
    KeepMapping(record, inputsKeepable && !m_outputsNeedCopy);
}

// A plug-in without input channels reads nothing of the input set. Both
// watches remembered an in-place set with the same stamp, so one answers.
inline bool CVST3AudioProcessor::IsKeptMappingValid(const DSP::FilterProcessRecord& record) const
{
  if (m_keptInPlace && record.inputs == record.outputs)
    return m_keptInputs.IsUnchanged(record.inputs);
  return (m_inputBuses.slots.empty() || m_keptInputs.IsUnchanged(record.inputs)) &&
         m_keptOutputs.IsUnchanged(record.outputs);
}

inline void CVST3AudioProcessor::RestoreKeptMapping(int length)
{
  for (const SKeptSlot& kept : m_keptSlots)
    *kept.slot = kept.pointer;
  for (const SClearedSlot& cleared : m_keptCleared)
  {
    float* scratch = Scratch(cleared.scratch, length).GetWriteData();
    std::fill(scratch, scratch + length, 0.0f);
    *cleared.slot = scratch;
  }
  m_firstOutput = m_keptFirstOutput;
  m_outputsNeedCopy = false;
}

// After both directions are mapped, so the stamps are those of the streams
// as the plug-in gets them. Within the room the preparation made.
void CVST3AudioProcessor::KeepMapping(const DSP::FilterProcessRecord& record, bool keepable)
{
  m_mappingKept = keepable;
  if (!keepable)
    return;
  m_keptSlots.clear();
  m_keptCleared.clear();
  // As MapInputs: a channel past the host's is silence unless the host has
  // one stream for all.
  const int available = StreamsCount(record.inputs);
  const int inputs = static_cast<int>(m_inputBuses.slots.size());
  for (int k = 0; k < inputs; ++k)
  {
    Sample32** slot = m_inputBuses.slots[static_cast<size_t>(k)];
    if (k >= available && available != 1)
      m_keptCleared.push_back({slot, k});
    else
      m_keptSlots.push_back({slot, *slot});
  }
  for (Sample32** slot : m_outputBuses.slots)
    m_keptSlots.push_back({slot, *slot});
  m_keptFirstOutput = m_firstOutput;
  m_keptInputs.Remember(record.inputs);
  m_keptOutputs.Remember(record.outputs);
  m_keptInPlace = record.inputs == record.outputs;
}

// Output channel k writes into host stream k when it is contiguous, else
// into scratch stream k, shared with input channel k (in place).
inline void CVST3AudioProcessor::MapOutputs(const DSP::FilterProcessRecord& record, int offset, int length)
{
  const int available = StreamsCount(record.outputs);
  Sample32** const* slots = m_outputBuses.slots.data();
  const int channels = static_cast<int>(m_outputBuses.slots.size());
  bool needCopy = available > m_totalOutputs || channels != m_totalOutputs;
  for (int k = 0; k < channels; ++k)
  {
    DSP::IAudioStream* stream = k < available ? record.outputs->GetAt(k) : nullptr;
    float* data = stream != nullptr && IsDirect(*stream) ? stream->GetWriteData() : nullptr;
    *slots[k] = data != nullptr ? data + offset : Scratch(k, length).GetWriteData();
    needCopy = needCopy || (data == nullptr && k < available);
  }
  m_firstOutput = channels > 0 ? *slots[0] : nullptr;
  m_outputsNeedCopy = needCopy;
}

// Streams the plug-in did not write directly: copies of its scratch output,
// of its only output channel, or silence.
void CVST3AudioProcessor::CopyOutputs(const DSP::FilterProcessRecord& record, int offset, int length)
{
  // Every host channel was written in place.
  if (!m_outputsNeedCopy)
    return;
  const int available = StreamsCount(record.outputs);
  for (int i = 0; i < available; ++i)
  {
    DSP::IAudioStream& stream = *record.outputs->GetAt(i);
    if (i < m_totalOutputs)
    {
      if (!IsDirect(stream) || stream.GetWriteData() == nullptr)
        WriteSegment(m_scratch[static_cast<size_t>(i)]->GetReadData(), stream, offset, length);
      continue;
    }
    if (m_totalOutputs == 1 && m_firstOutput != nullptr)
      WriteSegment(m_firstOutput, stream, offset, length);
    else if (float* data = stream.GetWriteData())
      for (int s = 0; s < length; ++s)
        data[static_cast<ptrdiff_t>(offset + s) * stream.GetStride()] = 0.0f;
  }
}

// The events of one piece: those from next on whose time falls before its
// end (an event timed before the piece counts at its start); the first
// kEventsPerBlock events of the block at most. Returns where the next piece
// starts.
int CVST3AudioProcessor::QueueEvents(const DSP::FilterProcessRecord& record, int next, int offset, int length)
{
  if (record.midiInput == nullptr)
    return next;
  const int count = std::min(record.midiInput->GetCount(), kEventsPerBlock);
  for (; next < count; ++next)
  {
    const MIDI::IConstMIDIEvent& event = *record.midiInput->GetAt(next);
    const double time = std::max(0.0, event.GetTime() - offset);
    if (time >= length)
      break;
    MIDI::CMIDIEvent local(event);
    local.SetTime(time);
    if (MIDI::IsSysExData(local))
    {
      (void)m_midiTarget.AddEvent(local);
      continue;
    }
    Event converted{};
    if (!ConvertMIDIToVST3Event(local, converted))
      continue;
    if (converted.type == Event::kNoteOnEvent || converted.type == Event::kNoteOffEvent ||
        converted.type == Event::kPolyPressureEvent)
      (void)m_inputEvents->addEvent(converted);
    else if (MapToParameter(local, static_cast<int>(time)))
      m_data.inputParameterChanges = m_inputChanges.Get();
  }
  return next;
}

// Controllers, pitch bend and channel pressure through the plug-in's MIDI
// mapping; program changes onto the channel's program-change parameter.
bool CVST3AudioProcessor::MapToParameter(const MIDI::IConstMIDIEvent& event, int offset)
{
  const int channel = MIDI::GetChannel(event) - 1;
  if (channel < 0)
    return false;
  const int type = MIDI::GetMessageType(event);
  if (type == MIDI::kProgramChange)
  {
    const int parameter = m_programChangeParameter[channel];
    const int steps = m_programChangeSteps[channel];
    const int program = MIDI::GetProgramNumber(event);
    if (m_controller == nullptr || parameter < 0 || parameter >= m_params.GetTotalCount() || steps <= 0 ||
        program < 0 || program > steps)
      return false;
    return m_inputChanges->AddPoint(m_params.GetParameterId(parameter), offset, static_cast<double>(program) / steps);
  }
  if (m_midiMapping == nullptr || m_eventInputs < 1)
    return false;
  CtrlNumber control = 0;
  double value = 0.0;
  switch (type)
  {
  case MIDI::kControlChange:
    control = static_cast<CtrlNumber>(MIDI::GetControllerNumber(event));
    value = MIDI::GetControllerValue(event) / 127.0;
    if (control < 0 || control > 127)
      return false;
    break;
  case MIDI::kPitchBend:
    control = kPitchBend;
    value = (MIDI::GetPitchBend(event) + 8192) / 16383.0;
    break;
  case MIDI::kChannelPressure:
    control = kAfterTouch;
    value = MIDI::GetChannelPressure(event) / 127.0;
    break;
  default:
    return false;
  }
  ParamID id = kNoParamId;
  if (m_midiMapping->getMidiControllerAssignment(0, static_cast<int16>(channel), control, id) != kResultOk)
    return false;
  return m_inputChanges->AddPoint(id, offset, value);
}

// The plug-in's events to the host: a System Exclusive message in pieces of
// up to 4 bytes (the last one only as long as what is left), the rest as
// channel messages.
void CVST3AudioProcessor::SendOutputEvents(const DSP::FilterProcessRecord& record)
{
  if (record.midiOutput != nullptr)
    for (int i = 0; i < m_outputEvents->getEventCount(); ++i)
    {
      const Event& event = m_outputEvents->GetAt(i);
      MIDI::CMIDIEvent midi;
      if (event.type == Event::kDataEvent)
      {
        if (event.data.bytes == nullptr)
          continue;
        for (uint32 start = 0; start < event.data.size; start += 4)
        {
          const uint32 size = std::min<uint32>(4, event.data.size - start);
          midi = MIDI::CMIDIEvent();
          midi.SetTime(event.sampleOffset);
          midi.SetSize(static_cast<int>(size));
          std::copy(event.data.bytes + start, event.data.bytes + start + size, midi.GetWritableData());
          (void)record.midiOutput->AddEvent(midi);
        }
        continue;
      }
      if (ConvertVST3EventToMIDI(event, midi))
        (void)record.midiOutput->AddEvent(midi);
    }
  m_outputEvents->Clear();
}

// A value the plug-in's processing wrote becomes the parameter's current
// value; the next block sends it back, as every change.
void CVST3AudioProcessor::ReadOutputParameters()
{
  for (int32 q = 0; q < m_outputChanges->getParameterCount(); ++q)
  {
    IParamValueQueue* queue = m_outputChanges->getParameterData(q);
    if (queue == nullptr || queue->getPointCount() <= 0)
      continue;
    const int index = m_params.FindIndex(queue->getParameterId());
    int32 offset = 0;
    ParamValue value = 0.0;
    if (index < 0 || index >= m_params.GetTotalCount() ||
        queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
      continue;
    m_params.GetParam(index).SetNormalizedValue(true, value);
  }
  m_outputChanges->Clear();
}

// Inline: most hosts' blocks bring no transport, and the rest is a few
// stores and the clock.
inline void CVST3AudioProcessor::FillProcessContext(const MIDI::ITransportInfo* transport, int frames)
{
  ClearProcessContext(m_context);
  m_context.sampleRate = m_sampleRate;
  if (transport != nullptr)
    FillTransport(*transport);
  m_context.systemTime = m_blockClock.BlockStart(frames, m_sampleRate);
  m_context.state |= ProcessContext::kSystemTimeValid;
}

void CVST3AudioProcessor::FillTransport(const MIDI::ITransportInfo& transport)
{
  m_context.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                    ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
  m_context.projectTimeSamples = transport.GetSamplePosition();
  m_context.tempo = transport.GetTempo();
  m_context.timeSigNumerator = transport.GetTimeSignatureNumerator();
  m_context.timeSigDenominator = transport.GetTimeSignatureDenominator();
  m_context.projectTimeMusic = transport.GetQuarterNotePosition();
  m_context.barPositionMusic = transport.GetBarStartPosition();
  if (transport.IsPlaying())
    m_context.state |= ProcessContext::kPlaying;
  if (transport.IsRecording())
    m_context.state |= ProcessContext::kRecording;
  if (transport.IsLooping())
  {
    m_context.cycleStartMusic = transport.GetLoopStart();
    m_context.cycleEndMusic = transport.GetLoopEnd();
    m_context.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
  }
}

// The musical position moves by quarter notes (tempo alone); the bar length
// in quarter notes follows the time signature.
void CVST3AudioProcessor::AdvanceProcessContext(int length)
{
  if ((m_context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) != 0)
  {
    m_context.projectTimeSamples += length;
    if (m_sampleRate > 1.0)
    {
      const double advance = length * m_context.tempo / 60.0 / m_sampleRate;
      double barLength = m_context.timeSigNumerator;
      if (m_context.timeSigDenominator != 0)
        barLength *= 4.0 / m_context.timeSigDenominator;
      m_context.projectTimeMusic += advance;
      if (barLength > 0.0 && std::isfinite(m_context.barPositionMusic))
        while (m_context.barPositionMusic + barLength <= m_context.projectTimeMusic)
        {
          const double next = m_context.barPositionMusic + barLength;
          if (next == m_context.barPositionMusic)
            break;
          m_context.barPositionMusic = next;
        }
    }
  }
  if (m_sampleRate > 1.0)
    m_context.systemTime += static_cast<int64>(length * 1e9 / m_sampleRate);
}

// A call without samples that hands the plug-in's processor its changed
// values while no audio runs (idle timer, bypass). Under the processing lock.
void CVST3AudioProcessor::FlushParameterChanges(IParameterChanges* changes)
{
  if (m_processor == nullptr)
    return;
  ProcessContext context{};
  context.state = ProcessContext::kSystemTimeValid;
  context.sampleRate = m_sampleRate;
  context.systemTime = SystemTimeNanoseconds();
  ProcessData data{};
  data.processMode = m_processMode.load();
  data.symbolicSampleSize = kSample32;
  data.numSamples = 0;
  data.numInputs = m_audioInputs;
  data.inputs = m_nullInputBuses.buses.empty() ? nullptr : m_nullInputBuses.buses.data();
  data.numOutputs = m_audioOutputs;
  data.outputs = m_nullOutputBuses.buses.empty() ? nullptr : m_nullOutputBuses.buses.data();
  data.inputParameterChanges = changes;
  data.inputEvents = m_inputEvents.Get();
  data.processContext = &context;
  m_processor->process(data);
}
} // namespace Korva::Audio::VST3Host
