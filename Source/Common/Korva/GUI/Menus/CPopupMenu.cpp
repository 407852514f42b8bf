#include "Korva/GUI/Menus/CPopupMenu.h"

#include "Korva/DataModel/Objects/Actions/IConstAction.h"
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
  Platform::NativeGUI::INativeMenu* chosenMenu = nullptr;
  const int index = Widgets::CPopupList::Track(*menu, position, 0, 0, nullptr, &chosenMenu);
  if (index < 0 || chosenMenu == nullptr)
    return m_chosen;
  // A choice in a sub-menu is the sub-menu's to handle; its event reaches
  // this menu's through the sub-menu command.
  if (chosenMenu == menu)
    OnNativeMenuItemChosen(*menu, index);
  else if (Platform::NativeGUI::INativeMenuClient* client = chosenMenu->GetClient(); client != nullptr)
    client->OnNativeMenuItemChosen(*chosenMenu, index);
  return m_chosen;
}

} // namespace Korva::GUI
