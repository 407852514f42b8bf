#pragma once

#include <string>
#include <vector>

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"

namespace Korva::Graphics {
class IDrawSurface;
}

namespace Korva::Platform::NativeGUI {
class INativeMenu;
struct SKeyEvent;
} // namespace Korva::Platform::NativeGUI

namespace Korva::GUI {
class IMenu;

// The application's main menu as a strip along the top of a window, where
// X11 has no menu bar of the system's: the titles of the menu's sub-menus
// (an untitled one, the application menu, shows the application's name),
// each opening its sub-menu in a pop-up list below it. The window hands it
// the keys no view took, so that Ctrl with an item's key (and Shift for a
// capital one) chooses the item as a click would. The menu is not owned and
// must outlive the strip, or be taken away first.
//
// The keys reach the bar as a desktop's menu bar: F10, or Alt pressed and
// released alone, opens the first menu; Alt with a title's mnemonic (its
// letter underlined while Alt is held or a menu is open) opens that menu;
// in an open menu Left and Right go to the menus beside it, round the
// ends, and the list's own keys choose (Up, Down, Home, End, Return,
// Escape). GUI thread only.
class CMenuBarWidget : public CWidget, public CMouseTarget
{
public:
  static constexpr int kHeight = 24;

  CMenuBarWidget() = default;

  void SetMenu(IMenu* menu, const char* applicationName);
  IMenu* GetMenu() const { return m_menu; }
  int GetTitleCount() const { return static_cast<int>(m_titles.size()); }
  const std::string& GetTitle(int index) const { return m_titles[static_cast<size_t>(index)].text; }
  // Where the title starts, in the strip's units.
  int GetTitleLeft(int index) const { return m_titles[static_cast<size_t>(index)].left; }
  // The letter of a title that opens it with Alt, lower case; 0 for none.
  char GetMnemonic(int index) const { return m_titles[static_cast<size_t>(index)].mnemonic; }
  // Opens the sub-menu of a title below it; returns when the list closes
  // (Left and Right open the menus beside it first). From the keys, the
  // first item is lit.
  void OpenMenu(int index, bool byKeys = false);
  // F10, a lone Alt and Alt with a mnemonic; false for any other key,
  // which goes on.
  bool HandleMenuKey(const Platform::NativeGUI::SKeyEvent& event);
  bool ShowsMnemonics() const { return m_showMnemonics; }
  // Chooses the enabled item whose key equivalent the key event is; false
  // when none is.
  bool HandleKeyEquivalent(const Platform::NativeGUI::SKeyEvent& event);

  IMouseTarget& GetMouseTarget() override { return *this; }
  void OnLeftButtonDown(const IMouseEvent& event) override;

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;

private:
  struct STitle
  {
    std::string text;
    int left = 0;
    int width = 0;
    Platform::NativeGUI::INativeMenu* menu = nullptr;
    char mnemonic = 0;
    // Where the mnemonic stands in text; npos for none.
    size_t mnemonicAt = std::string::npos;
  };
  void LayOutTitles();
  void ChooseMnemonics();
  // The title of the mnemonic; -1 for none.
  int FindMnemonic(char letter) const;
  void SetShowMnemonics(bool show);
  void DrawMnemonic(Graphics::IDrawSurface& surface, const STitle& title, int height) const;

  IMenu* m_menu = nullptr;
  std::string m_applicationName;
  std::vector<STitle> m_titles;
  int m_open = -1;
  bool m_showMnemonics = false;
  // Alt went down with no other key yet: its release opens the first menu.
  bool m_altAlone = false;
};
} // namespace Korva::GUI
