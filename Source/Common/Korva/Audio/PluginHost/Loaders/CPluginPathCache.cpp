/*
 * Keeps a recency-ordered list of paths and an index of iterators into it, which must change
 * together under the lock. Lookups and inserts both move their entry to the front, so pruning
 * takes from the back.
 */
#include "Korva/Audio/PluginHost/Loaders/CPluginPathCache.h"

namespace Korva::Audio::PluginHost {

bool CPluginPathCache::TryGet(const std::string& key, std::string& value)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_index.find(key);
  if (found == m_index.end())
    return false;
  // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
  m_entries.splice(m_entries.begin(), m_entries, found->second);
  value = found->second->second;
  return true;
}

void CPluginPathCache::Insert(const std::string& key, const std::string& value)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_index.find(key);
  if (found != m_index.end())
  {
    found->second->second = value;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return;
  }
  m_entries.emplace_front(key, value);
  m_index.emplace(key, m_entries.begin());
  PruneLocked();
}

size_t CPluginPathCache::GetSize() const
{
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.size();
}

void CPluginPathCache::PruneLocked()
{
  // A capacity of zero means no limit.
  if (m_capacity == 0)
    return;
  while (m_entries.size() > m_capacity)
  {
    // The index goes first, because its key is read from the entry about to be destroyed.
    m_index.erase(m_entries.back().first);
    m_entries.pop_back();
  }
}

CPluginPathCache& GetVSTPathCache()
{
  static CPluginPathCache cache;
  return cache;
}

CPluginPathCache& GetVST3PathCache()
{
  static CPluginPathCache cache;
  return cache;
}

} // namespace Korva::Audio::PluginHost
