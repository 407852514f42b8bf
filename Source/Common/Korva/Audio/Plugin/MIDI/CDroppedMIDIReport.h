#pragma once

#include <cstdint>

namespace Korva::Audio::Plugin {

// Tells the process's message log (see System::AddThreadLogMessage) of MIDI
// events dropped for want of room, one line each time the count has grown
// since the last line: "MIDI: 12 events dropped (a block held more than its
// room)". Called with the running total from a thread outside the blocks
// (the plug-in's timer): the line allocates. One thread at a time.
//
// A report of one road names it after the count ("MIDI: 3 events dropped
// on the way to the host (...)"), so that its lines tell apart from those
// of the plug-in's own input and core.
class CDroppedMIDIReport
{
public:
  // Not copied: a literal, or text that outlives the report.
  explicit CDroppedMIDIReport(const char* road = nullptr) : m_road(road) {}

  // True when a line was written.
  bool Report(std::int64_t dropped);

private:
  const char* m_road;
  std::int64_t m_reported = 0;
};

} // namespace Korva::Audio::Plugin
