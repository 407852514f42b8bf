#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/GUI/Menus/CPopupMenu.h"

namespace Korva::GUI {
class ILightWidget;
class IWidget;
class IWindow;
} // namespace Korva::GUI

namespace Korva::AppEngine {

// The pop-up menu of a skin (POPUP_MENU, a top-level FILE_SELECT_MENU): the
// menu, the parent it pops up in (a window, a native widget or a light
// widget, learnt when that parent opens) and a capture that is on while
// the menu is shown, so the skin counts as busy meanwhile. None of the
// parents is owned. GUI thread only.
class CPopupMenuWidget : public virtual Core::IDisconnect
{
public:
  CPopupMenuWidget() = default;
  CPopupMenuWidget(const CPopupMenuWidget&) = delete;
  CPopupMenuWidget& operator=(const CPopupMenuWidget&) = delete;
  ~CPopupMenuWidget() override = default;

  GUI::CPopupMenu& GetMenu() { return m_menu; }
  Core::CCapture& GetCapture() { return m_capture; }

  // Each sets its parent and forgets the other two.
  bool Create(GUI::IWindow& parent);
  bool Create(GUI::IWidget& parent);
  bool Create(GUI::ILightWidget& parent);

  // The native widget the menu shows over: the system widget, the window's
  // content, or the light widget's host; null when there is none yet.
  GUI::IWidget* GetHostWidget() const;
  // Shows the menu at the mouse pointer over the host widget and returns
  // when it closes; nothing without a host.
  void Popup();

  // Every item of the menu and its sub-menus lets go of its action.
  void Disconnect() override { m_menu.DisconnectAll(true); }

private:
  GUI::CPopupMenu m_menu;
  Core::CCapture m_capture;
  GUI::IWindow* m_window = nullptr;
  GUI::IWidget* m_systemWidget = nullptr;
  GUI::ILightWidget* m_lightWidget = nullptr;
};
} // namespace Korva::AppEngine
