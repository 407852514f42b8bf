#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Support/CInstalledThreadLog.h"

#include <gtest/gtest.h>

#include <memory>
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

// What a plug-in reaches through its editor's skin data is the skin
// widget's own: the model its skins load into and the captures of their
// gestures.
TEST(CSkinWidgetEditorHost, TheEditorsSkinDataIsTheWidgets)
{
  auto owned = std::make_unique<CSkinWidgetEditorHost>();
  CSkinWidgetEditorHost& host = *owned;
  CAudioPluginSkinGUI editor(std::move(owned));
  IPluginGUI& gui = editor;
  AppEngine::ISkinUI* skin = gui.GetSkinUI();
  ASSERT_EQ(skin, &host.GetWidget().GetSkinUI());
  EXPECT_EQ(&skin->GetModel(), &host.GetWidget().GetModel());
  skin->BeginCapture();
  EXPECT_TRUE(editor.GetSkinCapture().IsCapturing());
  skin->EndCapture();
  EXPECT_FALSE(editor.GetSkinCapture().IsCapturing());
}
} // namespace Korva::Audio::Plugin
