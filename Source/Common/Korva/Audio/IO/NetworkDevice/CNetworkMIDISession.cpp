#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDISession.h"

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>

namespace Korva::Audio::MIDIIO {

CNetworkMIDISession::CNetworkMIDISession(IO::CNetworkAudioDevice& device, EDirection direction, int bufferSize,
                                         System::ITimeProvider* clock)
    : m_device(device), m_direction(direction), m_clock(clock), m_events(std::max(bufferSize, 0))
{
  // Both sides run on the network session's audio thread: a flood past the
  // room asked for drops the excess there rather than growing the buffer.
  m_events.SetFixedCapacity(true);
  if (direction == EDirection::Input)
    m_device.RegisterMIDIInput(this);
  else
    m_device.RegisterMIDIOutput(this);
}

CNetworkMIDISession::~CNetworkMIDISession()
{
  m_device.UnregisterMIDISession(this);
}

double CNetworkMIDISession::GetTime() const
{
  return m_clock != nullptr ? m_clock->GetTime() : 0.0;
}

// Events leave in the order they were stored (the buffer keeps them in
// arrival order until sorted): a read position walks the buffer, which is
// emptied once everything was read, so nothing moves and nothing allocates.
void CNetworkMIDISession::Consume(int count)
{
  m_readPosition += count;
  if (m_readPosition >= m_events.GetStoredCount())
  {
    m_events.Clear();
    m_readPosition = 0;
  }
}

bool CNetworkMIDISession::ReadEvent(MIDI::IMIDIEvent& event)
{
  if (GetBufferedCount() == 0)
    return false;
  MIDI::CopyMIDIEvent(*m_events.GetWritableEvents().GetAt(m_readPosition), event);
  Consume(1);
  return true;
}

int CNetworkMIDISession::ReadEvents(Containers::IVector<MIDI::IMIDIEvent>& events)
{
  const int count = std::min(events.GetCount(), GetBufferedCount());
  for (int i = 0; i < count; ++i)
    MIDI::CopyMIDIEvent(*m_events.GetWritableEvents().GetAt(m_readPosition + i), *events.GetAt(i));
  if (count > 0)
    Consume(count);
  return count;
}

bool CNetworkMIDISession::AddEvent(const MIDI::IConstMIDIEvent& event)
{
  if (!m_device.IsRunning())
    return true;
  return m_events.AddEvent(event);
}

bool CNetworkMIDISession::AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
  if (!m_device.IsRunning())
    return true;
  return m_events.AddEvents(events);
}

} // namespace Korva::Audio::MIDIIO
