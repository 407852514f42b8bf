#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::MIDI {

// Sorts count consecutive events in place, ascending by time and stable:
// events with equal times, and any event whose time is not a number, keep
// their order relative to the events they do not compare less with. No heap
// memory, no lock, no system call: safe on the audio thread. At most 512
// events of stack, O(n log n) comparisons and moves in the worst case. A null
// pointer or a count of 0 or less does nothing.
void SortMIDIEvents(CMIDIEvent* events, int count);

inline void SortMIDIEvents(Core::Array<CMIDIEvent>& events)
{
  SortMIDIEvents(events.GetData(), events.GetSize());
}

} // namespace Korva::Audio::MIDI
