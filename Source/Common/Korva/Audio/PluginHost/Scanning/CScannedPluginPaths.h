#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Korva::Audio::PluginHost {

// The plug-in files of one format that scans listed, which a document may
// name outside the format's folders: a path a document names loads only from
// those folders or from these, so a document cannot make the host run code
// from anywhere on the disk. Each scan cache counts with what its list holds
// now (a file its last scan no longer found is dropped); single paths may be
// added besides. Thread-safe: every member takes m_lock.
class CScannedPluginPaths
{
public:
  void Add(const std::string& path);
  // Replaces what the scan cache in outputFolder gave with the files its list
  // listName holds, except those given up as failed; false (and the cache's
  // files dropped) when the list cannot be read.
  bool TakeList(const char* outputFolder, const char* listName);
  bool Contains(const std::string& path) const;
  void Clear();

private:
  mutable std::mutex m_lock;
  std::set<std::string> m_added;                            // under m_lock
  std::map<std::string, std::set<std::string>> m_byCache;   // under m_lock
};

} // namespace Korva::Audio::PluginHost
