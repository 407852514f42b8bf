#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Platform/NativeGUI/INativeMenu.h"
#include "Platform/NativeGUI/INativeWindow.h"

namespace Korva::Graphics {
class IFont;
}

namespace Korva::GUI::Widgets {

// The items of a native menu in a pop-up window drawn by the toolkit (an
// override-redirect window on X11) that holds the pointer and the keys
// while it is open: the pointer highlights, a release on an enabled item
// chooses it, Up and Down move the highlight (Home and End to the first and
// the last item), Return chooses, Escape or a press outside the list
// dismisses it. Separators and disabled items are
// never chosen. An item with a sub-menu opens it in a list beside it when
// the pointer has rested on it for a moment (kSubMenuOpenDelayMs), or at
// once on Right or Return; Left and Escape close the innermost sub-list,
// and keys always go to the innermost one. A pointer on its way from an
// item to that item's open sub-list (inside the triangle between where it
// last was on the item and the sub-list's near edge) may cross other items
// without closing the sub-list: they take over only when the pointer
// stops heading there, or rests for kSubMenuAimTimeoutMs. GUI thread only.
class CPopupList
{
public:
  static constexpr int kItemHeight = 20;
  static constexpr int kSeparatorHeight = 8;
  static constexpr int kMinWidth = 120;
  static constexpr double kSubMenuOpenDelayMs = 200;
  static constexpr double kSubMenuAimTimeoutMs = 300;

  // Opens the list with its top-left corner at the screen point (kept on
  // the screen), the item at highlighted lit, and returns when it closes:
  // the index chosen, -1 when dismissed. The window is at least minWidth
  // wide. A choice in a sub-menu is that menu's: chosenMenu (when given)
  // tells which menu the index is of. With sideStep given (a menu bar's
  // menu), Left in the menu's own list and Right on an item that opens no
  // sub-menu end the list with -1 and set it to -1 or 1, so that the
  // caller opens the menu beside; it is 0 for any other end. A menu bar's
  // menu, and a list with keepHighlight (a drop-down's, lit at its choice),
  // keeps the item lit at its opening while the pointer rests off the list;
  // other pop-ups (a context menu at the pointer) let the pointer's first
  // report take it.
  static int Track(Platform::NativeGUI::INativeMenu& menu, const Core::C2DPoint& screenPosition, int highlighted,
                   int minWidth, const Graphics::IFont* font, Platform::NativeGUI::INativeMenu** chosenMenu = nullptr,
                   int* sideStep = nullptr, bool keepHighlight = false);
  // The window of the list that is open, or of its sub-list at a depth (for
  // tests and benchmarks); null while none is.
  static Platform::NativeGUI::INativeWindow* GetOpenWindow(int depth = 0);
  // How many lists are open: the menu's and its open sub-lists.
  static int GetOpenDepth();
};

} // namespace Korva::GUI::Widgets
