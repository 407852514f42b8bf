/*
 * Keeps one process-wide record of scanned VST2 module paths, which all the functions here share
 * and which lasts until it is cleared.
 */
#include "Korva/Audio/VSTHost/Scanning/VSTScanRecords.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/CScannedPluginPaths.h"

namespace Korva::Audio::VSTHost {

namespace {

PluginHost::CScannedPluginPaths& Scanned()
{
  // Built on first use, so a call during another file's static initialisation still finds it
  // constructed.
  static PluginHost::CScannedPluginPaths paths;
  return paths;
}

} // namespace

void AddScannedVSTPath(const std::string& path)
{
  Scanned().Add(path);
}

bool IsScannedVSTPath(const std::string& path)
{
  return Scanned().Contains(path);
}

void ClearScannedVSTPaths()
{
  Scanned().Clear();
}

bool AddScannedVSTPaths(const char* outputFolder)
{
  return Scanned().TakeList(outputFolder, PluginHost::ScanCache::kVSTListFile);
}

} // namespace Korva::Audio::VSTHost
