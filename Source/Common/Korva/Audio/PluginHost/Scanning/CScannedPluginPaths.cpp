/*
 * Answers whether a path was added singly or stands in a scan cache's list, comparing the strings
 * exactly as given.
 */
#include "Korva/Audio/PluginHost/Scanning/CScannedPluginPaths.h"

#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"

namespace Korva::Audio::PluginHost {

void CScannedPluginPaths::Add(const std::string& path)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  m_added.insert(path);
}

bool CScannedPluginPaths::TakeList(const char* outputFolder, const char* listName)
{
  // Rejected arguments leave the files taken earlier as they were.
  if (outputFolder == nullptr || outputFolder[0] == '\0' || listName == nullptr)
    return false;
  // Read before m_lock is taken, so lookups do not wait for the disk.
  CScannedList list;
  const bool read = ReadScannedList((std::string(outputFolder) + "/" + listName).c_str(), list);
  std::set<std::string> files;
  for (const auto& [path, entry] : list.GetEntries())
    if (read && !entry.failed)
      files.insert(path);
  const std::lock_guard<std::mutex> guard(m_lock);
  // Keyed by the folder alone, as spelled: another list from the same folder replaces the first.
  m_byCache[outputFolder] = std::move(files);
  return read;
}

bool CScannedPluginPaths::Contains(const std::string& path) const
{
  const std::lock_guard<std::mutex> guard(m_lock);
  if (m_added.count(path) != 0)
    return true;
  for (const auto& [cache, files] : m_byCache)
    if (files.count(path) != 0)
      return true;
  return false;
}

void CScannedPluginPaths::Clear()
{
  const std::lock_guard<std::mutex> guard(m_lock);
  m_added.clear();
  m_byCache.clear();
}

} // namespace Korva::Audio::PluginHost
