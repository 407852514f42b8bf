#include "Korva/System/Files/StandardFolders.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Korva::System {
namespace {
void Hand(const std::string& folder, char*& path)
{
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
  if (const char* value = std::getenv(variable); value && *value == '/')
    return value;
  const std::string home = HomeFolder();
  return home.empty() ? "" : home + "/" + defaultUnderHome;
}

// The value of one "XDG_<KIND>_DIR=..." line of the user-dirs file:
// a double-quoted path that is either absolute or "$HOME" followed by the
// rest, with backslashes escaping the next character. False for any other
// line (comments, other kinds, values the format does not allow).
bool ReadUserDirLine(std::string_view line, std::string_view key, const std::string& home, std::string& value)
{
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  if (!line.starts_with(key))
    return false;
  line.remove_prefix(key.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  if (!line.starts_with('='))
    return false;
  line.remove_prefix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  if (!line.starts_with('"'))
    return false;
  line.remove_prefix(1);
  std::string path;
  if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"'))
  {
    if (home.empty())
      return false;
    path = home;
    line.remove_prefix(5);
  }
  else if (!line.starts_with('/'))
    return false;
  for (size_t i = 0; i < line.size(); ++i)
  {
    if (line[i] == '"')
    {
      value = path;
      return true;
    }
    if (line[i] == '\\' && i + 1 < line.size())
      ++i;
    path += line[i];
  }
  return false; // no closing quote
}

// The folder the user-dirs file ("$XDG_CONFIG_HOME/user-dirs.dirs") names
// for a kind ("DOCUMENTS"); the last line for it counts, as when the file
// is read as shell assignments. Empty when the file or the line is missing.
std::string ReadUserDir(const std::string& file, const char* kind, const std::string& home)
{
  std::ifstream stream(file);
  if (!stream)
    return {};
  const std::string key = std::string("XDG_") + kind + "_DIR";
  std::string named;
  std::string line;
  while (std::getline(stream, line))
  {
    std::string value;
    if (ReadUserDirLine(line, key, home, value))
      named = value;
  }
  return named;
}

// The documents folder as last read, and what it was read for (the home
// and the file): the file is read again only when they change.
struct SDocumentsFolder
{
  std::string readFor;
  std::string folder;
};

// Freed when the module unloads or the program ends.
CCriticalSection& DocumentsLock()
{
  static CCriticalSection lock;
  return lock;
}

SDocumentsFolder& Documents() KORVA_REQUIRES(DocumentsLock())
{
  static SDocumentsFolder documents;
  return documents;
}

// The user's documents folder, read from the user-dirs file once for the
// process (again only if the home or configuration folder changes).
std::string DocumentsFolder()
{
  const std::string home = HomeFolder();
  const std::string file = BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
  const std::string key = home + '\n' + file;
  const Core::CScopedLock guard(DocumentsLock());
  SDocumentsFolder& documents = Documents();
  if (documents.readFor != key)
  {
    // Without a line for it the home folder is the documents folder, as
    // xdg-user-dir answers.
    documents.folder = ReadUserDir(file, "DOCUMENTS", home);
    if (documents.folder.empty())
      documents.folder = home;
    documents.readFor = key;
  }
  return documents.folder;
}
} // namespace

void GetUserPreferencesFolder(char*& path)
{
  Hand(BaseFolder("XDG_CONFIG_HOME", ".config"), path);
}

void GetUserDocumentsFolder(char*& path)
{
  Hand(DocumentsFolder(), path);
}

void GetUserLibraryFolder(char*& path)
{
  Hand(BaseFolder("XDG_DATA_HOME", ".local/share"), path);
}

void GetUserCacheFolder(char*& path)
{
  Hand(BaseFolder("XDG_CACHE_HOME", ".cache"), path);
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
