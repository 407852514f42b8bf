/*
 * Keeps one provider per filter and treats the entries alike in both walks: one with listeners is
 * asked or told, one without is deleted and erased on the spot.
 */
#include "Korva/GUI/CKeyEventsManager.h"

namespace Korva::GUI {

CKeyEventsManager::~CKeyEventsManager()
{
  for (auto& entry : m_entries)
    delete entry.second;
}

// The reference stays good only while the provider has a listener, because a later walk may delete
// it, so a caller adds its listener before the next key.
Core::TIArgEventProvider<const IKeyEvent&>& CKeyEventsManager::GetKeyEvent(IKeyEventFilter* filter)
{
  CKeyEventProvider*& provider = m_entries[filter];
  if (provider == nullptr)
    provider = new CKeyEventProvider();
  return *provider;
}

bool CKeyEventsManager::IsLive(const Entries::value_type& entry)
{
  return entry.second != nullptr && entry.second->GetListenersCount() > 0;
}

bool CKeyEventsManager::Wants(const Entries::value_type& entry, const IKeyEvent& event)
{
  return entry.first == nullptr || entry.first->Accepts(event);
}

bool CKeyEventsManager::Accepts(const IKeyEvent& event)
{
  for (auto entry = m_entries.begin(); entry != m_entries.end();)
  {
    if (IsLive(*entry))
    {
      // Ending here leaves entries without listeners further on for a later walk.
      if (Wants(*entry, event))
        return true;
      ++entry;
      continue;
    }
    delete entry->second;
    entry = m_entries.erase(entry);
  }
  return false;
}

void CKeyEventsManager::Notify(const IKeyEvent& event)
{
  for (auto entry = m_entries.begin(); entry != m_entries.end();)
  {
    if (IsLive(*entry))
    {
      if (Wants(*entry, event))
        entry->second->Notify(event);
      ++entry;
      continue;
    }
    delete entry->second;
    entry = m_entries.erase(entry);
  }
}

} // namespace Korva::GUI
