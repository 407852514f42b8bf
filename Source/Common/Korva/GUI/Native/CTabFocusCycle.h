#pragma once

#include "Korva/GUI/CMouseTarget.h"

#include <vector>

namespace Korva::Platform::NativeGUI {
class INativeView;
}

namespace Korva::GUI {
class CWidget;

// A window's keyboard target for Tab: the focus goes to the next of the
// given fields that is shown and enabled (Shift+Tab the one before), round
// the end. Any other key is not taken. The fields belong to the window.
// GUI thread only.
class CTabFocusCycle : public CKeyboardTarget
{
public:
  explicit CTabFocusCycle(std::vector<CWidget*> fields) : m_fields(std::move(fields)) {}

  // The enabled tab stops (SetTabStop) among the shown views under view, in
  // reading order (rows top to bottom, each left to right), as a desktop
  // orders a window's fields when it was given no order.
  static std::vector<CWidget*> FindTabStops(const Platform::NativeGUI::INativeView* view);

  bool HandlesKey(const IKeyEvent& event) override;
  void OnKeyDown(const IKeyEvent& event) override;
  // The field that has the focus; -1 for none.
  int GetFocusedIndex() const;

private:
  std::vector<CWidget*> m_fields;
};

} // namespace Korva::GUI
