#pragma once

#include "Korva/GUI/CMouseTarget.h"

#include <vector>

namespace Korva::GUI {
class CWidget;
}

namespace Korva::GUI::Dialogs {

// A dialog window's keyboard target for Tab: the focus goes to the next of
// the dialog's fields that is shown and enabled (Shift+Tab the one before),
// round the end. Any other key is not taken. The fields belong to the dialog. GUI thread only.
class CTabFocusCycle : public CKeyboardTarget
{
public:
  explicit CTabFocusCycle(std::vector<CWidget*> fields) : m_fields(std::move(fields)) {}

  bool HandlesKey(const IKeyEvent& event) override;
  void OnKeyDown(const IKeyEvent& event) override;
  // The field that has the focus; -1 for none.
  int GetFocusedIndex() const;

private:
  std::vector<CWidget*> m_fields;
};

} // namespace Korva::GUI::Dialogs
