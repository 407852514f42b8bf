/*
 * Lets a test build a menu through the IMenu interface, read it back as text and run an entry
 * without a window. The Add methods append to one list and return the new entry's index, which
 * SetItemChecked and SetItemEnabled take afterwards. Lines formats that list when asked, so it
 * shows the flags as they are then, and Choose executes an action straight from the list without
 * raising the item-selected event.
 */
#pragma once

#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/Core/Events/CEventProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Testing {

// A menu that keeps its entries as text: "title", "[x] title" when checked,
// "(-) title" when disabled, "---" for separators, and sub-menus as
// "title >" followed by their entries indented by two spaces. It owns what
// it is given with ownership 1.
class CRecordingMenu : public GUI::IMenu
{
public:
  explicit CRecordingMenu(const char* title = "") : m_title(title != nullptr ? title : "") {}
  const char* GetTitle() const override { return m_title.c_str(); }
  int AddAction(DataModel::Objects::IConstAction* action, int ownership, const char*) override
  {
    // The name is copied here, so a later rename of the action does not show in Lines.
    m_entries.push_back({action->GetInfo().GetName(), action, nullptr});
    if (ownership == 1)
      m_ownedActions.emplace_back(action);
    return Last();
  }
  int AddItem(const char* title, const char*) override
  {
    m_entries.push_back({title, nullptr, nullptr});
    return Last();
  }
  int AddSeparator() override
  {
    m_entries.push_back({"---", nullptr, nullptr});
    return Last();
  }
  int AddSubMenu(IMenu* subMenu, int ownership) override
  {
    // The cast is unchecked: a sub-menu must itself be a CRecordingMenu, because Lines recurses
    // into it.
    m_entries.push_back({subMenu->GetTitle(), nullptr, static_cast<CRecordingMenu*>(subMenu)});
    if (ownership == 1)
      m_ownedMenus.emplace_back(static_cast<CRecordingMenu*>(subMenu));
    return Last();
  }
  void RemoveAll(bool) override { m_entries.clear(); }
  void DisconnectAll(bool) override {}
  int GetItemCount() const override { return static_cast<int>(m_entries.size()); }
  void SetItemChecked(int index, bool checked) override { m_entries[index].checked = checked; }
  void SetItemEnabled(int index, bool enabled) override { m_entries[index].enabled = enabled; }
  Core::IEventProvider& GetItemSelectedEvent() override { return m_selected; }
  Platform::NativeGUI::INativeMenu* GetNativeMenu() const override { return nullptr; }

  std::vector<std::string> Lines(const std::string& indent = "") const
  {
    std::vector<std::string> lines;
    for (const SEntry& entry : m_entries)
    {
      // Both marks can appear together, checked first: "[x] (-) title".
      std::string line = indent + (entry.checked ? "[x] " : "") + (entry.enabled ? "" : "(-) ") + entry.title;
      lines.push_back(entry.subMenu != nullptr ? line + " >" : line);
      if (entry.subMenu != nullptr)
        for (const std::string& sub : entry.subMenu->Lines(indent + "  "))
          lines.push_back(sub);
    }
    return lines;
  }
  // Runs the action of the entry titled title (this menu only).
  bool Choose(const std::string& title)
  {
    // Titles are compared as stored, without marks or indent. Plain items, separators and
    // sub-menus have no action and are passed over.
    for (const SEntry& entry : m_entries)
      if (entry.title == title && entry.action != nullptr)
      {
        entry.action->Execute();
        return true;
      }
    return false;
  }

private:
  struct SEntry
  {
    std::string title;
    DataModel::Objects::IConstAction* action;
    CRecordingMenu* subMenu;
    bool checked = false;
    bool enabled = true;
  };
  // Separators count too: after one item and a separator, the next entry gets index 2.
  int Last() const { return static_cast<int>(m_entries.size()) - 1; }

  std::string m_title;
  std::vector<SEntry> m_entries;
  std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> m_ownedActions;
  std::vector<std::unique_ptr<CRecordingMenu>> m_ownedMenus;
  Core::CEventProvider m_selected;
};

} // namespace Korva::Testing
