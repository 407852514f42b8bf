/*
 * Routes each MIDI event through a direct conversion or, for System Exclusive data, through
 * AddSysExPiece, which gathers the pieces in a reserved buffer until the end byte arrives. Both
 * paths finish in AddToList, which stamps the musical position and counts refusals. A block starts
 * with its list and timing being set and finishes with EndBlock, which must wait until the plug-in
 * has read the list, because data events point into m_buffers.
 */
#include "Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h"

#include <utility>

namespace KorvaExt::VST3Plugin::VST3Utils {
namespace MIDI = Korva::Audio::MIDI;

CVST3MIDITarget::CVST3MIDITarget(Steinberg::Vst::IEventList* events) : m_events(events)
{
  m_buffers.resize(kReservedMessages);
  for (auto& buffer : m_buffers)
    buffer.reserve(kReservedBytes);
}

bool CVST3MIDITarget::AddEvent(const MIDI::IConstMIDIEvent& event)
{
  if (m_events == nullptr)
    return false;
  if (MIDI::IsSysExData(event))
    return AddSysExPiece(event);
  Steinberg::Vst::Event converted{};
  if (!ConvertMIDIToVST3Event(event, converted))
    return false;
  return AddToList(converted, event.GetTime());
}

bool CVST3MIDITarget::BeginSysEx()
{
  // A message that starts again inside itself keeps its buffer.
  if (m_inSysEx && m_ownBuffer)
  {
    m_buffers[m_used - 1].clear();
    return true;
  }
  // Only the reserved buffers are used: one more would allocate.
  if (m_used == m_buffers.size())
    return false;
  ++m_used;
  m_buffers[m_used - 1].clear();
  return true;
}

void CVST3MIDITarget::EndDroppedSysEx()
{
  m_dropping = false;
  m_droppedSysEx.fetch_add(1, std::memory_order_relaxed);
  // The buffer of a skipped message is the last one taken: it is free again.
  if (m_ownBuffer)
    --m_used;
  m_ownBuffer = false;
}

bool CVST3MIDITarget::AddSysExPiece(const MIDI::IConstMIDIEvent& event)
{
  const uint8_t* data = event.GetData();
  const int size = event.GetSize();
  if (data[0] == 0xF0)
  {
    // A start inside a message being skipped ends that one.
    if (m_inSysEx && m_dropping)
      m_droppedSysEx.fetch_add(1, std::memory_order_relaxed);
    m_ownBuffer = BeginSysEx();
    m_dropping = !m_ownBuffer;
    m_inSysEx = true;
  }
  else if (!m_inSysEx)
    return false;
  int end = size;
  for (int i = 0; i < size; ++i)
    if (data[i] == 0xF7)
    {
      end = i + 1;
      m_inSysEx = false;
      break;
    }
  // With 4000 bytes held, a piece of 96 still fits and one of 97 drops the whole message. The
  // check also keeps the insert below within the reserved capacity, so the buffer's storage does
  // not move.
  if (!m_dropping && m_buffers[m_used - 1].size() + static_cast<size_t>(end) > kReservedBytes)
    m_dropping = true;
  if (m_dropping)
  {
    if (!m_inSysEx)
      EndDroppedSysEx();
    return false;
  }
  std::vector<uint8_t>& buffer = m_buffers[m_used - 1];
  buffer.insert(buffer.end(), data, data + end);
  if (m_inSysEx)
    return false;
  // The message is complete but m_used stays as it is, so a later message takes another buffer and
  // this one's bytes last until EndBlock.
  m_ownBuffer = false;
  Steinberg::Vst::Event converted{};
  converted.type = Steinberg::Vst::Event::kDataEvent;
  converted.sampleOffset = static_cast<Steinberg::int32>(event.GetTime());
  converted.data.type = Steinberg::Vst::DataEvent::kMidiSysEx;
  converted.data.size = static_cast<Steinberg::uint32>(buffer.size());
  converted.data.bytes = buffer.data();
  return AddToList(converted, event.GetTime());
}

void CVST3MIDITarget::TakeTimingFromContext()
{
  using Steinberg::Vst::ProcessContext;
  // Cleared before any return, so an unusable context is also examined only once per block and
  // leaves the positions at 0.
  m_timingFromContext = false;
  m_quarterNoteStart = 0.0;
  m_quarterNotesPerSample = 0.0;
  const ProcessContext* context = m_timingContext;
  const Steinberg::uint32 needed =
      ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
  if (context == nullptr || (context->state & needed) != needed || context->tempo == 0.0 || m_timingRate <= 0.0)
    return;
  m_quarterNoteStart = context->projectTimeMusic;
  // At 120 quarter notes per minute and 48000 Hz this is 120 / 2880000, so 24000 samples make one
  // quarter note.
  m_quarterNotesPerSample = context->tempo / (m_timingRate * 60.0);
}

bool CVST3MIDITarget::AddToList(Steinberg::Vst::Event& event, double time)
{
  if (m_timingFromContext)
    TakeTimingFromContext();
  event.ppqPosition = time * m_quarterNotesPerSample + m_quarterNoteStart;
  if (m_events->addEvent(event) == Steinberg::kResultOk)
    return true;
  m_refused.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool CVST3MIDITarget::AddEvents(const Korva::Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
  bool all = true;
  // AddEvent stands left of && so that it still runs after an earlier event returned false.
  for (int i = 0; i < events.GetCount(); ++i)
    all = AddEvent(*events.GetAt(i)) && all;
  return all;
}

void CVST3MIDITarget::KeepUnfinishedMessage()
{
  // Swapping exchanges the vectors' storage without copying bytes; the next block's pieces are
  // then appended at m_used - 1, now index 0.
  std::swap(m_buffers[0], m_buffers[m_used - 1]);
  m_used = 1;
}
} // namespace KorvaExt::VST3Plugin::VST3Utils
