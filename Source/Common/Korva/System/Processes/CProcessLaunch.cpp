#include "Korva/System/Processes/CProcess.h"

#include <spawn.h>
#include <vector>

extern char** environ;

// Apart from the rest of CProcess: a module that only waits for or stops
// children (a plug-in, which starts none) links no call that starts one.
namespace Korva::System {
CProcess* CProcess::Launch(const char* launchPath, int argc, char** argv)
{
  if (!launchPath || !*launchPath)
    return nullptr;
  std::vector<char*> arguments;
  arguments.push_back(const_cast<char*>(launchPath));
  static char empty[] = "";
  for (int i = 0; argv && i < argc; ++i)
    arguments.push_back(argv[i] ? argv[i] : empty);
  arguments.push_back(nullptr);

  pid_t pid = 0;
  if (::posix_spawn(&pid, launchPath, nullptr, nullptr, arguments.data(), environ) != 0)
    return nullptr;
  return new CProcess(pid);
}
} // namespace Korva::System
