/*
 * Moves the focus through a list of fields by index arithmetic modulo their count.
 */
#include "Korva/GUI/Dialogs/CTabFocusCycle.h"

#include "Korva/GUI/Native/CWidget.h"

#include <algorithm>

namespace Korva::GUI::Dialogs {

namespace {
// A field hidden (a folder dialog's name) or disabled takes no focus.
bool TakesFocus(const CWidget& field)
{
  return field.IsVisibleOnScreen() && field.IsEnabled();
}
} // namespace

bool CTabFocusCycle::HandlesKey(const IKeyEvent& event)
{
  // False when no field can take the focus, which also keeps OnKeyDown from running on an empty
  // list, where it would divide by zero.
  return event.GetKeyCode() == Keys::kKeyTab &&
         std::any_of(m_fields.begin(), m_fields.end(), [](const CWidget* field) { return TakesFocus(*field); });
}

void CTabFocusCycle::OnKeyDown(const IKeyEvent& event)
{
  const int count = static_cast<int>(m_fields.size());
  // Going back is count - 1 steps forward, so the index never turns negative: with 3 fields, from
  // 0 to (0 + 2) % 3 = 2.
  const int step = event.IsModifierDown(Keys::kModifierShift) ? count - 1 : 1;
  const int focused = GetFocusedIndex();
  int next = focused < 0 ? (step == 1 ? 0 : count - 1) : (focused + step) % count;
  for (int tried = 0; tried < count && !TakesFocus(*m_fields[static_cast<size_t>(next)]); ++tried)
    next = (next + step) % count;
  if (TakesFocus(*m_fields[static_cast<size_t>(next)]))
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
