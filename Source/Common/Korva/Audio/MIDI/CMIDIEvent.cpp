#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <cstring>

namespace Korva::Audio::MIDI {

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& source)
{
  Assign(source);
}

void CMIDIEvent::AssignFields(const IConstMIDIEvent& source)
{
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
