#pragma once

#include "Platform/NativeGUI/INativeView.h"
#include "Platform/X11/X11Handles.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Platform::X11 {
class CX11GLSurface;
class CX11GUI;
class CX11Window;

// A view as an X child window. A view in no window is an unmapped child of
// the root window; AddSubview reparents it. It draws through a backing
// bitmap of its device size (a cairo image surface): invalidated areas are
// drawn by the client into the bitmap (at the loop's display pass, or at
// once by DisplayIfNeeded) and copied to the window through its cairo Xlib
// surface, and exposures are copied from the bitmap without asking the
// client. A view that is not opaque first shows its
// superview's pixels under it (X windows have no transparency of their own).
//
// A view may carry an OpenGL surface, a GLX child window that covers it and
// follows its size.
//
// A foreign view wraps a window somebody else made (a host's editor
// parent): it follows that window's size and never draws or destroys it.
// GUI thread only.
class CX11View final : public NativeGUI::INativeView
{
public:
  // A view of our own.
  explicit CX11View(CX11GUI& gui);
  // A view over a foreign window that exists (the caller checked).
  CX11View(CX11GUI& gui, Window foreign, const NativeGUI::SRect& frame);
  CX11View(const CX11View&) = delete;
  CX11View& operator=(const CX11View&) = delete;

  void SetClient(NativeGUI::INativeViewClient* client) override { m_client = client; }
  NativeGUI::INativeViewClient* GetClient() const override { return m_client; }
  NativeGUI::SRect GetFrame() const override { return m_frame; }
  void SetFrame(const NativeGUI::SRect& frame) override;
  void SetHidden(bool hidden) override;
  bool IsHidden() const override { return m_hidden; }
  bool IsHiddenOrHasHiddenAncestor() const override;
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  bool IsEnabled() const override { return m_enabled; }
  void SetOpaque(bool opaque) override { m_opaque = opaque; }
  bool IsOpaque() const override { return m_opaque; }
  NativeGUI::INativeView* GetSuperview() const override { return m_superview; }
  NativeGUI::INativeWindow* GetWindow() const override;
  int GetSubviewCount() const override { return static_cast<int>(m_subviews.size()); }
  NativeGUI::INativeView* GetSubview(int index) const override;
  void AddSubview(NativeGUI::INativeView& view, NativeGUI::EViewOrder order, NativeGUI::INativeView* sibling) override;
  void RemoveFromSuperview() override;
  void Invalidate(const NativeGUI::SRect& area) override;
  void InvalidateAll() override;
  void DisplayIfNeeded() override;
  bool HitTest(NativeGUI::SPoint point) const override;
  NativeGUI::SPoint ConvertToScreen(NativeGUI::SPoint point) const override;
  NativeGUI::SPoint ConvertFromScreen(NativeGUI::SPoint point) const override;
  double GetBackingScaleFactor() const override;
  // The window id goes to other clients (a hosted plug-in's editor makes its
  // window inside it on a connection of its own): the first time, the
  // server gets what this connection asked so far, the window among it.
  uintptr_t GetNativeHandle() const override;
  bool IsForeign() const override { return m_foreign; }
  void Destroy() override;
  void SetDropTypes(const std::vector<std::string>& types) override { m_dropTypes = types; }
  std::vector<std::string> GetDropTypes() const override { return m_dropTypes; }
  bool BeginDrag(const NativeGUI::SDragRequest& request) override;
  // A GLX child window over the view (CX11GLSurface); its exposures redraw
  // the view, whose client draws it.
  NativeGUI::INativeGLSurface* CreateGLSurface() override;
  // The X event of the key being dispatched goes to the host's window.
  void PassKeyToEmbedder(const NativeGUI::SKeyEvent& event) override;

  Window GetXWindow() const { return m_window; }
  CX11GUI& GetGUI() const { return m_gui; }
  // The window whose content view this is.
  void SetOwningWindow(CX11Window* window) { m_owningWindow = window; }
  CX11Window* GetOwningWindow() const { return m_owningWindow; }
  // From the server.
  void OnExpose(const XExposeEvent& event);
  void OnConfigure(const XConfigureEvent& event);
  void OnForeignDestroyed();
  // The server destroyed this view's window and every window inside it (a
  // foreign parent, or our top-level window, destroyed by another client):
  // the ids are forgotten, so that what is left is our bookkeeping, without
  // X calls on the dead ids.
  void ForgetDestroyedWindows();
  // The platform moved or resized the view (its window's content area).
  void MoveByPlatform(const NativeGUI::SRect& frame);
  void NotifyWindowChanged();
  void NotifyFocusChanged(bool focused);
  // Draws what is invalidated into the pixmap and copies it out.
  void Display();
  bool NeedsDisplay() const { return !m_dirty.empty(); }
  // The view's pixels (the backing bitmap, device pixels) for the views above it.
  cairo_surface_t* GetBackingSurface() const { return m_backing.Get(); }

private:
  ~CX11View();
  void UpdateMapping();
  void ApplyGeometry();
  void EnsureBacking();
  void Restack();
  void Detach(CX11View& subview);
  void CopyToWindow(int x, int y, int width, int height);
  NativeGUI::SRect PixelRect() const;

  CX11GUI& m_gui;
  Window m_window = 0;
  bool m_foreign = false;
  mutable bool m_handleShared = false;
  NativeGUI::INativeViewClient* m_client = nullptr;
  NativeGUI::SRect m_frame;
  bool m_hidden = false;
  bool m_enabled = true;
  bool m_opaque = false;
  bool m_mapped = false;
  CX11View* m_superview = nullptr;
  CX11Window* m_owningWindow = nullptr;
  std::vector<CX11View*> m_subviews;
  // In units, clipped to the view.
  std::vector<NativeGUI::SRect> m_dirty;
  int m_backingWidth = 0;
  int m_backingHeight = 0;
  CCairoSurface m_backing;
  // The window's own surface, the backing bitmap's way to the server.
  CCairoSurface m_windowSurface;
  std::vector<std::string> m_dropTypes;
  std::unique_ptr<CX11GLSurface> m_glSurface;
  // The server had no OpenGL surface for the view: not asked again.
  bool m_glRefused = false;
};
} // namespace Korva::Platform::X11
