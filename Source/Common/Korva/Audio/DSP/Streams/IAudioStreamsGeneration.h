#pragma once

#include <cstdint>

namespace Korva::Audio::DSP {

// What a counted channel set tells of its channels at one moment.
struct AudioStreamsStamp
{
  int count = 0;
  std::uint64_t generation = 0;
  bool operator==(const AudioStreamsStamp&) const = default;
};

// A channel set that counts the changes of its channels, so that a reader
// that points something at every channel every block (a hosted plug-in's
// buses) may keep last block's pointers while the stamp stays the same.
//
// The stamp changes whenever a channel is added, removed or replaced, and
// whenever a channel's memory, offset, size or stride changes or its silent
// flag is set either way through SetSilent. A channel that stops being silent
// through GetWriteData keeps its stamp: a reader only keeps pointers to
// channels that were not silent when it read the stamp, and every way back
// to silence changes it.
//
// Found by a cross-cast from the set's vector interface (see
// CAudioStreamsWatch); a set that does not implement it is never taken as
// unchanged.
class IAudioStreamsGeneration
{
public:
  // Audio thread, with the set's other readers.
  virtual AudioStreamsStamp GetStamp() const = 0;
  virtual ~IAudioStreamsGeneration() = default;
};

// The first change count of a stream that is constructed now: larger than
// every count any stream of the process holds, so that a channel replaced
// by a new stream raises its set's generation even where the stream it
// replaces had counted many changes. A stream counts up to 2^32 changes of
// its own before its counts may meet another stream's (and the process up
// to 2^32 streams); any thread.
std::uint64_t NewStreamChangeCount();

} // namespace Korva::Audio::DSP
