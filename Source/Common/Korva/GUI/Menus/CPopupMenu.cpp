#include "Korva/GUI/Menus/CPopupMenu.h"

#include "Korva/DataModel/Objects/IConstAction.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Widgets/CPopupList.h"

namespace Korva::GUI {

CPopupMenu::CPopupMenu() : CMenuBase("") {}

void CPopupMenu::OnItemSelected(int index)
{
  if (DataModel::Objects::IConstAction* action = GetItemAction(index); action != nullptr)
    action->Execute();
  m_chosen = index;
}

int CPopupMenu::TrackPopup(IWidget& widget, const Core::C2DPoint& position)
{
  return TrackPopupInView(widget.GetNativeView(), position);
}

// The list belongs to no view on this platform: the view only tells that
// the menu has somewhere to open.
int CPopupMenu::TrackPopupInView(Platform::NativeGUI::INativeView* view, const Core::C2DPoint& position)
{
  m_chosen = -1;
  Platform::NativeGUI::INativeMenu* menu = GetNativeMenu();
  if (view == nullptr || menu == nullptr)
    return -1;
  const int index = Widgets::CPopupList::Track(*menu, position, 0, 0, nullptr);
  if (index >= 0)
    OnNativeMenuItemChosen(*menu, index);
  return m_chosen;
}

} // namespace Korva::GUI
