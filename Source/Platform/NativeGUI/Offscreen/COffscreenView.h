#pragma once

#include "Platform/NativeGUI/INativeView.h"

#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Korva::Platform::NativeGUI {
class COffscreenWindow;

// An in-memory view: a frame, flags, an ordered list of subviews and the
// invalidated areas, drawn on request into a cairo image surface. Tests
// inject input with the Dispatch functions, which reach the client as the
// platform's events would. GUI thread only.
class COffscreenView final : public INativeView
{
public:
  COffscreenView();
  COffscreenView(const COffscreenView&) = delete;
  COffscreenView& operator=(const COffscreenView&) = delete;

  void SetClient(INativeViewClient* client) override { m_client = client; }
  INativeViewClient* GetClient() const override { return m_client; }
  SRect GetFrame() const override { return m_frame; }
  void SetFrame(const SRect& frame) override;
  void SetHidden(bool hidden) override;
  bool IsHidden() const override { return m_hidden; }
  bool IsHiddenOrHasHiddenAncestor() const override;
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  bool IsEnabled() const override { return m_enabled; }
  void SetOpaque(bool opaque) override { m_opaque = opaque; }
  bool IsOpaque() const override { return m_opaque; }
  INativeView* GetSuperview() const override { return m_superview; }
  INativeWindow* GetWindow() const override;
  int GetSubviewCount() const override { return static_cast<int>(m_subviews.size()); }
  INativeView* GetSubview(int index) const override;
  void AddSubview(INativeView& view, EViewOrder order, INativeView* sibling) override;
  void RemoveFromSuperview() override;
  void Invalidate(const SRect& area) override;
  void InvalidateAll() override;
  // Draws the client into a scratch surface when something is invalidated,
  // as a platform's display pass would, and counts it.
  void DisplayIfNeeded() override;
  uintptr_t GetNativeHandle() const override { return reinterpret_cast<uintptr_t>(this); }
  bool IsForeign() const override { return m_foreign; }
  // Adopted by AdoptForeignView: Destroy then only forgets the client.
  void SetForeign(bool foreign) { m_foreign = foreign; }
  int GetDisplayCount() const { return m_displays; }
  bool HitTest(SPoint point) const override;
  SPoint ConvertToScreen(SPoint point) const override;
  SPoint ConvertFromScreen(SPoint point) const override;
  double GetBackingScaleFactor() const override;
  void Destroy() override;
  void SetDropTypes(const std::vector<std::string>& types) override { m_dropTypes = types; }
  std::vector<std::string> GetDropTypes() const override { return m_dropTypes; }
  // Holds the request (and a reference to its pasteboard) as the
  // platform's session would, until the test ends it with EndDragSession.
  bool BeginDrag(const SDragRequest& request) override;
  // Off-screen views draw OpenGL off-screen too.
  INativeGLSurface* CreateGLSurface() override { return nullptr; }
  bool IsDragging() const { return m_drag.source != nullptr || m_drag.pasteboard != nullptr; }
  const SDragRequest& GetDragRequest() const { return m_drag; }
  // The session ends with that native operation: the source is told.
  void EndDragSession(uint32_t operation);

  // The view as the platform would show it: its client's drawing, then its
  // visible subviews', at the window's scale (or the one given when it is
  // above 0), into a new ARGB32 surface the caller destroys. Clears the
  // invalidated areas.
  cairo_surface_t* Render(double scale = 0);
  // The invalidated areas since the last render or take, clipped to the view.
  const std::vector<SRect>& GetInvalidations() const { return m_invalidations; }
  std::vector<SRect> TakeInvalidations();

  // Whether the handle names a live view of this back end.
  static COffscreenView* FromHandle(uintptr_t handle);

  // Input as the platform delivers it; nothing without a client.
  void DispatchMouse(const SMouseEvent& event);
  void DispatchKey(const SKeyEvent& event);
  // The platform moving or resizing the view (a window resize, a host).
  void MoveByPlatform(const SRect& frame);

  // The window whose content view this is.
  void SetOwningWindow(COffscreenWindow* window) { m_owningWindow = window; }
  COffscreenWindow* GetOwningWindow() const { return m_owningWindow; }
  // Tells the view and its subviews that their window changed.
  void NotifyWindowChanged();
  void NotifyFocusChanged(bool focused);

private:
  ~COffscreenView() override;
  void DrawInto(cairo_t* context);
  void Detach(COffscreenView& subview);

  INativeViewClient* m_client = nullptr;
  SRect m_frame;
  bool m_hidden = false;
  bool m_enabled = true;
  bool m_opaque = false;
  COffscreenView* m_superview = nullptr;
  COffscreenWindow* m_owningWindow = nullptr;
  std::vector<COffscreenView*> m_subviews;
  std::vector<SRect> m_invalidations;
  bool m_foreign = false;
  int m_displays = 0;
  std::vector<std::string> m_dropTypes;
  SDragRequest m_drag;
};
} // namespace Korva::Platform::NativeGUI
