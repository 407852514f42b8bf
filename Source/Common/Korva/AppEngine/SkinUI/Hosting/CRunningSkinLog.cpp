/*
 * Keeps a skin's messages in memory and copies its errors and warnings to the process's log while
 * the skin runs. SetRunning switches the copying and starts a new count, which AddMessage uses up.
 * ForwardLoadProblems sums up the kept messages in one line, whatever the switch says.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CRunningSkinLog.h"

#include "Korva/System/Threads/CThread.h"

#include <string>

namespace Korva::AppEngine {
void CRunningSkinLog::AddMessage(int type, const char* text, unsigned level)
{
  CMemMessageLog::AddMessage(type, text, level);
  const bool reported = type == Core::IMessageLog::kError || type == Core::IMessageLog::kWarning;
  if (!m_running || !reported || m_forwarded > kMaxForwarded)
    return;
  // Messages 1 to 50 pass, the 51st is replaced by the notice below, and from the 52nd on the
  // check above returns early, so the notice comes at most once per count.
  ++m_forwarded;
  if (m_forwarded > kMaxForwarded)
  {
    System::AddThreadLogMessage(Core::IMessageLog::kWarning,
                                ("Skin: more than " + std::to_string(kMaxForwarded) +
                                 " messages while it ran; the rest are not logged")
                                    .c_str());
    return;
  }
  System::AddThreadLogMessage(type, (std::string("Skin: ") + (text != nullptr ? text : "")).c_str());
}

void CRunningSkinLog::SetRunning(bool running)
{
  m_running = running;
  m_forwarded = 0;
}

void CRunningSkinLog::ForwardLoadProblems(const char* path) const
{
  const int errors = GetMessageCount(Core::IMessageLog::kError);
  const int type = errors > 0 ? Core::IMessageLog::kError : Core::IMessageLog::kWarning;
  const int count = errors > 0 ? errors : GetMessageCount(Core::IMessageLog::kWarning);
  if (count == 0)
    return;
  std::string first;
  // An empty text does not end the search, so a later message of the same type can supply the
  // words.
  for (int index = 0; index < GetMessageCount() && first.empty(); ++index)
    if (GetMessageType(index) == type)
      first = GetMessageText(index);
  const std::string skin = path != nullptr && path[0] != '\0' ? std::string("The skin ") + path : "The skin";
  std::string line = skin + (errors > 0 ? " did not load: " : " loaded with warnings: ") + first;
  if (count > 1)
    line += " (and " + std::to_string(count - 1) + (errors > 0 ? " more errors)" : " more warnings)");
  System::AddThreadLogMessage(type, line.c_str());
}
} // namespace Korva::AppEngine
