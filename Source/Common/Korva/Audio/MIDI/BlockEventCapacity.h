#pragma once

#include <algorithm>

namespace Korva::Audio::MIDI {

// How many events a MIDI buffer that holds one block's traffic is given
// before processing starts: one per frame of the longest block, which is far
// more than a MIDI cable carries (about one event per 40 frames at 44.1 kHz)
// and than the hosts' dense automation sends, but never more than the 4096
// events such buffers always had. A buffer with a fixed room drops (and
// counts) what a block brings beyond it rather than growing on the audio
// thread; what stays within the capacity allocates nothing.
inline constexpr int kFewestBlockEvents = 256;
inline constexpr int kMostBlockEvents = 4096;

constexpr int BlockEventCapacity(int maxBlockSize)
{
  return std::clamp(maxBlockSize, kFewestBlockEvents, kMostBlockEvents);
}

// Gives an array of a block's events room for capacity events, never less
// than it has (a preparation for a shorter block keeps the longer one's).
// Allocates: preparation only, outside processing.
template <class TEvents>
void ReserveBlockEvents(TEvents& events, int capacity)
{
  if (capacity > events.GetCapacity())
    events.SetCapacity(capacity);
}

} // namespace Korva::Audio::MIDI
