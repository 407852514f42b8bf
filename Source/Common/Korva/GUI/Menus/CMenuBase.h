#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Platform/NativeGUI/INativeMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI {

// What the toolkit's menus share: one native menu, the data of each item
// (its action and sub-menu, with their ownership), items that follow their
// actions' enabled state, and the native choice of an item turned into
// OnItemSelected and the item-selected event. A sub-menu's choice fires its
// own event and then this menu's (not this menu's OnItemSelected).
//
// A menu that does not own an action or a sub-menu keeps a plain pointer to
// it: its owner must not destroy it while the menu may still hear from it,
// unless it calls RemoveAll or DisconnectAll first. GUI thread only;
// actions fire their enabled events on the GUI thread.
class CMenuBase : public virtual IMenu, public virtual Platform::NativeGUI::INativeMenuClient
{
public:
  CMenuBase(const CMenuBase&) = delete;
  CMenuBase& operator=(const CMenuBase&) = delete;
  // Removes every item (deleting what it owns, without emptying sub-menus
  // first) and releases the native menu.
  ~CMenuBase() override;

  const char* GetTitle() const override;
  int AddAction(DataModel::Objects::IConstAction* action, int ownership, const char* keyEquivalent) override;
  int AddItem(const char* title, const char* keyEquivalent) override;
  int AddSeparator() override;
  int AddSubMenu(IMenu* subMenu, int ownership) override;
  void RemoveAll(bool recursive) override;
  void DisconnectAll(bool recursive) override;
  int GetItemCount() const override;
  void SetItemChecked(int index, bool checked) override;
  void SetItemEnabled(int index, bool enabled) override;
  Core::IEventProvider& GetItemSelectedEvent() override { return m_itemSelected; }
  Platform::NativeGUI::INativeMenu* GetNativeMenu() const override { return m_nativeMenu; }

  // The user chose an item of this menu (not of a sub-menu).
  virtual void OnItemSelected(int index) = 0;

  // INativeMenuClient
  void OnNativeMenuItemChosen(Platform::NativeGUI::INativeMenu& menu, int index) override;

protected:
  explicit CMenuBase(const char* title);
  // The action of the item at index, null for other items and out of range.
  DataModel::Objects::IConstAction* GetItemAction(int index) const;

private:
  class CItemData
  {
  public:
    CItemData(CMenuBase& menu, int index, DataModel::Objects::IConstAction* action, IMenu* subMenu, int ownership);
    ~CItemData();
    CItemData(const CItemData&) = delete;
    CItemData& operator=(const CItemData&) = delete;

    DataModel::Objects::IConstAction* GetAction() const { return m_action.Get(); }
    IMenu* GetSubMenu() const { return m_subMenu.Get(); }
    void Subscribe();
    void Unsubscribe();

  private:
    void OnEnabledChanged();

    Core::TOwnership<DataModel::Objects::IConstAction> m_action;
    Core::TOwnership<IMenu> m_subMenu;
    Core::TCommand<CItemData> m_enableCommand{this, &CItemData::OnEnabledChanged};
    int m_index;
    CMenuBase& m_menu;
    bool m_subscribed = false;
  };
  int Append(std::unique_ptr<CItemData> data);
  void OnSubMenuItemSelected() { m_itemSelected.Notify(); }

  Core::CEventProvider m_itemSelected;
  Platform::NativeGUI::INativeMenu* m_nativeMenu;
  mutable std::string m_title;
  std::vector<std::unique_ptr<CItemData>> m_items;
  Core::TCommand<CMenuBase> m_subMenuCommand{this, &CMenuBase::OnSubMenuItemSelected};
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The titled menu of menu bars and sub-menus: choosing an item runs its action.
class CMenu : public CMenuBase
{
public:
  explicit CMenu(const char* title) : CMenuBase(title) {}
  ~CMenu() override = default;

  void OnItemSelected(int index) override;
};

} // namespace Korva::GUI
