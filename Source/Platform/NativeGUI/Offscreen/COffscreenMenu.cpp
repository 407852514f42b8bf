/*
 * Keeps a menu as a vector of items addressed by position, and plays the user's pick through
 * Choose, which reports to the client. Every access by index goes through Item, whose null for an
 * index out of range turns setters into no-ops and getters into false, empty or null. The
 * constructor and destructor keep the back end's count of live menus.
 */
#include "Platform/NativeGUI/Offscreen/COffscreenMenu.h"

#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"

namespace Korva::Platform::NativeGUI {

COffscreenMenu::COffscreenMenu(COffscreenGUI& gui) : m_gui(gui)
{
  m_gui.CountMenu(+1);
}

COffscreenMenu::~COffscreenMenu()
{
  m_gui.CountMenu(-1);
}

void COffscreenMenu::Destroy()
{
  delete this;
}

const COffscreenMenu::SItem* COffscreenMenu::Item(int index) const
{
  if (index < 0 || index >= GetItemCount())
    return nullptr;
  return &m_items[static_cast<size_t>(index)];
}

COffscreenMenu::SItem* COffscreenMenu::Item(int index)
{
  // Shares the range check of the const overload; casting const away is valid because this
  // overload runs on a non-const menu.
  return const_cast<SItem*>(static_cast<const COffscreenMenu*>(this)->Item(index));
}

int COffscreenMenu::AddItem(const std::string& title, const std::string& keyEquivalent)
{
  m_items.push_back({title, keyEquivalent});
  return GetItemCount() - 1;
}

int COffscreenMenu::AddSeparator()
{
  SItem separator;
  separator.separator = true;
  m_items.push_back(separator);
  return GetItemCount() - 1;
}

int COffscreenMenu::AddSubMenu(const std::string& title, INativeMenu& subMenu)
{
  SItem item;
  item.title = title;
  // Only the pointer is kept: neither RemoveItem nor this menu's destructor destroys the sub-menu.
  item.subMenu = &subMenu;
  m_items.push_back(item);
  return GetItemCount() - 1;
}

void COffscreenMenu::RemoveItem(int index)
{
  // Later items move down by one, so indexes held by callers shift: after removing 1, the former
  // item 2 answers to 1.
  if (Item(index) != nullptr)
    m_items.erase(m_items.begin() + index);
}

void COffscreenMenu::SetItemChecked(int index, bool checked)
{
  if (SItem* item = Item(index); item != nullptr)
    item->checked = checked;
}

bool COffscreenMenu::IsItemChecked(int index) const
{
  const SItem* item = Item(index);
  return item != nullptr && item->checked;
}

void COffscreenMenu::SetItemEnabled(int index, bool enabled)
{
  if (SItem* item = Item(index); item != nullptr)
    item->enabled = enabled;
}

bool COffscreenMenu::IsItemEnabled(int index) const
{
  const SItem* item = Item(index);
  // A separator keeps the default and counts as enabled, which is why Choose tests for separators
  // on their own.
  return item != nullptr && item->enabled;
}

std::string COffscreenMenu::GetItemTitle(int index) const
{
  const SItem* item = Item(index);
  return item != nullptr ? item->title : std::string();
}

std::string COffscreenMenu::GetItemKeyEquivalent(int index) const
{
  const SItem* item = Item(index);
  return item != nullptr ? item->keyEquivalent : std::string();
}

bool COffscreenMenu::IsSeparator(int index) const
{
  const SItem* item = Item(index);
  return item != nullptr && item->separator;
}

INativeMenu* COffscreenMenu::GetSubMenu(int index) const
{
  const SItem* item = Item(index);
  return item != nullptr ? item->subMenu : nullptr;
}

bool COffscreenMenu::Choose(int index)
{
  const SItem* item = Item(index);
  if (item == nullptr || item->separator || !item->enabled || item->subMenu != nullptr)
    return false;
  // No member is used after the callback, so the client may change the items or destroy the menu
  // in it. The result is true even without a client.
  if (m_client != nullptr)
    m_client->OnNativeMenuItemChosen(*this, index);
  return true;
}
} // namespace Korva::Platform::NativeGUI
