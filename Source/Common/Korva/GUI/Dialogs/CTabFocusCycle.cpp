#include "Korva/GUI/Dialogs/CTabFocusCycle.h"

#include "Korva/GUI/Native/CWidget.h"

namespace Korva::GUI::Dialogs {

bool CTabFocusCycle::HandlesKey(const IKeyEvent& event)
{
  return event.GetKeyCode() == Keys::kKeyTab && !m_fields.empty();
}

void CTabFocusCycle::OnKeyDown(const IKeyEvent& event)
{
  const int count = static_cast<int>(m_fields.size());
  const int step = event.IsModifierDown(Keys::kModifierShift) ? count - 1 : 1;
  const int focused = GetFocusedIndex();
  const int next = focused < 0 ? 0 : (focused + step) % count;
  m_fields[static_cast<size_t>(next)]->SetFocus(true);
}

int CTabFocusCycle::GetFocusedIndex() const
{
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]->HasFocus())
      return static_cast<int>(i);
  return -1;
}

} // namespace Korva::GUI::Dialogs
