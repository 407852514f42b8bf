/*
 * Passes each message on synchronously, skipping null entries; a log must not change the list from
 * within its AddMessage.
 */
#include "Korva/CoreUtilities/CAggregateMessageLog.h"

#include <algorithm>

namespace Korva::CoreUtilities {
void CAggregateMessageLog::AddMessage(int type, const char* text, unsigned level)
{
  for (Core::IMessageLog* log : m_logs)
    if (log)
      log->AddMessage(type, text, level);
}

void CAggregateMessageLog::RemoveLog(Core::IMessageLog* log)
{
  std::erase(m_logs, log);
}
} // namespace Korva::CoreUtilities
