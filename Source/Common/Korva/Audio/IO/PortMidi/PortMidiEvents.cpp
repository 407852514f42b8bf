/*
 * Converts events, times and names where the framework meets PortMidi. For example, the bytes
 * 0x90, 0x3C, 0x40 correspond to the word 0x00403C90.
 */
#include "Korva/Audio/IO/PortMidi/PortMidiEvents.h"

#include <cstring>
#include <iterator>

#include <utf8.h>

#include "Korva/Audio/MIDI/MIDIMessage.h"

namespace Korva::Audio::MIDIIO {
void ReadPortMidiEvent(const PmEvent& source, MIDI::IMIDIEvent& event)
{
  // All four bytes are stored before the SysEx test, which looks at the event itself; other
  // messages then drop the fourth.
  event.SetSize(4);
  uint8_t* data = event.GetWritableData();
  for (int byte = 0; byte < 4; ++byte)
    data[byte] = static_cast<uint8_t>((static_cast<uint32_t>(source.message) >> (8 * byte)) & 0xFFu);
  event.SetTime(source.timestamp * 0.001);
  if (!MIDI::IsSysExData(event))
    event.SetSize(3);
}

bool WritePortMidiEvent(const MIDI::IConstMIDIEvent& event, PmEvent& target)
{
  const int size = event.GetSize();
  if (size > 4)
    return false;
  uint32_t message = 0;
  const uint8_t* data = event.GetData();
  // Bytes a shorter event lacks stay 0: 0xC0, 0x05 gives 0x05C0.
  for (int byte = 0; byte < size; ++byte)
    message |= static_cast<uint32_t>(data[byte]) << (8 * byte);
  target.message = static_cast<PmMessage>(message);
  target.timestamp = SecondsToPortMidiTime(event.GetTime());
  return true;
}

PmTimestamp SecondsToPortMidiTime(double seconds)
{
  // The cast cuts off the fraction, hence the added half: 1.2346 s gives 1235.1 and then 1235.
  return static_cast<PmTimestamp>(seconds * 1000.0 + 0.5);
}

std::string MakeValidUTF8(const char* text)
{
  const size_t length = std::strlen(text);
  std::string repaired;
  repaired.reserve(length);
  utf8::replace_invalid(text, text + length, std::back_inserter(repaired));
  return repaired;
}
} // namespace Korva::Audio::MIDIIO
