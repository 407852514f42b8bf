/*
 * Turns a path and an application name into a program with at most one argument, starts it without
 * a shell and reports how it ended. The constructor makes the choice of program. Run then spawns
 * it, polls through WaitAtMost and passes the wait status to ReportOfStatus, or leaves a child
 * that is still running to ReapChild.
 */
#include "Korva/System/Processes/COpenCommand.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Korva::System {
namespace {
const char kOpener[] = "xdg-open";
const char kFileBrowser[] = "Finder";

std::string AsArgument(const std::string& path)
{
  // "-notes.txt" becomes "./-notes.txt", the same file seen from the current folder; an absolute
  // path or a URL passes unchanged.
  return path.starts_with('-') ? "./" + path : path;
}

std::string HomeFolder()
{
  // An empty HOME counts as unset; the user database comes next, then "/".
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
    // With neither item nor application m_program stays empty, which Run reports as a failure
    // before it spawns anything.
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

COpenReport COpenCommand::Run(std::chrono::milliseconds patience) const
{
  if (m_program.empty())
    return {false, "there is nothing to open"};
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(m_program.c_str()));
  for (const std::string& argument : m_arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  // The spawn call finds the end of the arguments by this null. The other pointers borrow from
  // m_program and m_arguments, which must stay unchanged until the call returns.
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (const int error = ::posix_spawnp(&pid, m_program.c_str(), nullptr, nullptr, argv.data(), environ); error != 0)
    return {false, error == ENOENT ? m_program + " is not installed" : m_program + " did not start: " + std::strerror(error)};
  int status = 0;
  if (!WaitAtMost(pid, patience, status))
  {
    // The pid is captured by value because the thread may outlive this object. Without the wait
    // the ended child would stay a zombie.
    std::thread([pid] { ReapChild(pid); }).detach();
    return {true, {}};
  }
  return ReportOfStatus(status);
}

bool COpenCommand::WaitAtMost(pid_t pid, std::chrono::milliseconds patience, int& status)
{
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;)
  {
    // WNOHANG answers 0 while the child runs. Looking before the deadline test means that even a
    // patience of 0 looks once.
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid)
      return true;
    if (ended < 0 && errno != EINTR)
    {
      // Reaped elsewhere: nothing tells how it ended, so it is not reported.
      status = 0;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void COpenCommand::ReapChild(pid_t pid)
{
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
}

// xdg-open's exit statuses are documented (xdg-open(1)); another program's
// only by their number.
COpenReport COpenCommand::ReportOfStatus(int status) const
{
  if (WIFSIGNALED(status))
    return {false, m_program + " was ended by signal " + std::to_string(WTERMSIG(status))};
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0)
    return {true, {}};
  // Only the opener's statuses have known meanings: 3 from another program gives the general
  // message with its number.
  if (m_program == kOpener)
  {
    switch (code)
    {
    case 2: return {false, "it does not exist"};
    case 3: return {false, "the desktop has no application for it"};
    case 4: return {false, "its application did not open it"};
    default: break;
    }
  }
  return {false, m_program + " ended with status " + std::to_string(code)};
}
} // namespace Korva::System
