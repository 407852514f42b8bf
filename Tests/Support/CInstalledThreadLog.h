#pragma once

#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"

#include <mutex>
#include <string>
#include <vector>

namespace Korva::Testing {
// The process's log (System::SetThreadMessageLog) for one test's scope, as
// the standalone installs its session log; the lines written while it is
// installed (a line kept from before it is not counted). Any thread writes to it (a plug-in's timers report there) while
// the test reads it, so both sides take its lock.
class CInstalledThreadLog : public Core::IMessageLog
{
public:
  CInstalledThreadLog()
  {
    System::SetThreadMessageLog(this);
    const std::lock_guard<std::mutex> guard(m_lock);
    m_before = m_log.GetMessageCount();
  }
  ~CInstalledThreadLog() override { System::SetThreadMessageLog(nullptr); }
  CInstalledThreadLog(const CInstalledThreadLog&) = delete;
  CInstalledThreadLog& operator=(const CInstalledThreadLog&) = delete;

  // Any thread.
  void AddMessage(int type, const char* text, unsigned level) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_log.AddMessage(type, text, level);
  }

  std::vector<std::string> Lines() const
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> lines;
    for (int index = m_before; index < m_log.GetMessageCount(); ++index)
      lines.emplace_back(m_log.GetMessageText(index));
    return lines;
  }
  // The type of the last line; -1 without one.
  int LastType() const
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    const int count = m_log.GetMessageCount();
    return count > m_before ? m_log.GetMessageType(count - 1) : -1;
  }

private:
  mutable std::mutex m_lock;
  CoreUtilities::CMemMessageLog m_log; // guarded by m_lock
  int m_before = 0;                    // guarded by m_lock
};
} // namespace Korva::Testing
