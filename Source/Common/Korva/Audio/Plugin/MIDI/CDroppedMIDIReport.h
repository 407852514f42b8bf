#pragma once

#include <cstdint>

namespace Korva::Audio::Plugin {

// Tells the process's message log (see System::AddThreadLogMessage) of MIDI
// events dropped for want of room, one line each time the count has grown
// since the last line: "MIDI: 12 events dropped (a block held more than its
// room)". Called with the running total from a thread outside the blocks
// (the plug-in's timer): the line allocates. One thread at a time.
class CDroppedMIDIReport
{
public:
  // True when a line was written.
  bool Report(std::int64_t dropped);

private:
  std::int64_t m_reported = 0;
};

} // namespace Korva::Audio::Plugin
