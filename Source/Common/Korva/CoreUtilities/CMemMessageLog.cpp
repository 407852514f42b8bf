/*
 * Stores the messages that pass the level filter and keeps m_typeCounts in step with them:
 * AddMessage raises one counter, while removals rebuild the counters from what is left. Counts of
 * types within the counted range come straight from the array, others from a scan of the list.
 */
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <algorithm>
#include <iterator>

namespace Korva::CoreUtilities {
void CMemMessageLog::AddMessage(int type, const char* text, unsigned level)
{
  if (level > m_filter)
    return;
  m_messages.push_back({type, text ? text : "", level});
  // A type outside 0 to 2 must not index the array; its message is stored all the same.
  if (IsCountedType(type))
    ++m_typeCounts[type];
}

void CMemMessageLog::Clear()
{
  m_messages.clear();
  CountTypes();
}

void CMemMessageLog::RemoveMessages(int type)
{
  std::erase_if(m_messages, [type](const CMessage& message) { return message.type == type; });
  CountTypes();
}

void CMemMessageLog::CountTypes()
{
  std::fill(std::begin(m_typeCounts), std::end(m_typeCounts), 0);
  for (const CMessage& message : m_messages)
    if (IsCountedType(message.type))
      ++m_typeCounts[message.type];
}

int CMemMessageLog::GetMessageCount() const
{
  return static_cast<int>(m_messages.size());
}

int CMemMessageLog::GetMessageCount(int type) const
{
  if (IsCountedType(type))
    return m_typeCounts[type];
  return static_cast<int>(
      std::count_if(m_messages.begin(), m_messages.end(), [type](const CMessage& message) { return message.type == type; }));
}

int CMemMessageLog::GetMessageType(int index) const
{
  return IsValidIndex(index) ? m_messages[static_cast<size_t>(index)].type : -1;
}

// The pointer refers to the stored message's own text, so use it only until the list next changes.
const char* CMemMessageLog::GetMessageText(int index) const
{
  return IsValidIndex(index) ? m_messages[static_cast<size_t>(index)].text.c_str() : "";
}
} // namespace Korva::CoreUtilities
