/*
 * Turns a running total of dropped events into warning lines by keeping the total last reported
 * and logging only what was added since.
 */
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"

#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Threads/CThread.h"

#include <cinttypes>
#include <cstdio>

namespace Korva::Audio::Plugin {

bool CDroppedMIDIReport::Report(std::int64_t dropped)
{
  // A count that went back (a counter replaced) starts the difference anew.
  if (dropped < m_reported)
    m_reported = dropped;
  const std::int64_t grown = dropped - m_reported;
  if (grown <= 0)
    return false;
  // Stored before the line is written, so totals of 12, 12 and 15 log 12 events, nothing, then 3.
  m_reported = dropped;
  char line[160];
  std::snprintf(line, sizeof(line), "MIDI: %" PRId64 " event%s dropped%s%s (a block held more than its room)", grown,
                grown == 1 ? "" : "s", m_road != nullptr ? " " : "", m_road != nullptr ? m_road : "");
  System::AddThreadLogMessage(Core::IMessageLog::kWarning, line);
  return true;
}

} // namespace Korva::Audio::Plugin
