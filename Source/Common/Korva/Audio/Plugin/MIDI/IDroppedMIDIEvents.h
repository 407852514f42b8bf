#pragma once

#include <cstdint>

namespace Korva::Audio::Plugin {

// A core whose MIDI buffers have a fixed room (they never grow on the audio
// thread) drops what a block brings beyond it; it says how many it dropped
// so that a thread outside the blocks can report them.
class IDroppedMIDIEvents
{
public:
  // The events dropped since construction; any thread.
  virtual std::int64_t GetDroppedMIDIEventsCount() const = 0;

protected:
  ~IDroppedMIDIEvents() = default;
};

} // namespace Korva::Audio::Plugin
