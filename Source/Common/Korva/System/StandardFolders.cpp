/*
 * Finds the per-user and program folders and returns each through a char*& parameter. The public
 * functions build a path from an environment variable, the xdg-user-dir tool, the home folder or a
 * constant, then pass it to Hand. Null in path means that no folder could be determined.
 */
#include "Korva/System/StandardFolders.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Korva::System {
namespace {
void Hand(const std::string& folder, char*& path)
{
  // The previous value of path is overwritten without being read or freed, so the caller must not
  // pass its only pointer to a live string.
  path = folder.empty() ? nullptr : CoreUtilities::DuplicateString(folder.c_str());
}

std::string HomeFolder()
{
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return home;
  const passwd* user = ::getpwuid(::getuid());
  return user && user->pw_dir && *user->pw_dir == '/' ? user->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else the default under the home folder.
std::string BaseFolder(const char* variable, const char* defaultUnderHome)
{
  // With XDG_CONFIG_HOME unset or relative and HOME=/home/u, the result is /home/u/.config.
  if (const char* value = std::getenv(variable); value && *value == '/')
    return value;
  const std::string home = HomeFolder();
  return home.empty() ? "" : home + "/" + defaultUnderHome;
}

// The first line that xdg-user-dir prints for a kind of folder; empty when
// the tool is missing or fails.
std::string AskUserDirTool(const char* kind)
{
  int pipeEnds[2];
  // O_CLOEXEC keeps both pipe ends out of the tool; the adddup2 copy on its standard output lacks
  // the flag and survives.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  char tool[] = "xdg-user-dir";
  char* argv[] = {tool, const_cast<char*>(kind), nullptr};
  pid_t pid = 0;
  const bool started = ::posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0;
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);

  std::string output;
  char buffer[256];
  ssize_t count = 0;
  // Reading ends at end of file, which comes only because the parent closed its own write end
  // first; an interrupted read is retried.
  while (started && ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)))
    if (count > 0)
      output.append(buffer, static_cast<size_t>(count));
  ::close(pipeEnds[0]);
  if (!started)
    return {};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {}
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  // Without a newline, find gives npos and substr keeps the whole output.
  return output.substr(0, output.find('\n'));
}
} // namespace

void GetUserPreferencesFolder(char*& path)
{
  Hand(BaseFolder("XDG_CONFIG_HOME", ".config"), path);
}

void GetUserDocumentsFolder(char*& path)
{
  const std::string named = AskUserDirTool("DOCUMENTS");
  // An empty or relative answer falls through to Documents under the home folder.
  if (named.starts_with('/'))
  {
    Hand(named, path);
    return;
  }
  const std::string home = HomeFolder();
  Hand(home.empty() ? "" : home + "/Documents", path);
}

void GetUserLibraryFolder(char*& path)
{
  Hand(BaseFolder("XDG_DATA_HOME", ".local/share"), path);
}

void GetProgramFilesFolder(char*& path)
{
  Hand("/opt", path);
}

void GetProgramFilesX86Folder(char*& path)
{
  GetProgramFilesFolder(path);
}

void GetProgramFilesX64Folder(char*& path)
{
  GetProgramFilesFolder(path);
}
} // namespace Korva::System
