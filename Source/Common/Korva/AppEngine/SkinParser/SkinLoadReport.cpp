/*
 * Boils the message log of a skin load down to one report, shown as a modal alert or written to a
 * file. Both entry points test the severities in the same order, errors first, then warnings when
 * these are shown, then infos, and the first stage that applies sets the header and ends the call.
 * Only a load that passes the first two stages gets the success line in its log, ahead of the info
 * listing, which therefore includes it. The file variant first checks that its path lies in a
 * permitted folder.
 */
#include "Korva/AppEngine/SkinParser/SkinLoadReport.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/CFileMessageLog.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>

namespace Korva::AppEngine {
namespace {
// Counts listed messages only; those skipped for their type do not use up the limit.
constexpr int kMaxListedMessages = 100;
constexpr const char kSuccess[] = "Skin loading successful";
constexpr const char kTooMany[] = "\nToo many messages emitted, stopping now.";

// The fallback stands in for a null or empty path and also for a path whose last element is empty.
std::string SkinName(const char* skinPath, const char* fallback)
{
  if (CoreUtilities::IsNullOrEmpty(skinPath))
    return fallback;
  const std::unique_ptr<char[]> name(System::GetFileName(Core::CCharString(skinPath)));
  return name != nullptr && name[0] != '\0' ? name.get() : fallback;
}

// The listed messages of the kept ones, "\n- " each, with the type word
// when typed; the closing line when the limit left some unwalked.
std::string ListMessages(const CoreUtilities::CMemMessageLog& log, bool errors, bool warnings, bool infos, bool typed)
{
  // Indexed by message type, so the words must stay in the order of the type numbers; a type
  // outside 0 to 2 is listed without a word.
  static const char* const kWords[] = {"error: ", "warning: ", "info: "};
  std::string text;
  int listed = 0;
  const int count = log.GetMessageCount();
  int index = 0;
  // index outlives the loop to tell which condition ended it. With 150 shown errors the loop stops
  // at index 100, and 100 < 150 adds the closing line; with exactly 100, index equals count and
  // nothing is added.
  for (; index < count && listed < kMaxListedMessages; ++index)
  {
    const int type = log.GetMessageType(index);
    const bool shown = (type == Core::IMessageLog::kError && errors) ||
                       (type == Core::IMessageLog::kWarning && warnings) || (type == Core::IMessageLog::kInfo && infos);
    if (!shown)
      continue;
    text += "\n- ";
    if (typed && type >= 0 && type <= 2)
      text += kWords[type];
    text += log.GetMessageText(index);
    ++listed;
  }
  if (index < count)
    text += kTooMany;
  return text;
}

// A plain, case-sensitive prefix comparison: path must already be absolute and normalised by the
// caller, while folder is normalised here. An empty or relative folder contains nothing.
bool IsInsideFolder(const Core::CCharString& path, const char* folder)
{
  if (CoreUtilities::IsNullOrEmpty(folder))
    return false;
  Core::CCharString normalised(folder);
  System::NormalizePath(normalised);
  // The slash makes the prefix end at an element boundary: "/data/skin/" does not match
  // "/data/skinny/report.txt", which "/data/skin" would.
  System::AddTrailingSlash(normalised);
  return System::IsAbsolutePath(normalised) &&
         std::string_view(path.GetString()).substr(0, normalised.GetLength()) == normalised.GetString();
}

// The skin's own folder is tried before allowedFolders and one match is enough. A relative report
// path is refused outright, as it has no fixed place to compare; without a skin path only
// allowedFolders count.
bool IsAllowedReportPath(const char* reportPath, const char* skinPath, const std::vector<std::string>& allowedFolders)
{
  Core::CCharString path(reportPath);
  System::NormalizePath(path);
  if (!System::IsAbsolutePath(path))
    return false;
  if (!CoreUtilities::IsNullOrEmpty(skinPath))
  {
    Core::CCharString skin(skinPath);
    System::NormalizePath(skin);
    const std::unique_ptr<char[]> folder(System::GetFolderPart(skin));
    if (IsInsideFolder(path, folder.get()))
      return true;
  }
  for (const std::string& folder : allowedFolders)
    if (IsInsideFolder(path, folder.c_str()))
      return true;
  return false;
}
} // namespace

void ShowSkinLoadReport(CoreUtilities::CMemMessageLog& log, Platform::NativeGUI::INativeWindow*, bool showWarnings,
                        bool showInfo, const char* skinPath)
{
  const std::string name = SkinName(skinPath, "the skin");
  if (log.GetMessageCount(Core::IMessageLog::kError) > 0)
  {
    // The flags only add to the list here: errors are listed in any case, warnings and infos when
    // their flag is set.
    const std::string text = "There were errors while loading " + name + ":" +
                             ListMessages(log, true, showWarnings, showInfo, true);
    GUI::ShowErrorMessage(nullptr, text.c_str(), "TESSL Loading Error");
    return;
  }
  if (showWarnings && log.GetMessageCount(Core::IMessageLog::kWarning) > 0)
  {
    const std::string text =
        "There were warnings while loading " + name + ":" + ListMessages(log, false, true, showInfo, true);
    GUI::ShowWarningMessage(nullptr, text.c_str(), "TESSL Warning");
    return;
  }
  // Logged even when no alert follows, so the log itself records the success.
  log.AddMessage(Core::IMessageLog::kInfo, kSuccess, 0);
  if (!showInfo)
    return;
  // Only infos are listed, so the type words are left out.
  const std::string text = "Information logged while loading " + name + ":" + ListMessages(log, false, false, true, false);
  GUI::ShowInformationMessage(nullptr, text.c_str(), "TESSL Info");
}

bool WriteSkinLoadReport(CoreUtilities::CMemMessageLog& log, const char* reportPath, bool showWarnings, bool showInfo,
                         const char* skinPath, const std::vector<std::string>& allowedFolders)
{
  if (CoreUtilities::IsNullOrEmpty(reportPath))
    return false;
  // The refusal is itself an error in the log, so a ShowSkinLoadReport called afterwards on the
  // same log takes its error branch.
  if (!IsAllowedReportPath(reportPath, skinPath, allowedFolders))
  {
    log.AddMessage(Core::IMessageLog::kError,
                   (std::string(reportPath) + ": the load report is not written outside the skin's folder and the "
                                              "data folders")
                       .c_str(),
                   0);
    return false;
  }
  // Read before the report's own lines could be counted.
  const int count = log.GetMessageCount();
  CoreUtilities::CFileMessageLog file(reportPath);
  if (log.GetMessageCount(Core::IMessageLog::kError) > 0)
  {
    file.AddMessage(Core::IMessageLog::kError,
                    ("There were errors while loading " + SkinName(skinPath, "the TESSL file") + ":").c_str(), 0);
    // With errors present the whole log is written, whatever showWarnings and showInfo say; the
    // alert filters by them and stops at its limit.
    for (int index = 0; index < count; ++index)
      file.AddMessage(log.GetMessageType(index), log.GetMessageText(index), 0);
    return true;
  }
  if (showWarnings && log.GetMessageCount(Core::IMessageLog::kWarning) > 0)
  {
    file.AddMessage(Core::IMessageLog::kWarning,
                    ("There were warnings while loading " + SkinName(skinPath, "the skin") + ":").c_str(), 0);
    for (int index = 0; index < count; ++index)
      if (log.GetMessageType(index) != Core::IMessageLog::kError)
        file.AddMessage(log.GetMessageType(index), log.GetMessageText(index), 0);
    return true;
  }
  log.AddMessage(Core::IMessageLog::kInfo, kSuccess, 0);
  if (showInfo)
  {
    // Asks for the count afresh, because the success line was added after count was read: with 3
    // earlier messages this loop walks 4.
    for (int index = 0; index < log.GetMessageCount(); ++index)
      if (log.GetMessageType(index) == Core::IMessageLog::kInfo)
        file.AddMessage(Core::IMessageLog::kInfo, log.GetMessageText(index), 0);
    return true;
  }
  // The report of an earlier failed load would tell of a failure that is gone.
  if (System::FileExists(reportPath))
    (void)System::RemoveFile(reportPath);
  return true;
}
} // namespace Korva::AppEngine
