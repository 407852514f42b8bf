#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Platform/NativeGUI/INativeView.h"

namespace Korva::GUI {
class IWidget;

// A context menu: the menu's items in a pop-up list at a point of the
// screen until the user chooses one or dismisses it. A chosen item goes
// through the menu's own handling (its action, the item-selected event)
// before TrackPopup returns its index. GUI thread only.
class CPopupMenu : public CMenuBase
{
public:
  CPopupMenu();

  void OnItemSelected(int index) override;
  // The position is in screen coordinates; the index chosen, -1 when the
  // menu was dismissed or the item chosen lies in a sub-menu (which
  // handles it, and whose event this menu's event follows).
  virtual int TrackPopup(IWidget& widget, const Core::C2DPoint& position);
  virtual int TrackPopupInView(Platform::NativeGUI::INativeView* view, const Core::C2DPoint& position);
  int GetChosenIndex() const { return m_chosen; }

private:
  int m_chosen = -1;
};

} // namespace Korva::GUI
