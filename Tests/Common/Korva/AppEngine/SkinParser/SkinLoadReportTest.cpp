// The load report as the user sees it: the alert's title and text over the
// off-screen back end, and the report file.
#include "Korva/AppEngine/SkinParser/SkinLoadReport.h"

#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Korva::AppEngine {
namespace {
namespace NG = Platform::NativeGUI;

// The off-screen GUI is one shared instance, so its list is cleared before the call to keep out
// earlier alerts, and after it to leave none behind. When nothing was shown, the result is an
// alert with empty title and text.
NG::COffscreenGUI::SShownAlert ShowOne(CoreUtilities::CMemMessageLog& log, bool warnings, bool infos,
                                        const char* path)
{
  NG::COffscreenGUI& gui = NG::COffscreenGUI::GetInstance();
  gui.ClearShownAlerts();
  ShowSkinLoadReport(log, nullptr, warnings, infos, path);
  // Plain auto takes a copy of the list, so the clearing below does not empty it.
  const auto shown = gui.GetShownAlerts();
  gui.ClearShownAlerts();
  return shown.empty() ? NG::COffscreenGUI::SShownAlert{} : shown.front();
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(SkinLoadReport, AlertsListTheMessagesOfTheirKind)
{
  // The first argument is the kind: 0 error, 1 warning, 2 info. The warning is added before the
  // error to show that the alert keeps the order of the log, while the worst kind present decides
  // the title.
  CoreUtilities::CMemMessageLog log;
  log.AddMessage(1, "w1", 0);
  log.AddMessage(0, "e1", 0);
  log.AddMessage(2, "i1", 0);
  // Errors are listed even with both flags off. Only the last part of the path appears in the
  // text.
  auto alert = ShowOne(log, false, false, "/skins/Dark/skin.xml");
  EXPECT_EQ(alert.title, "TESSL Loading Error");
  EXPECT_EQ(alert.message, "There were errors while loading skin.xml:\n- error: e1");
  alert = ShowOne(log, true, true, nullptr);
  EXPECT_EQ(alert.message, "There were errors while loading the skin:\n- warning: w1\n- error: e1\n- info: i1");

  CoreUtilities::CMemMessageLog warnings;
  warnings.AddMessage(1, "w1", 0);
  warnings.AddMessage(2, "i1", 0);
  alert = ShowOne(warnings, true, false, "");
  EXPECT_EQ(alert.title, "TESSL Warning");
  EXPECT_EQ(alert.message, "There were warnings while loading the skin:\n- warning: w1");
  // With warnings hidden the load is told as a success: infos lose their prefix and a closing
  // success line follows.
  alert = ShowOne(warnings, false, true, "/s/k.xml");
  EXPECT_EQ(alert.title, "TESSL Info") << "hidden warnings count as a success";
  EXPECT_EQ(alert.message, "Information logged while loading k.xml:\n- i1\n- Skin loading successful");
  EXPECT_EQ(ShowOne(warnings, false, false, "/s/k.xml").title, "") << "nothing shown";
}

TEST(SkinLoadReport, AlertsStopAtAHundredMessages)
{
  // One count beyond the limit and one exactly at it: both list e0 to e99, but the closing line
  // belongs only to 150, where messages were left out.
  for (const int errors : {150, 100})
  {
    CoreUtilities::CMemMessageLog log;
    for (int index = 0; index < errors; ++index)
      log.AddMessage(0, ("e" + std::to_string(index)).c_str(), 0);
    const std::string message = ShowOne(log, false, false, nullptr).message;
    EXPECT_NE(message.find("- error: e99"), std::string::npos);
    EXPECT_EQ(message.find("- error: e100"), std::string::npos);
    const bool closing = message.find("\nToo many messages emitted, stopping now.") != std::string::npos;
    EXPECT_EQ(closing, errors > 100) << errors;
  }
}

TEST(SkinLoadReport, TheFileTellsOfTheLastLoadOnly)
{
  const Korva::Testing::CTestFolder folder;
  const std::string skin = folder.Join("skin.xml");
  // The test does not create the logs folder, so writing the report has to.
  const std::string report = folder.Join("logs/report.txt");
  CoreUtilities::CMemMessageLog failed;
  failed.AddMessage(2, "Parsing the skin...", 0);
  failed.AddMessage(0, "e1", 0);
  // A null skin path gives no folder to allow, so the permitted folder is passed as the last
  // argument. Infos are written even with their flag off, because the load failed.
  EXPECT_TRUE(WriteSkinLoadReport(failed, report.c_str(), false, false, nullptr, {folder.GetPath()}));
  EXPECT_EQ(ReadFile(report), "There were errors while loading the TESSL file:\nParsing the skin...\ne1\n");

  CoreUtilities::CMemMessageLog succeeded;
  succeeded.AddMessage(2, "Parsing the skin...", 0);
  // With no errors and both flags off there is nothing to tell: the call returns true, removes the
  // old report and adds the success line to the log.
  EXPECT_TRUE(WriteSkinLoadReport(succeeded, report.c_str(), false, false, skin.c_str()));
  EXPECT_FALSE(std::filesystem::exists(report)) << "the failure it told of is gone";
  EXPECT_STREQ(succeeded.GetMessageText(succeeded.GetMessageCount() - 1), "Skin loading successful");

  // Without clearing, the earlier info and success line would be written again.
  succeeded.Clear();
  succeeded.AddMessage(2, "i1", 0);
  EXPECT_TRUE(WriteSkinLoadReport(succeeded, report.c_str(), false, true, skin.c_str()));
  EXPECT_EQ(ReadFile(report), "i1\nSkin loading successful\n");

  CoreUtilities::CMemMessageLog outside;
  outside.AddMessage(0, "e1", 0);
  EXPECT_FALSE(WriteSkinLoadReport(outside, "/tmp/elsewhere-report.txt", false, false, skin.c_str()));
  EXPECT_FALSE(std::filesystem::exists("/tmp/elsewhere-report.txt"));
  // The refusal is itself logged as an error, so e1 becomes one of two.
  EXPECT_EQ(outside.GetMessageCount(0), 2);
}
} // namespace
} // namespace Korva::AppEngine
