/*
 * Works through a list of readiness checks until each has answered true. Execute asks every
 * pending entry in one pass, ExecuteNext only the first, and both record the answer in the entry's
 * done flag, which Reset clears. A nested list is asked through its own Execute, so it tracks its
 * entries itself and the parent remembers just its overall answer.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CWidgetOpenList.h"

#include <algorithm>

namespace Korva::AppEngine {

bool CWidgetOpenList::Evaluate(CEntry& entry)
{
  if (entry.check != nullptr)
    return entry.check->Execute();
  if (entry.child != nullptr)
    return entry.child->Execute();
  return false;
}

bool CWidgetOpenList::Execute()
{
  if (!m_enabled)
    return false;
  bool ready = true;
  // By index: a check may add entries (a sub-skin loading nests its list).
  for (std::size_t index = 0; index < m_entries.size(); ++index)
  {
    if (m_entries[index].done)
      continue;
    const bool answer = Evaluate(m_entries[index]);
    // Indexed again rather than through a kept reference, since the check may have grown the
    // vector and moved its entries.
    m_entries[index].done = answer;
    // The answer is taken before this line, so one false entry does not keep the later ones from
    // being asked.
    ready = ready && answer;
  }
  return ready;
}

bool CWidgetOpenList::ExecuteNext()
{
  if (!m_enabled)
    return false;
  const auto pending = std::find_if(m_entries.begin(), m_entries.end(), [](const CEntry& entry) { return !entry.done; });
  if (pending == m_entries.end())
    return true;
  const std::size_t index = static_cast<std::size_t>(pending - m_entries.begin());
  const bool answer = Evaluate(m_entries[index]);
  m_entries[index].done = answer;
  return answer;
}

void CWidgetOpenList::AddCheck(Core::TIReturnCommand<bool>* check)
{
  CEntry entry;
  entry.check.reset(check);
  m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::AddChild(ISkinWidgetOpenList* child)
{
  CEntry entry;
  entry.child = child;
  // A child added while the list is disabled stays pending, to be asked once the list is enabled.
  entry.done = m_enabled && child != nullptr && child->Execute();
  m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::RemoveChild(ISkinWidgetOpenList* child)
{
  const auto found =
      std::find_if(m_entries.begin(), m_entries.end(), [child](const CEntry& entry) { return entry.child == child; });
  if (found != m_entries.end())
    m_entries.erase(found);
}

void CWidgetOpenList::Reset()
{
  for (CEntry& entry : m_entries)
  {
    entry.done = false;
    if (entry.child != nullptr)
      entry.child->Reset();
  }
}

void CWidgetOpenList::SetEnabled(bool enabled)
{
  m_enabled = enabled;
  for (CEntry& entry : m_entries)
    if (entry.child != nullptr)
      entry.child->SetEnabled(enabled);
}
} // namespace Korva::AppEngine
