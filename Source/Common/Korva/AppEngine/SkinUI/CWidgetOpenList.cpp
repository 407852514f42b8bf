/*
 * Runs the pending commands and nested lists that open a part of a skin, and marks the finished
 * ones so that they are not run again until a reset.
 */
#include "Korva/AppEngine/SkinUI/CWidgetOpenList.h"

#include <algorithm>

namespace Korva::AppEngine {

// Unlike a list, a command is not run on being added, even when this list is open; it waits for a
// run to reach it.
void CWidgetOpenList::AddCommand(Core::TIReturnCommand<bool>* command)
{
  if (command == nullptr)
    return;
  CEntry entry;
  entry.command.reset(command);
  m_entries.push_back(std::move(entry));
}

void CWidgetOpenList::AddList(ISkinWidgetOpenList* list)
{
  if (list == nullptr || list == this)
    return;
  CEntry entry;
  entry.list = list;
  m_entries.push_back(std::move(entry));
  if (m_open && !m_running)
    (void)RunEntry(m_entries.back());
}

void CWidgetOpenList::RemoveList(ISkinWidgetOpenList* list)
{
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [list](const CEntry& entry) { return entry.list == list; }),
                  m_entries.end());
}

bool CWidgetOpenList::RunEntry(CEntry& entry)
{
  if (entry.done)
    return true;
  if (entry.command != nullptr)
    entry.done = entry.command->Execute();
  else if (entry.list != nullptr)
  {
    entry.list->SetOpen(true);
    // A nested list is done only when all its entries are; until then each run goes into it again
    // and skips the done ones.
    entry.done = entry.list->Run();
  }
  return entry.done;
}

bool CWidgetOpenList::Run()
{
  if (!m_open)
    return false;
  m_running = true;
  // An empty list answers true. RunEntry stands left of &&, so a failed entry does not keep later
  // ones from running.
  bool all = true;
  // By index: an entry's run may append entries, which run in this pass.
  for (std::size_t index = 0; index < m_entries.size(); ++index)
    all = RunEntry(m_entries[index]) && all;
  m_running = false;
  return all;
}

bool CWidgetOpenList::RunFirst()
{
  for (std::size_t index = 0; index < m_entries.size(); ++index)
    if (!m_entries[index].done)
      return RunEntry(m_entries[index]);
  return true;
}

void CWidgetOpenList::Reset()
{
  for (CEntry& entry : m_entries)
  {
    // m_open is left alone, so a list that was open can run its entries again at once.
    entry.done = false;
    if (entry.list != nullptr)
      entry.list->Reset();
  }
}
} // namespace Korva::AppEngine
