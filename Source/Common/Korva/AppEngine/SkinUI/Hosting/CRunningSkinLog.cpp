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

void CRunningSkinLog::ForwardLoadErrors(const char* path) const
{
  const int errors = GetMessageCount(Core::IMessageLog::kError);
  if (errors == 0)
    return;
  std::string first;
  for (int index = 0; index < GetMessageCount() && first.empty(); ++index)
    if (GetMessageType(index) == Core::IMessageLog::kError)
      first = GetMessageText(index);
  const std::string skin = path != nullptr && path[0] != '\0' ? std::string("The skin ") + path : "The skin";
  std::string line = skin + " did not load: " + first;
  if (errors > 1)
    line += " (and " + std::to_string(errors - 1) + " more errors)";
  System::AddThreadLogMessage(Core::IMessageLog::kError, line.c_str());
}
} // namespace Korva::AppEngine
