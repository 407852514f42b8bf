/*
 * Hands a web address to an opener function and logs what goes wrong. Execute reads the text at
 * each run, so a change of the string counts from the next one. Each command takes its opener when
 * it is made: its own, else the one in g_processOpener.
 */
#include "Korva/AppEngine/SkinModel/COpenUrlFunctionWrapperCommand.h"

#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Processes/DesktopFunctions.h"

#include <strings.h>

#include <string>

namespace Korva::AppEngine {
namespace {
System::COpenReport OpenWithDefaultApplication(const char* url) { return System::OpenInTheDesktop(url, nullptr); }

COpenUrlFunctionWrapperCommand::Opener g_processOpener = &OpenWithDefaultApplication;

void Report(Core::IMessageLog* log, const std::string& text)
{
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}
} // namespace

COpenUrlFunctionWrapperCommand::COpenUrlFunctionWrapperCommand(Core::IMessageLog* log, Opener opener)
    : m_log(log), m_opener(opener != nullptr ? opener : g_processOpener)
{}

void COpenUrlFunctionWrapperCommand::SetProcessOpener(Opener opener)
{
  // Commands already made keep the opener they copied.
  g_processOpener = opener != nullptr ? opener : &OpenWithDefaultApplication;
}

bool COpenUrlFunctionWrapperCommand::IsWebAddress(const char* url)
{
  if (url == nullptr)
    return false;
  for (const char* scheme : {"http://", "https://"})
  {
    const size_t length = std::char_traits<char>::length(scheme);
    // Letter case is ignored, but a scheme with nothing after it is refused, and so is a leading
    // space. Reading url[length] stays inside the text, as all characters before it have matched.
    if (::strncasecmp(url, scheme, length) == 0 && url[length] != '\0')
      return true;
  }
  return false;
}

void COpenUrlFunctionWrapperCommand::Execute()
{
  if (m_url == nullptr)
    return;
  const char* url = m_url->GetValue();
  // Also turns down a null text, so url can be used as a string below.
  if (!IsWebAddress(url))
  {
    Report(m_log, std::string("OpenUrl: '") + (url != nullptr ? url : "") +
                      "' is not an http or https address, not opened.");
    return;
  }
  const System::COpenReport report = m_opener(url);
  if (!report.opened)
    Report(m_log, std::string("OpenUrl: '") + url +
                      (report.failure.empty() ? std::string("' could not be opened.")
                                              : "' was not opened: " + report.failure));
}
} // namespace Korva::AppEngine
