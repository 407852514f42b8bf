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
