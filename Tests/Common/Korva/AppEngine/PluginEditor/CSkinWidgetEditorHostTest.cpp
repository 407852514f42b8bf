#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Support/CInstalledThreadLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
// The widget's own log is read only at the next skin load, so what the
// editor reports while it runs (an item the desktop did not open, say)
// reaches the process's log at once too: the standalone's session log.
TEST(CSkinWidgetEditorHost, WhatTheEditorReportsWhileItRunsReachesTheProcesssLogAtOnce)
{
  const Korva::Testing::CInstalledThreadLog processLog;
  CSkinWidgetEditorHost host;
  const char text[] = "'https://example.org/' was not opened: xdg-open is not installed";
  host.GetMessageLog()->AddMessage(Core::IMessageLog::kError, text, 0);

  const std::vector<std::string> lines = processLog.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(text), std::string::npos) << lines[0];
  EXPECT_EQ(processLog.LastType(), Core::IMessageLog::kError);
  ASSERT_EQ(host.GetWidget().GetMessageLog().GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_STREQ(host.GetWidget().GetMessageLog().GetMessageText(0), text);
}
} // namespace Korva::Audio::Plugin
