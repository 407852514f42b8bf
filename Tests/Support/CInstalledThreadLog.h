#pragma once

#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"

#include <string>
#include <vector>

namespace Korva::Testing {
// The process's log (System::SetThreadMessageLog) for one test's scope, as
// the standalone installs its session log; the lines written while it is
// installed (a line kept from before it is not counted).
class CInstalledThreadLog
{
public:
  CInstalledThreadLog()
  {
    System::SetThreadMessageLog(&m_log);
    m_before = m_log.GetMessageCount();
  }
  ~CInstalledThreadLog() { System::SetThreadMessageLog(nullptr); }
  CInstalledThreadLog(const CInstalledThreadLog&) = delete;
  CInstalledThreadLog& operator=(const CInstalledThreadLog&) = delete;

  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    for (int index = m_before; index < m_log.GetMessageCount(); ++index)
      lines.emplace_back(m_log.GetMessageText(index));
    return lines;
  }
  // The type of the last line; -1 without one.
  int LastType() const { return m_log.GetMessageCount() > m_before ? m_log.GetMessageType(m_log.GetMessageCount() - 1) : -1; }

private:
  CoreUtilities::CMemMessageLog m_log;
  int m_before = 0;
};
} // namespace Korva::Testing
