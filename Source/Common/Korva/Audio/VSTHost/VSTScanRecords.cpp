/*
 * Holds a process-wide set of module paths behind one mutex. Paths enter singly or from the
 * scanner's list file, and lookups match the exact string, so two spellings of one path are
 * different entries.
 */
#include "Korva/Audio/VSTHost/VSTScanRecords.h"

#include "Korva/Audio/PluginHost/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/ScanLists.h"

#include <mutex>
#include <set>

namespace Korva::Audio::VSTHost {

namespace {

struct SRecords
{
  std::mutex lock;
  std::set<std::string> paths; // under lock
};

SRecords& Records()
{
  static SRecords records;
  return records;
}

} // namespace

void AddScannedVSTPath(const std::string& path)
{
  SRecords& records = Records();
  const std::lock_guard<std::mutex> guard(records.lock);
  records.paths.insert(path);
}

bool IsScannedVSTPath(const std::string& path)
{
  SRecords& records = Records();
  const std::lock_guard<std::mutex> guard(records.lock);
  return records.paths.count(path) != 0;
}

void ClearScannedVSTPaths()
{
  SRecords& records = Records();
  const std::lock_guard<std::mutex> guard(records.lock);
  records.paths.clear();
}

bool AddScannedVSTPaths(const char* outputFolder)
{
  if (outputFolder == nullptr || outputFolder[0] == '\0')
    return false;
  // The file is read before the lock is taken, so lookups do not wait for the disk, and a failed
  // read leaves the set unchanged.
  PluginHost::CScannedList list;
  if (!PluginHost::ReadScannedList((std::string(outputFolder) + "/" + PluginHost::ScanCache::kVSTListFile).c_str(), list))
    return false;
  SRecords& records = Records();
  const std::lock_guard<std::mutex> guard(records.lock);
  // Entries marked failed are left out; paths already in the set stay.
  for (const auto& [path, entry] : list.GetEntries())
    if (!entry.failed)
      records.paths.insert(path);
  return true;
}

} // namespace Korva::Audio::VSTHost
