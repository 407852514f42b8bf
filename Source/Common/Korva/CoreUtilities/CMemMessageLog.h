#pragma once

#include "Korva/Core/IMessageLog.h"

#include <string>
#include <vector>

namespace Korva::CoreUtilities {
// Keeps the messages in arrival order so that a loader's owner can count them
// by type and build its load report from them. The counts are kept as the
// messages come, so a loop over a large log that asks for them stays linear.
class CMemMessageLog : public virtual Core::IMessageLog
{
public:
  CMemMessageLog() = default;
  ~CMemMessageLog() override = default;

  void AddMessage(int type, const char* text, unsigned level) override;

  void Clear();
  // Removes every message of one type; the others keep their order.
  void RemoveMessages(int type);
  int GetMessageCount() const;
  int GetMessageCount(int type) const;

  // The kept messages, index 0 being the oldest. Out of range: -1 and "".
  int GetMessageType(int index) const;
  const char* GetMessageText(int index) const;

private:
  struct CMessage
  {
    int type;
    std::string text;
    unsigned level;
  };

  bool IsValidIndex(int index) const { return index >= 0 && index < static_cast<int>(m_messages.size()); }
  static bool IsCountedType(int type) { return type >= 0 && type < kCountedTypes; }
  void CountTypes();

  // The error, warning and info counts; other types are counted on demand.
  static constexpr int kCountedTypes = 3;
  // The highest level kept; all of them by default. A message above it is
  // dropped when it arrives, so every stored one counts.
  unsigned m_filter = static_cast<unsigned>(-1);
  std::vector<CMessage> m_messages;
  int m_typeCounts[kCountedTypes] = {};
};
} // namespace Korva::CoreUtilities
