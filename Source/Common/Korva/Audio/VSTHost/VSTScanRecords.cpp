#include "Korva/Audio/VSTHost/VSTScanRecords.h"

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

} // namespace Korva::Audio::VSTHost
