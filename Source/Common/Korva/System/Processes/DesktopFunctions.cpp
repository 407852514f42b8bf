#include "Korva/System/Processes/DesktopFunctions.h"

#include "Korva/System/Processes/IProcessOwner.h"

namespace Korva::System {
// Each goes through the process's owner: a plug-in module has none, and
// links none of the calls that start programs.

bool OpenWithApplication(const char* path, const char* application)
{
  IProcessOwner* owner = GetProcessOwner();
  return owner != nullptr && owner->OpenWithApplication(path, application);
}

bool RevealInFinder(const char* path)
{
  return OpenWithApplication(path, "Finder");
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
