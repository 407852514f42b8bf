#pragma once

#include <string>

namespace Korva::Platform::NativeGUI {
class INativeMenu;

// The toolkit menu behind a native menu. GUI thread.
class INativeMenuClient
{
public:
  // The user chose the item at index (of this menu; never a separator or a
  // disabled item).
  virtual void OnNativeMenuItemChosen(INativeMenu& menu, int index) = 0;
  virtual ~INativeMenuClient() = default;
};

// A native menu: titled items, separators and items that open sub-menus,
// indexed from 0 in the order of addition. Items are enabled and unchecked
// when added; the platform never changes that by itself. GUI thread only.
class INativeMenu
{
public:
  virtual void SetClient(INativeMenuClient* client) = 0;
  virtual INativeMenuClient* GetClient() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const = 0;
  virtual int AddItem(const std::string& title, const std::string& keyEquivalent) = 0;
  virtual int AddSeparator() = 0;
  // The sub-menu is not owned; it must outlive its item.
  virtual int AddSubMenu(const std::string& title, INativeMenu& subMenu) = 0;
  virtual int GetItemCount() const = 0;
  // Nothing for an index out of range.
  virtual void RemoveItem(int index) = 0;
  virtual void SetItemChecked(int index, bool checked) = 0;
  virtual bool IsItemChecked(int index) const = 0;
  virtual void SetItemEnabled(int index, bool enabled) = 0;
  virtual bool IsItemEnabled(int index) const = 0;
  virtual std::string GetItemTitle(int index) const = 0;
  virtual std::string GetItemKeyEquivalent(int index) const = 0;
  virtual bool IsSeparator(int index) const = 0;
  virtual INativeMenu* GetSubMenu(int index) const = 0;
  // Frees the menu; the handle is gone afterwards.
  virtual void Destroy() = 0;

protected:
  virtual ~INativeMenu() = default;
};
} // namespace Korva::Platform::NativeGUI
