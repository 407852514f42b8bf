#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/Interfaces/IMenu.h"

#include <vector>

namespace Korva::AppEngine {
// A menu that only records what is added to it, so that its owner's extra
// items (a skin element's child items) can be put again into a real menu at
// each rebuild (ReplayInto). Check and enable states are remembered and
// forwarded to the menu the items were last replayed into. It never fires
// its item-selected event: choices are reported by the real menu. GUI thread
// only.
class CFakeMenu : public virtual GUI::IMenu
{
public:
  CFakeMenu() = default;
  CFakeMenu(const CFakeMenu&) = delete;
  CFakeMenu& operator=(const CFakeMenu&) = delete;
  ~CFakeMenu() override;

  const char* GetTitle() const override { return nullptr; }
  int AddAction(DataModel::Objects::IConstAction* action, int ownership, const char* keyEquivalent) override;
  int AddItem(const char* title, const char* keyEquivalent) override;
  int AddSeparator() override;
  int AddSubMenu(GUI::IMenu* subMenu, int ownership) override;
  void RemoveAll(bool recursive) override;
  void DisconnectAll(bool recursive) override;
  int GetItemCount() const override { return static_cast<int>(m_items.size()); }
  void SetItemChecked(int index, bool checked) override;
  void SetItemEnabled(int index, bool enabled) override;
  Core::IEventProvider& GetItemSelectedEvent() override { return m_itemSelected; }
  Platform::NativeGUI::INativeMenu* GetNativeMenu() const override { return nullptr; }

  // Adds every item, not owned, to target with its check and enable state;
  // null only unbinds the items from the menu they were replayed into.
  void ReplayInto(GUI::IMenu* target);

private:
  enum class EKind
  {
    kSubMenu,
    kSeparator,
    kItem
  };
  struct SItem
  {
    EKind kind = EKind::kItem;
    bool checked = false;
    bool enabled = true;
    GUI::IMenu* subMenu = nullptr;
    DataModel::Objects::IConstAction* action = nullptr;
    bool owned = false;
    Core::CCharString title;
    Core::CCharString keyEquivalent;
    GUI::IMenu* replayMenu = nullptr; // not owned
    int replayIndex = -1;
  };

  int Append(SItem item);
  bool IsValidIndex(int index) const { return index >= 0 && index < GetItemCount(); }
  static void DeleteOwned(SItem& item);

  std::vector<SItem> m_items;
  Core::CEventProvider m_itemSelected;
};
} // namespace Korva::AppEngine
