#include "Korva/System/Processes/DesktopFunctions.h"

#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Korva::System {
// Each goes through the process's owner: a plug-in module has none, and
// links none of the calls that start programs. There the desktop portal
// opens items, and shell commands are refused.

namespace {
constexpr char kFileBrowser[] = "Finder";

COpenReport OpenThroughThePortal(const char* path, const char* application)
{
  const bool hasItem = path != nullptr && *path != '\0';
  if (application != nullptr && std::strcmp(application, kFileBrowser) == 0)
  {
    if (hasItem)
      return CDesktopPortal::OpenDirectory(path);
    // No item: the file browser on the home folder, as the desktop's opener does.
    return CDesktopPortal::OpenFile(std::getenv("HOME"));
  }
  if (application != nullptr && *application != '\0')
    return {false, kNoProgramsInAHost};
  if (!hasItem)
    return {false, "there is nothing to open"};
  if (!HasURIScheme(path))
    return CDesktopPortal::OpenFile(path);
  // A file's address would reach the portal as an address, not as the one
  // file the callers checked; files are opened by their paths.
  if (strncasecmp(path, "file:", 5) == 0)
    return {false, "a file is opened by its path, not by a file: address"};
  return CDesktopPortal::OpenURI(path);
}
} // namespace

bool HasURIScheme(const char* text)
{
  if (text == nullptr || !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  size_t length = 1;
  while (std::isalnum(static_cast<unsigned char>(text[length])) || text[length] == '+' || text[length] == '-' ||
         text[length] == '.')
    ++length;
  return text[length] == ':' && length > 1;
}

COpenReport OpenInTheDesktop(const char* path, const char* application)
{
  if (IProcessOwner* owner = GetProcessOwner())
    return owner->OpenWithApplication(path, application);
  return OpenThroughThePortal(path, application);
}

COpenReport RevealInTheDesktop(const char* path)
{
  return OpenInTheDesktop(path, kFileBrowser);
}

bool OpenWithApplication(const char* path, const char* application)
{
  return OpenInTheDesktop(path, application).opened;
}

bool RevealInFinder(const char* path)
{
  return RevealInTheDesktop(path).opened;
}

int RunCommand(const char* commandLine)
{
  IProcessOwner* owner = GetProcessOwner();
  return owner != nullptr ? owner->RunCommand(commandLine) : -1;
}

int RunCommand(const char* commandLine, std::string& output)
{
  IProcessOwner* owner = GetProcessOwner();
  return owner != nullptr ? owner->RunCommand(commandLine, output) : -1;
}
} // namespace Korva::System
