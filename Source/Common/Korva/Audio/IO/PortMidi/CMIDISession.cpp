/*
 * Moves MIDI events between the framework's vectors and one PortMidi stream, converting them on
 * the way. Batches pass through the staging array chunk by chunk; a session made with a buffer
 * size of 0 or less has no array and moves single events instead. A null stream moves no events.
 */
#include "Korva/Audio/IO/PortMidi/CMIDISession.h"

#include <porttime.h>

#include "Korva/Audio/IO/PortMidi/PortMidiEvents.h"

namespace Korva::Audio::MIDIIO {
CMIDISession::CMIDISession(PortMidiStream* stream, int bufferSize, const System::ITimeProvider* clock,
                           PortMidiStreamCalls calls)
    : m_stream(stream), m_clock(clock), m_calls(calls), m_staging(static_cast<size_t>(std::max(0, bufferSize)))
{}

CMIDISession::~CMIDISession()
{
  // The session owns the stream, so this is where it is closed.
  if (m_stream != nullptr)
    m_calls.close(m_stream);
}

PmTimestamp CMIDISession::ClockTimeInMilliseconds(void* clock)
{
  return SecondsToPortMidiTime(static_cast<const System::ITimeProvider*>(clock)->GetTime());
}

double CMIDISession::GetTime() const
{
  if (m_stream == nullptr)
    return 0.0;
  return m_clock != nullptr ? m_clock->GetTime() : Pt_Time() * 0.001;
}

bool CMIDISession::Poll()
{
  // Pm_Poll answers pmGotData when input waits, which differs from pmNoError. A false result can
  // also mean an error or a null stream.
  return m_stream != nullptr && m_calls.poll(m_stream) == pmNoError;
}

int CMIDISession::CountRead(int answer)
{
  // pmBufferOverflow is negative, so an overflow is counted here and still answered as 0 events
  // below.
  if (answer == pmBufferOverflow)
    m_overflows.fetch_add(1, std::memory_order_relaxed);
  return answer > 0 ? answer : 0;
}

bool CMIDISession::ReadEvent(MIDI::IMIDIEvent& event)
{
  if (m_stream == nullptr)
    return false;
  PmEvent read;
  if (CountRead(m_calls.read(m_stream, &read, 1)) != 1)
    return false;
  ReadPortMidiEvent(read, event);
  return true;
}

int CMIDISession::ReadEvents(Containers::IVector<MIDI::IMIDIEvent>& events)
{
  // The vector's count is the room on offer: it is not resized, and only the returned number of
  // leading events has been filled.
  const int capacity = events.GetCount();
  if (m_staging.empty())
  {
    int filled = 0;
    while (filled < capacity && ReadEvent(*events.GetAt(filled)))
      ++filled;
    return filled;
  }
  if (m_stream == nullptr)
    return 0;
  int filled = 0;
  const int chunkSize = static_cast<int>(m_staging.size());
  while (filled < capacity)
  {
    // With room for 10 events and a staging size of 4, full reads ask for 4, 4 and 2. A short read
    // does not end the loop; an empty or failed one does.
    const int read = CountRead(m_calls.read(m_stream, m_staging.data(), std::min(capacity - filled, chunkSize)));
    if (read <= 0)
      break;
    for (int index = 0; index < read; ++index)
      ReadPortMidiEvent(m_staging[static_cast<size_t>(index)], *events.GetAt(filled + index));
    filled += read;
  }
  return filled;
}

bool CMIDISession::AddEvent(const MIDI::IConstMIDIEvent& event)
{
  if (m_stream == nullptr)
    return false;
  PmEvent written;
  if (!WritePortMidiEvent(event, written))
    return false;
  return m_calls.write(m_stream, &written, 1) == pmNoError;
}

bool CMIDISession::WriteChunk(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int first, int count)
{
  // The whole chunk is converted before any of it is sent, so one event that is too long holds
  // back its chunk, while earlier chunks have already gone out. The count must not exceed the
  // staging size.
  for (int index = 0; index < count; ++index)
    if (!WritePortMidiEvent(*events.GetAt(first + index), m_staging[static_cast<size_t>(index)]))
      return false;
  return m_calls.write(m_stream, m_staging.data(), count) == pmNoError;
}

bool CMIDISession::AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
  const int count = events.GetCount();
  if (m_staging.empty())
  {
    for (int index = 0; index < count; ++index)
      if (!AddEvent(*events.GetAt(index)))
        return false;
    return true;
  }
  if (m_stream == nullptr)
    return false;
  const int chunkSize = static_cast<int>(m_staging.size());
  for (int first = 0; first < count; first += chunkSize)
    if (!WriteChunk(events, first, std::min(chunkSize, count - first)))
      return false;
  return true;
}
} // namespace Korva::Audio::MIDIIO
