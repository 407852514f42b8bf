/*
 * Keeps one entry in m_items for each native item, in the same order, so that one index serves
 * both lists. Adding an item extends both, and RemoveAll is the only way items leave, which keeps
 * the index stored in an entry valid for its whole life. Entries listen to their action or
 * sub-menu; enabled changes flow to the native item, and native choices flow back through
 * OnItemSelected to the item-selected event.
 */
#include "Korva/GUI/Menus/CMenuBase.h"

#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::GUI {
namespace {
using CActionOwnership = Core::TOwnership<DataModel::Objects::IConstAction>;
using CMenuOwnership = Core::TOwnership<IMenu>;

// Only 1 means owned; any other number borrows.
int32_t ModeOf(int ownership)
{
  return ownership == 1 ? CActionOwnership::Owned : CActionOwnership::Borrowed;
}

std::string TextOrEmpty(const char* text)
{
  return text != nullptr ? text : "";
}
} // namespace

// A null action or sub-menu is held as borrowed whatever the caller asked. The entry hears nothing
// until Subscribe is called.
CMenuBase::CItemData::CItemData(CMenuBase& menu, int index, DataModel::Objects::IConstAction* action,
                                IMenu* subMenu, int ownership)
    : m_action(action, action != nullptr ? ModeOf(ownership) : CActionOwnership::Borrowed),
      m_subMenu(subMenu, subMenu != nullptr ? ModeOf(ownership) : CMenuOwnership::Borrowed), m_index(index),
      m_menu(menu)
{
}

CMenuBase::CItemData::~CItemData()
{
  // This runs before the members are destroyed, so an owned action or sub-menu still exists when
  // its listener is removed.
  Unsubscribe();
}

void CMenuBase::CItemData::Subscribe()
{
  // The flag keeps a second call from adding the listeners twice.
  if (m_subscribed)
    return;
  if (m_action.Get() != nullptr)
    m_action->GetEnabledChangedEvent().AddListener(m_enableCommand);
  if (m_subMenu.Get() != nullptr)
    m_subMenu->GetItemSelectedEvent().AddListener(m_menu.m_subMenuCommand);
  m_subscribed = true;
}

void CMenuBase::CItemData::Unsubscribe()
{
  // After DisconnectAll the later destructor stops here, so a borrowed action that has since been
  // destroyed is not touched.
  if (!m_subscribed)
    return;
  if (m_action.Get() != nullptr)
    m_action->GetEnabledChangedEvent().RemoveListener(&m_enableCommand);
  if (m_subMenu.Get() != nullptr)
    m_subMenu->GetItemSelectedEvent().RemoveListener(&m_menu.m_subMenuCommand);
  m_subscribed = false;
}

void CMenuBase::CItemData::OnEnabledChanged()
{
  m_menu.SetItemEnabled(m_index, m_action->IsEnabled());
}

CMenuBase::CMenuBase(const char* title) : m_nativeMenu(Platform::NativeGUI::GetNativeGUI().CreateMenu())
{
  KORVA_ASSERT_GUI_THREAD("CMenuBase");
  m_nativeMenu->SetClient(this);
  m_nativeMenu->SetTitle(TextOrEmpty(title));
}

CMenuBase::~CMenuBase()
{
  *m_alive = false;
  // The entries must go while the menu is whole: they unhook m_subMenuCommand, which is declared
  // after m_items and would otherwise be destroyed before them.
  RemoveAll(false);
  m_nativeMenu->SetClient(nullptr);
  m_nativeMenu->Destroy();
}

const char* CMenuBase::GetTitle() const
{
  // The text is kept in a member so that the returned pointer outlives the call; the next GetTitle
  // may invalidate it.
  m_title = m_nativeMenu->GetTitle();
  return m_title.c_str();
}

int CMenuBase::Append(std::unique_ptr<CItemData> data)
{
  // Items without an action or sub-menu store null to hold their place: action, separator, action
  // take indices 0, 1, 2 with null at 1.
  m_items.push_back(std::move(data));
  return static_cast<int>(m_items.size()) - 1;
}

int CMenuBase::AddAction(DataModel::Objects::IConstAction* action, int ownership, const char* keyEquivalent)
{
  if (action == nullptr)
    return -1;
  (void)m_nativeMenu->AddItem(TextOrEmpty(action->GetInfo().GetName()), TextOrEmpty(keyEquivalent));
  auto data = std::make_unique<CItemData>(*this, static_cast<int>(m_items.size()), action, nullptr, ownership);
  data->Subscribe();
  const int index = Append(std::move(data));
  // The event reports only later changes, so the state at the start is copied here, once the item
  // exists.
  SetItemEnabled(index, action->IsEnabled());
  return index;
}

int CMenuBase::AddItem(const char* title, const char* keyEquivalent)
{
  (void)m_nativeMenu->AddItem(TextOrEmpty(title), TextOrEmpty(keyEquivalent));
  return Append(nullptr);
}

int CMenuBase::AddSeparator()
{
  (void)m_nativeMenu->AddSeparator();
  return Append(nullptr);
}

int CMenuBase::AddSubMenu(IMenu* subMenu, int ownership)
{
  // On -1 nothing was added and no ownership was taken.
  if (subMenu == nullptr || subMenu->GetNativeMenu() == nullptr)
    return -1;
  (void)m_nativeMenu->AddSubMenu(TextOrEmpty(subMenu->GetTitle()), *subMenu->GetNativeMenu());
  auto data = std::make_unique<CItemData>(*this, static_cast<int>(m_items.size()), nullptr, subMenu, ownership);
  data->Subscribe();
  return Append(std::move(data));
}

// The native items go before the entries delete what they own, so that no
// native item is left naming a sub-menu already gone.
void CMenuBase::RemoveAll(bool recursive)
{
  // The list is emptied first, so code run by the deletions below finds no entries in this menu.
  std::vector<std::unique_ptr<CItemData>> items = std::move(m_items);
  m_items.clear();
  while (m_nativeMenu->GetItemCount() > 0)
    m_nativeMenu->RemoveItem(0);
  for (auto& item : items)
  {
    if (item == nullptr)
      continue;
    // A borrowed sub-menu is emptied too, and before the reset, which may delete an owned one.
    if (recursive && item->GetSubMenu() != nullptr)
      item->GetSubMenu()->RemoveAll(true);
    item.reset();
  }
}

void CMenuBase::DisconnectAll(bool recursive)
{
  // Items and entries stay in place; they only stop listening.
  for (auto& item : m_items)
  {
    if (item == nullptr)
      continue;
    if (recursive && item->GetSubMenu() != nullptr)
      item->GetSubMenu()->DisconnectAll(true);
    item->Unsubscribe();
  }
}

int CMenuBase::GetItemCount() const
{
  return m_nativeMenu->GetItemCount();
}

void CMenuBase::SetItemChecked(int index, bool checked)
{
  if (index >= 0 && index < m_nativeMenu->GetItemCount())
    m_nativeMenu->SetItemChecked(index, checked);
}

void CMenuBase::SetItemEnabled(int index, bool enabled)
{
  if (index >= 0 && index < m_nativeMenu->GetItemCount())
    m_nativeMenu->SetItemEnabled(index, enabled);
}

DataModel::Objects::IConstAction* CMenuBase::GetItemAction(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_items.size()) || m_items[static_cast<size_t>(index)] == nullptr)
    return nullptr;
  return m_items[static_cast<size_t>(index)]->GetAction();
}

// The chosen action may delete the menu (a menu rebuilt by its action).
void CMenuBase::OnNativeMenuItemChosen(Platform::NativeGUI::INativeMenu&, int index)
{
  // A copy of the pointer keeps the flag readable after the menu is deleted. Listeners are told
  // after the action has run.
  const std::shared_ptr<const bool> alive = m_alive;
  OnItemSelected(index);
  if (*alive)
    m_itemSelected.Notify();
}

void CMenu::OnItemSelected(int index)
{
  // Separators, plain items and sub-menu entries have no action and do nothing here.
  if (DataModel::Objects::IConstAction* action = GetItemAction(index); action != nullptr)
    action->Execute();
}

} // namespace Korva::GUI
