#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace Korva::Audio::PluginHost {

// Where a lost plug-in path was found last time: a least-recently-used map
// from the lost path (exactly as the document had it) to the found one, so
// reading the same document again, or a second cell naming the same lost
// bundle, needs no folder search (which may open many candidate bundles).
// A stale value is not removed here: the reader finds it unusable, searches
// again and inserts the new place over it.
//
// Threads: any; every operation holds the cache's mutex for its whole
// duration and calls nothing outside the cache, so the mutex need not be
// recursive. The search itself runs outside it.
class CPluginPathCache
{
public:
  static constexpr size_t kCapacity = 100;

  explicit CPluginPathCache(size_t capacity = kCapacity) : m_capacity(capacity) {}
  CPluginPathCache(const CPluginPathCache&) = delete;
  CPluginPathCache& operator=(const CPluginPathCache&) = delete;

  // Found: the entry becomes the most recent and value receives it; not
  // found: false, value untouched.
  bool TryGet(const std::string& key, std::string& value);
  // Adds or replaces the entry as the most recent; beyond the capacity the
  // least recently used entry goes.
  void Insert(const std::string& key, const std::string& value);
  size_t GetSize() const;

private:
  using CEntries = std::list<std::pair<std::string, std::string>>;

  // Removes entries from the least recent end while there are too many.
  void PruneLocked();

  mutable std::mutex m_lock;
  // Most recent first; m_index finds each key's entry. Both under m_lock.
  CEntries m_entries;
  std::unordered_map<std::string, CEntries::iterator> m_index;
  size_t m_capacity;
};

// One cache per plug-in format, created on first use and kept for the
// program's life.
CPluginPathCache& GetVSTPathCache();
CPluginPathCache& GetVST3PathCache();

} // namespace Korva::Audio::PluginHost
