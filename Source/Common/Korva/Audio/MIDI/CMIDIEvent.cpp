/*
 * Fills a MIDI event from single values or from another event read through its interface.
 */
#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <cstring>

namespace Korva::Audio::MIDI {

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& source)
{
  Assign(source);
}

CMIDIEvent CMIDIEvent::ChannelMessage(int kind, int channel, int first, int second, double time)
{
  CMIDIEvent event;
  event.SetSize(3);
  SetMessageType(event, kind);
  SetChannel(event, channel);
  // The cast keeps the low eight bits: 300 would be stored as 44.
  event.m_data[1] = static_cast<uint8_t>(first);
  event.m_data[2] = static_cast<uint8_t>(second);
  event.SetTime(time);
  return event;
}

void CMIDIEvent::AssignFields(const IConstMIDIEvent& source)
{
  // Copying an event onto itself would give memcpy overlapping ranges, which it does not allow.
  if (&source == static_cast<const IConstMIDIEvent*>(this))
    return;
  const uint8_t* data = source.GetData();
  if (data != nullptr)
    std::memcpy(m_data, data, kDataCapacity);
  else
    std::memset(m_data, 0, kDataCapacity);
  m_size = source.GetSize();
  m_time = source.GetTime();
  m_port = source.GetPort();
}

} // namespace Korva::Audio::MIDI
