#include "Korva/System/Processes/COpenCommand.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Korva::System {
namespace {
const char kOpener[] = "xdg-open";
const char kFileBrowser[] = "Finder";

std::string AsArgument(const std::string& path)
{
  return path.starts_with('-') ? "./" + path : path;
}

std::string HomeFolder()
{
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  const passwd* user = ::getpwuid(::getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

std::string ContainingFolder(const std::string& path)
{
  Core::CCharString folder(path.c_str());
  NormalizePath(folder);
  if (folder.Find('/') < 0)
    return ".";
  GoToParentFolder(folder);
  return folder.GetString();
}
} // namespace

COpenCommand::COpenCommand(const char* path, const char* application)
{
  const std::string item = path ? path : "";
  const std::string program = application ? application : "";
  if (program.empty())
  {
    if (item.empty())
      return;
    m_program = kOpener;
    m_arguments.push_back(AsArgument(item));
  }
  else if (program == kFileBrowser)
  {
    m_program = kOpener;
    m_arguments.push_back(AsArgument(item.empty() ? HomeFolder() : ContainingFolder(item)));
  }
  else
  {
    m_program = program;
    if (!item.empty())
      m_arguments.push_back(AsArgument(item));
  }
}

const char* COpenCommand::GetArgument(int index) const
{
  return index >= 0 && index < GetArgumentCount() ? m_arguments[static_cast<size_t>(index)].c_str() : nullptr;
}

bool COpenCommand::Run() const
{
  if (m_program.empty())
    return false;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(m_program.c_str()));
  for (const std::string& argument : m_arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (::posix_spawnp(&pid, m_program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace Korva::System
