#pragma once

#include "Korva/Core/IMessageLog.h"

#include <vector>

namespace Korva::CoreUtilities {
// Fans every message out to several logs (for example a progress display and
// a log file), in the order they were added. The logs are borrowed.
class CAggregateMessageLog : public virtual Core::IMessageLog
{
public:
  CAggregateMessageLog() = default;
  ~CAggregateMessageLog() override = default;

  void AddMessage(int type, const char* text, unsigned level) override;

  void AddLog(Core::IMessageLog* log) { m_logs.push_back(log); }
  // Takes every occurrence of log out of the list; the log is not deleted.
  void RemoveLog(Core::IMessageLog* log);
  int GetLogCount() const { return static_cast<int>(m_logs.size()); }

private:
  std::vector<Core::IMessageLog*> m_logs;
};
} // namespace Korva::CoreUtilities
