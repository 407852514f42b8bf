#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <cstdint>
#include <initializer_list>

namespace Korva::Testing {
// A MIDI event of the given bytes (at most the event's data capacity) at
// the given time in the block.
inline Audio::MIDI::CMIDIEvent MIDIEventOf(std::initializer_list<uint8_t> bytes, double time)
{
  Audio::MIDI::CMIDIEvent event;
  int size = 0;
  for (uint8_t byte : bytes)
    event.GetWritableData()[size++] = byte;
  event.SetSize(size);
  event.SetTime(time);
  return event;
}
} // namespace Korva::Testing
