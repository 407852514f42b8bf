#include "Korva/System/Processes/DesktopFunctions.h"

#include "Korva/System/Processes/COpenCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Korva::System {
bool OpenWithApplication(const char* path, const char* application)
{
  return COpenCommand(path, application).Run();
}

bool RevealInFinder(const char* path)
{
  return OpenWithApplication(path, "Finder");
}

int RunCommand(const char* commandLine)
{
  if (!commandLine)
    return -1;
  return std::system(commandLine);
}

int RunCommand(const char* commandLine, std::string& output)
{
  if (!commandLine)
    return -1;
  FILE* pipe = ::popen(commandLine, "r");
  if (!pipe)
    return errno;
  char piece[128];
  size_t count = 0;
  while ((count = std::fread(piece, 1, sizeof piece - 1, pipe)) > 0)
    output.append(piece, count);
  return ::pclose(pipe);
}
} // namespace Korva::System
