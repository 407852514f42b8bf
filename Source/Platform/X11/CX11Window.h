#pragma once

#include "Platform/NativeGUI/INativeWindow.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace Korva::Platform::X11 {
class CX11GUI;
class CX11View;

// A top-level X window with the desktop's hints: title (WM_NAME and
// _NET_WM_NAME), class (WM_CLASS), size hints (fixed unless the style is
// resizable), the close protocol (WM_DELETE_WINDOW), the window type
// (utility panels, splash screens, dialogs, pop-ups), decorations (none
// without a title bar), the owner (WM_TRANSIENT_FOR), the opacity
// (_NET_WM_WINDOW_OPACITY) and the level (_NET_WM_STATE_ABOVE). Pop-ups are
// override-redirect windows the desktop leaves alone. Its content view is
// one child window as large as the window; the desktop's frame, if any, is
// not counted (frame and content area are the same rectangle). GUI thread
// only.
class CX11Window final : public NativeGUI::INativeWindow
{
public:
  CX11Window(CX11GUI& gui, const NativeGUI::SRect& contentRect, uint32_t style);
  CX11Window(const CX11Window&) = delete;
  CX11Window& operator=(const CX11Window&) = delete;

  void SetClient(NativeGUI::INativeWindowClient* client) override { m_client = client; }
  NativeGUI::INativeWindowClient* GetClient() const override { return m_client; }
  NativeGUI::SRect GetFrame() const override { return m_frame; }
  void SetFrame(const NativeGUI::SRect& frame) override;
  NativeGUI::SRect GetContentRect() const override { return m_frame; }
  NativeGUI::SPoint GetOuterOrigin() const override;
  void SetContentSize(const NativeGUI::SSize& size) override;
  NativeGUI::INativeView& GetContentView() override;
  uint32_t GetStyle() const override { return m_style; }
  void SetTitle(const std::string& title) override;
  std::string GetTitle() const override { return m_title; }
  void Show(bool show) override;
  bool IsVisible() const override { return m_visible; }
  void Minimize() override;
  void MakeKey() override;
  void ResignKey() override;
  bool IsKey() const override;
  void SetAlpha(float alpha) override;
  float GetAlpha() const override { return m_alpha; }
  void SetLevel(int level) override;
  int GetLevel() const override { return m_level; }
  void SetOwner(NativeGUI::INativeWindow* owner) override;
  NativeGUI::INativeWindow* GetOwner() const override { return m_owner; }
  void SetForeignOwner(const NativeGUI::INativeView& foreign) override;
  void SetFocusedView(NativeGUI::INativeView* view) override;
  NativeGUI::INativeView* GetFocusedView() const override { return m_focusedView; }
  void SetModal(bool modal) override;
  bool IsModal() const override { return m_modal; }
  void GrabInput(bool grab) override;
  bool IsInputGrabbed() const override { return m_grabbed; }
  double GetBackingScaleFactor() const override;
  uintptr_t GetNativeHandle() const override { return m_window; }
  void Close() override;

  Window GetXWindow() const { return m_window; }
  bool IsPopUp() const { return (m_style & NativeGUI::kWindowPopUp) != 0; }
  // Whether the window belongs to a window of ours or of a host's.
  bool HasParent() const { return m_owner != nullptr || m_hostWindow != 0; }
  // From the server.
  void OnConfigure(const XConfigureEvent& event);
  void OnCloseRequest();
  // Another client destroyed the window (and with it every window of ours
  // inside it): it closes as at its close box, without asking its client,
  // which can no longer keep it.
  void OnDestroyedByAnotherClient();
  void OnMapped();
  // The host's top-level window this one belongs to (SetForeignOwner) was
  // mapped or unmapped: this window is withdrawn with it (the host hid or
  // iconified its window without telling its guest) and comes back with it,
  // unless it was hidden or shown in between.
  void OnHostWindowMapped(bool mapped);
  // The host's top-level window SetForeignOwner found; 0 for none.
  Window GetHostWindow() const { return m_hostWindow; }
  void OnFocus(bool in);
  // A key event of the window or one of its views.
  void DispatchKey(const NativeGUI::SKeyEvent& event);
  void ForgetView(const CX11View& view);
  // Whether this window is the other one or belongs to it through owners.
  bool BelongsTo(const CX11Window& other) const;

private:
  ~CX11Window();
  void WriteSizeHints();
  void WriteWindowType();
  void WriteState();
  void ApplyFrame();
  void AskForSize(int width, int height);
  // Whether a report of this size is one of our older requests, not yet
  // followed by the latest; a report of the latest answers them all.
  bool IsStaleSize(int width, int height);
  void RequestFocus();

  CX11GUI& m_gui;
  Window m_window = 0;
  uint32_t m_style;
  NativeGUI::SRect m_frame;
  // The request number of our last move or resize: the server's reports of
  // older states (sent before it got there) are passed over, or two sizes
  // asked in a row would take the window back and forth.
  unsigned long m_frameRequest = 0;
  // The sizes (device pixels) asked of the server since it last reported the
  // latest one, oldest first. A window manager is asked for every configure
  // of a top-level window and grants them in its own time, so a report that
  // comes after our latest request may still show an older size of ours:
  // such a report is passed over for the size (taking it would resize the
  // content and, with it, ask for the stale size again). A size none of ours
  // is the desktop's (or the user's) and is taken.
  std::vector<std::pair<int, int>> m_unansweredSizes;
  CX11View* m_content = nullptr;
  NativeGUI::INativeWindowClient* m_client = nullptr;
  std::string m_title;
  bool m_visible = false;
  bool m_mapped = false;
  Window m_hostWindow = 0;
  // Withdrawn because the host's window was (OnHostWindowMapped).
  bool m_hiddenWithHost = false;
  bool m_focusWhenMapped = false;
  bool m_modal = false;
  bool m_grabbed = false;
  // The server has destroyed the window: no more requests on its id.
  bool m_destroyed = false;
  float m_alpha = 1.0f;
  int m_level = 0;
  NativeGUI::INativeWindow* m_owner = nullptr;
  NativeGUI::INativeView* m_focusedView = nullptr;
};
} // namespace Korva::Platform::X11
