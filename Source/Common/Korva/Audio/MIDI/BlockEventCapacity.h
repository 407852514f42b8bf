#pragma once

#include <algorithm>

namespace Korva::Audio::MIDI {

// How many events a MIDI buffer that holds one block's traffic is given
// before processing starts: one per frame of the longest block, which is far
// more than a MIDI cable carries (about one event per 40 frames at 44.1 kHz)
// and than the hosts' dense automation sends, but never more than the 4096
// events such buffers always had. A buffer still takes more when a block
// brings more (it grows, on the adding thread); what stays within the
// capacity allocates nothing.
inline constexpr int kFewestBlockEvents = 256;
inline constexpr int kMostBlockEvents = 4096;

constexpr int BlockEventCapacity(int maxBlockSize)
{
  return std::clamp(maxBlockSize, kFewestBlockEvents, kMostBlockEvents);
}

} // namespace Korva::Audio::MIDI
