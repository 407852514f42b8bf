#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A fresh folder under /tmp for one fuzz process, removed with its contents
// when the object goes. The path is empty when none could be made (then
// nothing is removed either).
struct CFuzzWorkFolder
{
  explicit CFuzzWorkFolder(const char* prefix)
  {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    path = made != nullptr ? made : "";
  }
  ~CFuzzWorkFolder()
  {
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove_all(path, ignored);
  }
  CFuzzWorkFolder(const CFuzzWorkFolder&) = delete;
  CFuzzWorkFolder& operator=(const CFuzzWorkFolder&) = delete;

  std::string path;
};

// A work folder that is the fuzz process's home from construction on: the
// plug-ins, effects and loaders under test make their preferences and
// documents folders in it, not in the user's. Any XDG folder variables
// are removed, so those folders follow the home. Made once, at the first
// input.
struct CFuzzHome
{
  explicit CFuzzHome(const char* prefix) : folder(prefix)
  {
    if (folder.path.empty() || ::setenv("HOME", folder.path.c_str(), 1) != 0)
      std::abort();
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
  }

  CFuzzWorkFolder folder;
};
