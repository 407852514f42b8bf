#include "Korva/AppEngine/Menus/CFakeMenu.h"

#include "Korva/DataModel/Objects/Actions/IConstAction.h"

namespace Korva::AppEngine {
CFakeMenu::~CFakeMenu()
{
  RemoveAll(true);
}

int CFakeMenu::Append(SItem item)
{
  m_items.push_back(std::move(item));
  return GetItemCount() - 1;
}

int CFakeMenu::AddAction(DataModel::Objects::IConstAction* action, int ownership, const char* keyEquivalent)
{
  SItem item;
  item.action = action;
  item.owned = ownership == 1;
  item.keyEquivalent.SetString(keyEquivalent);
  return Append(std::move(item));
}

int CFakeMenu::AddItem(const char* title, const char* keyEquivalent)
{
  SItem item;
  item.title.SetString(title);
  item.keyEquivalent.SetString(keyEquivalent);
  return Append(std::move(item));
}

int CFakeMenu::AddSeparator()
{
  SItem item;
  item.kind = EKind::kSeparator;
  return Append(std::move(item));
}

int CFakeMenu::AddSubMenu(GUI::IMenu* subMenu, int ownership)
{
  SItem item;
  item.kind = EKind::kSubMenu;
  item.subMenu = subMenu;
  item.owned = ownership == 1;
  return Append(std::move(item));
}

void CFakeMenu::DeleteOwned(SItem& item)
{
  if (!item.owned)
    return;
  delete item.subMenu;
  delete item.action;
  item.subMenu = nullptr;
  item.action = nullptr;
}

void CFakeMenu::RemoveAll(bool recursive)
{
  for (SItem& item : m_items)
  {
    if (recursive && item.kind == EKind::kSubMenu && item.subMenu != nullptr)
      item.subMenu->RemoveAll(true);
    DeleteOwned(item);
  }
  m_items.clear();
}

void CFakeMenu::DisconnectAll(bool recursive)
{
  if (!recursive)
    return;
  for (SItem& item : m_items)
    if (item.kind == EKind::kSubMenu && item.subMenu != nullptr)
      item.subMenu->DisconnectAll(true);
}

void CFakeMenu::SetItemChecked(int index, bool checked)
{
  if (!IsValidIndex(index))
    return;
  SItem& item = m_items[static_cast<size_t>(index)];
  item.checked = checked;
  if (item.replayMenu != nullptr && item.replayIndex >= 0)
    item.replayMenu->SetItemChecked(item.replayIndex, checked);
}

void CFakeMenu::SetItemEnabled(int index, bool enabled)
{
  if (!IsValidIndex(index))
    return;
  SItem& item = m_items[static_cast<size_t>(index)];
  item.enabled = enabled;
  if (item.replayMenu != nullptr && item.replayIndex >= 0)
    item.replayMenu->SetItemEnabled(item.replayIndex, enabled);
}

void CFakeMenu::ReplayInto(GUI::IMenu* target)
{
  for (SItem& item : m_items)
  {
    if (target == nullptr)
    {
      item.replayMenu = nullptr;
      item.replayIndex = -1;
      continue;
    }
    int index = -1;
    switch (item.kind)
    {
    case EKind::kItem:
      index = item.action != nullptr ? target->AddAction(item.action, 0, item.keyEquivalent.GetString())
                                     : target->AddItem(item.title.GetString(), item.keyEquivalent.GetString());
      break;
    case EKind::kSeparator:
      index = target->AddSeparator();
      break;
    case EKind::kSubMenu:
      index = item.subMenu != nullptr ? target->AddSubMenu(item.subMenu, 0) : -1;
      break;
    }
    if (index >= 0)
    {
      if (item.checked)
        target->SetItemChecked(index, true);
      if (!item.enabled)
        target->SetItemEnabled(index, false);
    }
    item.replayMenu = target;
    item.replayIndex = index;
  }
}
} // namespace Korva::AppEngine
