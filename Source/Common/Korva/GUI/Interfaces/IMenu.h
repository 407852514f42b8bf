#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::DataModel::Objects {
class IConstAction;
}
namespace Korva::Platform::NativeGUI {
class INativeMenu;
}

namespace Korva::GUI {

// A native menu whose items are model actions, plain titled entries,
// separators and sub-menus. Indices count every item, separators included,
// from 0 in the order of addition. An ownership of 1 makes the menu delete
// the action or sub-menu with its item. GUI thread only.
class IMenu
{
public:
  virtual const char* GetTitle() const = 0;
  // The item is titled with the action's name and follows its enabled state.
  virtual int AddAction(DataModel::Objects::IConstAction* action, int ownership, const char* keyEquivalent) = 0;
  virtual int AddItem(const char* title, const char* keyEquivalent) = 0;
  virtual int AddSeparator() = 0;
  virtual int AddSubMenu(IMenu* subMenu, int ownership) = 0;
  // With recursive, sub-menus are emptied first.
  virtual void RemoveAll(bool recursive) = 0;
  // The items stay but stop following their actions and sub-menus.
  virtual void DisconnectAll(bool recursive) = 0;
  virtual int GetItemCount() const = 0;
  virtual void SetItemChecked(int index, bool checked) = 0;
  virtual void SetItemEnabled(int index, bool enabled) = 0;
  // Fired after an item of this menu or of a sub-menu was chosen.
  virtual Core::IEventProvider& GetItemSelectedEvent() = 0;
  virtual Platform::NativeGUI::INativeMenu* GetNativeMenu() const = 0;
  virtual ~IMenu() = default;
};

} // namespace Korva::GUI
