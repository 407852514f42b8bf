#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Audio::Plugin {
namespace {
// The process's log for the test's scope, as the standalone installs its
// session log.
class CInstalledProcessLog
{
public:
  CInstalledProcessLog()
  {
    System::SetThreadMessageLog(&m_log);
    m_before = m_log.GetMessageCount(); // a line kept from before
  }
  ~CInstalledProcessLog() { System::SetThreadMessageLog(nullptr); }
  int NewLines() const { return m_log.GetMessageCount() - m_before; }
  std::string LastLine() const { return m_log.GetMessageText(m_log.GetMessageCount() - 1); }
  int LastType() const { return m_log.GetMessageType(m_log.GetMessageCount() - 1); }

private:
  CoreUtilities::CMemMessageLog m_log;
  int m_before = 0;
};
} // namespace

// The widget's own log is read only at the next skin load, so what the
// editor reports while it runs (an item the desktop did not open, say)
// reaches the process's log at once too: the standalone's session log.
TEST(CSkinWidgetEditorHost, WhatTheEditorReportsWhileItRunsReachesTheProcesssLogAtOnce)
{
  const CInstalledProcessLog processLog;
  CSkinWidgetEditorHost host;
  const char text[] = "'https://example.org/' was not opened: xdg-open is not installed";
  host.GetMessageLog()->AddMessage(Core::IMessageLog::kError, text, 0);

  ASSERT_EQ(processLog.NewLines(), 1);
  EXPECT_NE(processLog.LastLine().find(text), std::string::npos) << processLog.LastLine();
  EXPECT_EQ(processLog.LastType(), Core::IMessageLog::kError);
  ASSERT_EQ(host.GetWidget().GetMessageLog().GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_STREQ(host.GetWidget().GetMessageLog().GetMessageText(0), text);
}
} // namespace Korva::Audio::Plugin
