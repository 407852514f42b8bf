#pragma once

#include "Platform/NativeGUI/INativeGLSurface.h"
#include "Platform/NativeGUI/NativeDragTypes.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace Korva::Platform::NativeGUI {
class INativeView;
class INativeWindow;

// The toolkit object behind a native view: the back end calls it with the
// view's input, drawing and life events. All calls come on the GUI thread.
class INativeViewClient
{
public:
  virtual void OnNativeMouse(INativeView& view, const SMouseEvent& event) = 0;
  virtual void OnNativeKey(INativeView& view, const SKeyEvent& event) = 0;
  // The view became or stopped being its window's focused view.
  virtual void OnNativeFocusChanged(INativeView& view, bool focused) = 0;
  // The platform moved or resized the view (not called for SetFrame).
  virtual void OnNativeFrameChanged(INativeView& view) = 0;
  // Draws the dirty area. The context is in units (the device scale is set
  // on its surface) with the origin at the view's top-left corner; the
  // caller saves and restores its state.
  virtual void OnNativeDraw(INativeView& view, cairo_t* context, const SRect& dirty) = 0;
  // The view was moved into another window, or out of every window.
  virtual void OnNativeWindowChanged(INativeView& view) = 0;
  // The view is being destroyed: it is still whole, the client forgets it.
  virtual void OnNativeViewDestroyed(INativeView& view) = 0;
  // Who receives the drags over the view; null: the view takes none.
  virtual INativeDropClient* GetNativeDropClient() { return nullptr; }
  virtual ~INativeViewClient() = default;
};

// Where AddSubview places a view among its siblings.
enum class EViewOrder : int
{
  kAbove, // in front of the sibling, or of all of them
  kBelow, // behind the sibling, or behind all of them
};

// A native view: a rectangle of a window that draws and receives input, in a
// tree of subviews ordered back to front. Views are made by INativeGUI and
// destroyed by Destroy (which destroys the subviews too, innermost first).
// GUI thread only.
class INativeView
{
public:
  virtual void SetClient(INativeViewClient* client) = 0;
  virtual INativeViewClient* GetClient() const = 0;

  virtual SRect GetFrame() const = 0;
  virtual void SetFrame(const SRect& frame) = 0;

  virtual void SetHidden(bool hidden) = 0;
  virtual bool IsHidden() const = 0;
  // Hidden itself, inside a hidden view, or in a hidden window.
  virtual bool IsHiddenOrHasHiddenAncestor() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetOpaque(bool opaque) = 0;
  virtual bool IsOpaque() const = 0;

  virtual INativeView* GetSuperview() const = 0;
  // The window the view lies in, null when it lies in none.
  virtual INativeWindow* GetWindow() const = 0;
  virtual int GetSubviewCount() const = 0;
  virtual INativeView* GetSubview(int index) const = 0;
  // Makes view a subview of this view (leaving its old superview) at the
  // place given; a null or foreign sibling means all of them. The view keeps
  // its frame.
  virtual void AddSubview(INativeView& view, EViewOrder order, INativeView* sibling) = 0;
  virtual void RemoveFromSuperview() = 0;

  // In the view's coordinates.
  virtual void Invalidate(const SRect& area) = 0;
  virtual void InvalidateAll() = 0;
  // Draws the invalidated area now instead of at the loop's next display
  // pass; nothing when none is.
  virtual void DisplayIfNeeded() = 0;
  // Whether the point (in the view's coordinates) falls on the view: inside
  // its frame and not hidden.
  virtual bool HitTest(SPoint point) const = 0;
  virtual SPoint ConvertToScreen(SPoint point) const = 0;
  virtual SPoint ConvertFromScreen(SPoint point) const = 0;
  // Device pixels per unit of the view's window; 1 outside a window.
  virtual double GetBackingScaleFactor() const = 0;

  // The platform's handle (an X window id), which a foreign view can be
  // made of (INativeGUI::AdoptForeignView) and which a hosted plug-in's
  // editor opens into.
  virtual uintptr_t GetNativeHandle() const = 0;
  // Made of a handle somebody else owns (a host's window): Destroy only
  // forgets it.
  virtual bool IsForeign() const = 0;

  // The pasteboard types the view accepts in drags (from this process and
  // from others); an empty list takes none.
  virtual void SetDropTypes(const std::vector<std::string>& types) = 0;
  virtual std::vector<std::string> GetDropTypes() const = 0;
  // Starts a drag from the view while a mouse button is down on it; the
  // platform then owns the pointer until the drop. False when it cannot
  // start one (no window, nothing allowed, no data).
  virtual bool BeginDrag(const SDragRequest& request) = 0;

  // The view's on-screen OpenGL surface, made at the first call; null where
  // the platform has none for the view (no OpenGL visual, a foreign view,
  // an off-screen back end): the caller then draws off-screen. The view
  // owns the surface, and it goes when the view goes.
  virtual INativeGLSurface* CreateGLSurface() = 0;

  // A key that nothing of ours took, passed on to the window the view is
  // embedded in (a host's, whose shortcuts such as the space bar for its
  // transport must still work while our editor has the keys). Nothing for a
  // view in a window of ours, or on a platform without embedding.
  virtual void PassKeyToEmbedder(const SKeyEvent& event) { (void)event; }

  // Tells the client, destroys the subviews, leaves the superview and frees
  // the view; the handle is gone afterwards.
  virtual void Destroy() = 0;

protected:
  virtual ~INativeView() = default;
};
} // namespace Korva::Platform::NativeGUI
