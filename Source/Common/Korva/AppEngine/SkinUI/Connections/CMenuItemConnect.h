#pragma once

#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/Core/Events/ICommand.h"

#include <memory>
#include <string>

namespace Korva::GUI {
class IMenu;
} // namespace Korva::GUI

namespace Korva::AppEngine {

// What one MENU_ITEM, MENU_SEPARATOR or nested FILE_SELECT_MENU puts into
// its menu, recorded while the skin is read and added once the whole model
// exists (a deferred link of the model factory, run in document order), so
// an item may name an action or a parameter declared further down.
//
// The item goes into its parent item's sub-menu, else into the pop-up
// menu. An item that has items inside it is a sub-menu (its action is not
// used); else an action item ("Action Not Found" when the action is not
// there, with a false result), a separator or a plain item. With a checked
// parameter the item's check mark follows it (not 0: checked).
//
// The sub-menu is made on demand and handed to the target menu, which owns
// it from then on; one given from outside (a file menu's extra items) is
// never owned. GUI thread only.
class CSkinUIElementsHandler::CMenuItemConnect : public Core::TIReturnCommand<bool>
{
public:
  CMenuItemConnect(CSkinModelFactory& factory, GUI::IMenu* popupMenu, CMenuItemConnect* parent, std::string name,
                   std::string actionId, std::string checkedParamId, bool separator);
  CMenuItemConnect(const CMenuItemConnect&) = delete;
  CMenuItemConnect& operator=(const CMenuItemConnect&) = delete;
  ~CMenuItemConnect() override;

  // An item element was read inside this one.
  void SetHasSubItems() { m_hasSubItems = true; }
  // Made now (titled with the name) unless it exists.
  GUI::IMenu& GetSubMenu();
  // A sub-menu of someone else's (not owned).
  void SetSubMenu(GUI::IMenu* menu);

  bool Execute() override;

private:
  GUI::IMenu* TargetMenu();

  CSkinModelFactory& m_factory;
  GUI::IMenu* m_popupMenu; // not owned; null with a parent
  CMenuItemConnect* m_parent; // not owned; runs before this one
  std::string m_name;
  std::string m_actionId;
  std::string m_checkedParamId;
  bool m_separator;
  bool m_hasSubItems = false;
  GUI::IMenu* m_subMenu = nullptr;
  std::unique_ptr<GUI::IMenu> m_ownedSubMenu; // until a menu takes it
};
} // namespace Korva::AppEngine
