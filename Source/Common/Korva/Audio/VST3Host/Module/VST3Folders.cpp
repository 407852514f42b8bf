/*
 * Keeps one process-wide record of VST3 locations: the program's own folders behind a mutex, and
 * the scanned bundle paths in an object with its own locking. GetVST3Folders returns a copy, so
 * callers iterate without holding the lock. Scanned paths never enter the folder list.
 */
#include "Korva/Audio/VST3Host/Module/VST3Folders.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/CScannedPluginPaths.h"

#include <cstdlib>
#include <mutex>

namespace Korva::Audio::VST3Host {
namespace {
struct SFolders
{
  std::mutex lock;
  std::vector<std::string> own; // under lock; empty: the standard folders
  PluginHost::CScannedPluginPaths scanned; // locks itself
};

// Built on first use, so it is ready even for calls made during static initialisation.
SFolders& Folders()
{
  static SFolders folders;
  return folders;
}
} // namespace

std::vector<std::string> GetVST3Folders()
{
  SFolders& folders = Folders();
  {
    const std::lock_guard<std::mutex> guard(folders.lock);
    if (!folders.own.empty())
      return folders.own;
  }
  std::vector<std::string> standard;
  // An unset or relative HOME adds no folder, so no search depends on the working directory.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    standard.push_back(std::string(home) + "/.vst3");
  standard.emplace_back("/usr/lib/vst3");
  standard.emplace_back("/usr/local/lib/vst3");
  return standard;
}

void SetVST3Folders(const std::vector<std::string>& folders)
{
  const std::lock_guard<std::mutex> guard(Folders().lock);
  Folders().own = folders;
}

void AddScannedVST3Path(const std::string& path)
{
  Folders().scanned.Add(path);
}

bool IsScannedVST3Path(const std::string& path)
{
  return Folders().scanned.Contains(path);
}

void ClearScannedVST3Paths()
{
  Folders().scanned.Clear();
}

bool AddScannedVST3Paths(const char* outputFolder)
{
  return Folders().scanned.TakeList(outputFolder, PluginHost::ScanCache::kVST3ListFile);
}
} // namespace Korva::Audio::VST3Host
