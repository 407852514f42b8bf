#pragma once

#include "Platform/NativeGUI/INativeMenu.h"

#include <string>
#include <vector>

namespace Korva::Platform::NativeGUI {
class COffscreenGUI;

// An in-memory menu. Choose is the user picking an item. GUI thread only.
class COffscreenMenu final : public INativeMenu
{
public:
  explicit COffscreenMenu(COffscreenGUI& gui);
  COffscreenMenu(const COffscreenMenu&) = delete;
  COffscreenMenu& operator=(const COffscreenMenu&) = delete;

  void SetClient(INativeMenuClient* client) override { m_client = client; }
  INativeMenuClient* GetClient() const override { return m_client; }
  void SetTitle(const std::string& title) override { m_title = title; }
  std::string GetTitle() const override { return m_title; }
  int AddItem(const std::string& title, const std::string& keyEquivalent) override;
  int AddSeparator() override;
  int AddSubMenu(const std::string& title, INativeMenu& subMenu) override;
  int GetItemCount() const override { return static_cast<int>(m_items.size()); }
  void RemoveItem(int index) override;
  void SetItemChecked(int index, bool checked) override;
  bool IsItemChecked(int index) const override;
  void SetItemEnabled(int index, bool enabled) override;
  bool IsItemEnabled(int index) const override;
  std::string GetItemTitle(int index) const override;
  std::string GetItemKeyEquivalent(int index) const override;
  bool IsSeparator(int index) const override;
  INativeMenu* GetSubMenu(int index) const override;
  void Destroy() override;

  // The user chose the item: false, and nothing happens, for a separator, a
  // disabled item, an item that opens a sub-menu or an index out of range.
  bool Choose(int index);

private:
  struct SItem
  {
    std::string title;
    std::string keyEquivalent;
    bool separator = false;
    INativeMenu* subMenu = nullptr;
    bool checked = false;
    bool enabled = true;
  };
  ~COffscreenMenu() override;
  const SItem* Item(int index) const;
  SItem* Item(int index);

  COffscreenGUI& m_gui;
  INativeMenuClient* m_client = nullptr;
  std::string m_title;
  std::vector<SItem> m_items;
};
} // namespace Korva::Platform::NativeGUI
