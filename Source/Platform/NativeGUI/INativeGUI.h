#pragma once

#include "Platform/NativeGUI/INativeCursor.h"
#include "Platform/NativeGUI/INativeMenu.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <cstdint>

namespace Korva::Platform::NativeGUI {
// What the GUI toolkit asks of the windowing platform, in one interface with
// one back end per platform: an off-screen one (Offscreen/COffscreenGUI)
// that the tests use and that stands in where no display exists, and the
// X11 one. Every call belongs to the GUI thread.
class INativeGUI
{
public:
  // A new view in no window; the caller destroys it (INativeView::Destroy).
  virtual INativeView* CreateView() = 0;
  // A new hidden window whose content area has that rectangle on the
  // screen; the caller closes it (INativeWindow::Close).
  virtual INativeWindow* CreateWindow(const SRect& contentRect, uint32_t style) = 0;
  // A view over a native handle somebody else owns (the window a plug-in
  // host gives the editor); null for a handle the platform does not know.
  // The caller destroys the view, which leaves the handle alone.
  virtual INativeView* AdoptForeignView(uintptr_t handle) = 0;
  // A new empty menu; the caller destroys it (INativeMenu::Destroy).
  virtual INativeMenu* CreateMenu() = 0;

  // The cursor of a toolkit kind (any unknown kind gives the arrow), with a
  // reference for the caller.
  virtual INativeCursor* GetSystemCursor(int kind) = 0;
  // A cursor loaded by name with a reference for the caller; null when the
  // platform has none of that name.
  virtual INativeCursor* LoadCursor(const char* name) = 0;
  // The current cursor, borrowed; null before any was set.
  virtual INativeCursor* GetCurrentCursor() = 0;
  virtual void SetCurrentCursor(INativeCursor* cursor) = 0;

  virtual INativeWindow* GetKeyWindow() = 0;
  // The platform handle (an X window id) of the window a dialog opened now
  // belongs to: the window the user works in, ours or a host's; 0 for
  // none. What a dialog of another process (the plug-in scanner's) is given.
  virtual uintptr_t GetDialogOwnerHandle() = 0;
  virtual SRect GetPrimaryScreenFrame() = 0;
  virtual SPoint GetMouseScreenPosition() = 0;
  // By toolkit button index (0 left, 1 right, 2 middle), modulo 32.
  virtual bool IsMouseButtonDown(int button) = 0;
  // By toolkit modifier index (0 Alt, 1 Shift, 2 Cmd, 3 Ctrl); other
  // indexes are never down.
  virtual bool IsModifierKeyDown(int modifier) = 0;
  // 0 text, 1 text background, 2 window background, 3 control background,
  // as red in bits 0-7, green in 8-15, blue in 16-23; 0 for any other index.
  virtual uint32_t GetSystemColor(int index) = 0;

  // Modal alerts: they return when the user (or a time-out) ends them. The
  // owner is the window the alert belongs to, as a message box's.
  virtual void ShowAlert(const char* message, const char* title, EAlertStyle style, INativeWindow* owner) = 0;
  // The index of the button pressed (0 for the first), -1 when dismissed
  // otherwise; 0 for a box without buttons that answered nothing.
  virtual int ShowMessageBox(const SMessageBox& box) = 0;

  // The general pasteboard (copy and paste) was written: other programs
  // may paste it from now on.
  virtual void ExportClipboard() = 0;
  // Before a paste: what another program copied since comes into the
  // general pasteboard; nothing changes while our copy is the latest.
  virtual void ImportClipboard() = 0;

  // Runs the platform's loop for the window, modally, until StopModal is
  // called for it; the window is modal meanwhile.
  virtual void RunModal(INativeWindow& window) = 0;
  virtual void StopModal(INativeWindow& window) = 0;

protected:
  virtual ~INativeGUI() = default;
};

// The process's back end: the one installed by SetNativeGUI, else the
// off-screen one. GUI thread.
INativeGUI& GetNativeGUI();
// Installs a back end (null goes back to the off-screen one); it must live
// until replaced, and no view, window, menu or cursor of the previous one
// may be left.
void SetNativeGUI(INativeGUI* backEnd);
} // namespace Korva::Platform::NativeGUI
