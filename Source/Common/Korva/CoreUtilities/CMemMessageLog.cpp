#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <algorithm>

namespace Korva::CoreUtilities {
void CMemMessageLog::AddMessage(int type, const char* text, unsigned level)
{
  if (level <= m_filter)
    m_messages.push_back({type, text ? text : "", level});
}

void CMemMessageLog::Clear()
{
  m_messages.clear();
}

void CMemMessageLog::RemoveMessages(int type)
{
  std::erase_if(m_messages, [type](const CMessage& message) { return message.type == type; });
}

int CMemMessageLog::GetMessageCount() const
{
  return static_cast<int>(
      std::count_if(m_messages.begin(), m_messages.end(), [this](const CMessage& message) { return IsKept(message); }));
}

int CMemMessageLog::GetMessageCount(int type) const
{
  return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(), [this, type](const CMessage& message) {
    return message.type == type && IsKept(message);
  }));
}

int CMemMessageLog::GetMessageType(int index) const
{
  return IsValidIndex(index) ? m_messages[static_cast<size_t>(index)].type : -1;
}

const char* CMemMessageLog::GetMessageText(int index) const
{
  return IsValidIndex(index) ? m_messages[static_cast<size_t>(index)].text.c_str() : "";
}
} // namespace Korva::CoreUtilities
