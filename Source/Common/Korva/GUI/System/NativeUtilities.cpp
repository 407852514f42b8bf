/*
 * Carries out single operations on native views and windows, translating between the toolkit's
 * geometry types and the back end's. Changes to a position or size read the whole frame, alter the
 * fields concerned and write it back, so that the others survive; view changes then invalidate the
 * view. A window's content view is a special case throughout: it has no position of its own, is
 * not reordered, and passes its size on to the window. Focus involves two objects, the window that
 * remembers its focused view and the key state of that window, and the focus functions combine
 * both.
 */
#include "Korva/GUI/System/NativeUtilities.h"

#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"

#include <algorithm>

namespace Korva::GUI::NativeUtilities {
using Platform::NativeGUI::EViewOrder;
using Platform::NativeGUI::GetNativeGUI;
using Platform::NativeGUI::SPoint;
using Platform::NativeGUI::SRect;
using Platform::NativeGUI::SSize;

// The conversions copy field by field, without scaling or flipping an axis, so both sides must use
// the same units and orientation.
SPoint ToNative(const Core::C2DPoint& point)
{
  return {point.x, point.y};
}

SSize ToNative(const Core::C2DSize& size)
{
  return {size.width, size.height};
}

Core::C2DPoint FromNative(const SPoint& point)
{
  return Core::C2DPoint(point.x, point.y);
}

Core::C2DSize FromNative(const SSize& size)
{
  return Core::C2DSize(size.width, size.height);
}

Core::C2DRectangle FromNative(const SRect& rectangle)
{
  return Core::C2DRectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}

SRect ToNative(const Core::C2DRectangle& rectangle)
{
  return {rectangle.GetX(), rectangle.GetY(), rectangle.GetWidth(), rectangle.GetHeight()};
}

// The client may be of some other type, or absent. The dynamic_cast turns both cases into null, so
// callers need only one test before falling back to the native view.
IWidget* GetWidgetOfView(const INativeView* view)
{
  return view != nullptr ? dynamic_cast<IWidget*>(view->GetClient()) : nullptr;
}

IWindow* GetWindowObject(const INativeWindow* window)
{
  return window != nullptr ? dynamic_cast<IWindow*>(window->GetClient()) : nullptr;
}

// A content view is recognised by three facts: it has no superview, it has a window, and that
// window names this very object as its content. A detached view fails the second test. Where this
// answers true, GetWindow is known to be non-null, which SetViewSize relies on.
bool IsContentView(const INativeView* view)
{
  if (view == nullptr || view->GetSuperview() != nullptr)
    return false;
  INativeWindow* window = view->GetWindow();
  return window != nullptr && &window->GetContentView() == view;
}

void InvalidateViewRect(INativeView* view, const Core::C2DRectangle& area)
{
  if (view != nullptr)
    view->Invalidate(ToNative(area));
}

void InvalidateView(INativeView* view)
{
  if (view != nullptr)
    view->InvalidateAll();
}

void MoveViewBy(INativeView* view, const Core::C2DVector& offset)
{
  // A zero offset returns before the frame is written, which also saves a redraw.
  if (view == nullptr || (offset.x == 0 && offset.y == 0))
    return;
  SRect frame = view->GetFrame();
  frame.x += offset.x;
  frame.y += offset.y;
  view->SetFrame(frame);
  view->InvalidateAll();
}

void SetViewPosition(INativeView* view, const Core::C2DPoint& position)
{
  if (view == nullptr || IsContentView(view))
    return;
  SRect frame = view->GetFrame();
  frame.x = position.x;
  frame.y = position.y;
  view->SetFrame(frame);
  view->InvalidateAll();
}

Core::C2DPoint GetViewPosition(const INativeView* view)
{
  if (view == nullptr || IsContentView(view))
    return Core::C2DPoint(0, 0);
  return FromNative(view->GetFrame().Origin());
}

Core::C2DSize GetViewSize(const INativeView* view)
{
  return view != nullptr ? FromNative(view->GetFrame().Size()) : Core::C2DSize(0, 0);
}

void SetViewSize(INativeView* view, const Core::C2DSize& size)
{
  if (view == nullptr)
    return;
  SRect frame = view->GetFrame();
  // Negative sizes become zero: a request for -5 x 20 gives 0 x 20.
  frame.width = std::max(size.width, 0);
  frame.height = std::max(size.height, 0);
  view->SetFrame(frame);
  // The window follows its content view, using the clamped values rather than the size asked for,
  // so both end with the same dimensions.
  if (IsContentView(view))
    view->GetWindow()->SetContentSize({frame.width, frame.height});
  view->InvalidateAll();
}

void ShowView(INativeView* view, bool show)
{
  if (view != nullptr)
    view->SetHidden(!show);
}

void EnableView(INativeView* view, bool enable)
{
  if (view != nullptr)
    view->SetEnabled(enable);
}

// Takes the ancestors into account, while ShowView sets only the view's own flag. A view just
// shown inside a hidden parent is therefore still reported as not visible.
bool IsViewVisible(const INativeView* view)
{
  return view != nullptr && !view->IsHiddenOrHasHiddenAncestor();
}

bool IsViewOpaque(const INativeView* view)
{
  return view != nullptr && view->IsOpaque();
}

void RemoveView(INativeView* view)
{
  if (view != nullptr)
    view->Destroy();
}

INativeView* GetParentView(const INativeView* view)
{
  return view != nullptr ? view->GetSuperview() : nullptr;
}

namespace {
// Changes the stacking order by adding the view again to the parent it already has. A content view
// or a detached view has no siblings to be ordered among and is left alone. A null sibling is what
// the front and back functions pass to mean the whole stack.
void Reorder(INativeView* view, EViewOrder order, INativeView* sibling)
{
  if (view == nullptr || IsContentView(view))
    return;
  if (INativeView* parent = view->GetSuperview(); parent != nullptr)
    parent->AddSubview(*view, order, sibling);
}
} // namespace

void BringViewToFront(INativeView* view)
{
  Reorder(view, EViewOrder::kAbove, nullptr);
}

void SendViewToBack(INativeView* view)
{
  Reorder(view, EViewOrder::kBelow, nullptr);
}

void MoveViewAbove(INativeView* view, INativeView* sibling)
{
  Reorder(view, EViewOrder::kAbove, sibling);
}

void MoveViewBelow(INativeView* view, INativeView* sibling)
{
  Reorder(view, EViewOrder::kBelow, sibling);
}

// The kept position is relative to the parent: a view at (10, 20) is at (10, 20) in the new parent
// too, so its place on the screen changes if the parents lie apart. Asking for the present parent
// does nothing, not even bring the view to the front.
void SetParentView(INativeView* view, INativeView* parent)
{
  if (view == nullptr || view->GetSuperview() == parent)
    return;
  // Read before the move and written back after it, so that whatever the change of parent does to
  // the frame is undone.
  const SRect frame = view->GetFrame();
  if (parent != nullptr)
    parent->AddSubview(*view, EViewOrder::kAbove, nullptr);
  else
    view->RemoveFromSuperview();
  view->SetFrame(frame);
  view->InvalidateAll();
  if (parent != nullptr)
    parent->InvalidateAll();
}

// The view is made the focused one before the window becomes key, so the window already has its
// focus target at that moment. A view without a window, detached or inside a host, is ignored.
void FocusView(INativeView* view)
{
  INativeWindow* window = GetViewWindow(view);
  if (window == nullptr)
    return;
  window->SetFocusedView(view);
  window->MakeKey();
}

void UnfocusView(INativeView* view)
{
  INativeWindow* window = GetViewWindow(view);
  // Only the view that holds the focus may clear it; otherwise a late call would take the focus
  // from the view that has it now.
  if (window != nullptr && window->GetFocusedView() == view)
    window->SetFocusedView(nullptr);
}

// Being the window's focused view is not enough: while another window is key, this answers false
// although the window still remembers the view.
bool HasFocus(const INativeView* view)
{
  INativeWindow* window = GetViewWindow(view);
  return window != nullptr && window->GetFocusedView() == view && window->IsKey();
}

bool HitTestView(const INativeView* view, const Core::C2DPoint& point)
{
  return view != nullptr && view->HitTest(ToNative(point));
}

INativeWindow* GetViewWindow(const INativeView* view)
{
  return view != nullptr ? view->GetWindow() : nullptr;
}

double GetViewBackingScaleFactor(const INativeView* view)
{
  INativeWindow* window = GetViewWindow(view);
  return window != nullptr ? window->GetBackingScaleFactor() : 1.0;
}

// Climbs to the root of the view tree and tests that view alone, so a foreign view further down is
// not noticed.
INativeView* GetEnclosingForeignView(INativeView* view)
{
  if (view == nullptr)
    return nullptr;
  INativeView* outermost = view;
  while (outermost->GetSuperview() != nullptr)
    outermost = outermost->GetSuperview();
  return outermost->IsForeign() ? outermost : nullptr;
}

bool IsInForeignView(const INativeView* view)
{
  if (view == nullptr)
    return false;
  const INativeView* outermost = view;
  while (outermost->GetSuperview() != nullptr)
    outermost = outermost->GetSuperview();
  return outermost->IsForeign();
}

namespace {
// Whether the view lies somewhere the platform can place on the screen: in
// a window of ours, or inside a host's window. A view in neither has no
// place yet.
bool IsPlacedOnScreen(const INativeView* view)
{
  return view != nullptr && (view->GetWindow() != nullptr || IsInForeignView(view));
}
} // namespace

// A view without a place on the screen leaves the point as it was, still in screen coordinates;
// the caller gets no sign of this.
void ScreenToView(const INativeView* view, Core::C2DPoint& point)
{
  if (IsPlacedOnScreen(view))
    point = FromNative(view->ConvertFromScreen(ToNative(point)));
}

void ViewToScreen(const INativeView* view, Core::C2DPoint& point)
{
  if (IsPlacedOnScreen(view))
    point = FromNative(view->ConvertToScreen(ToNative(point)));
}

// Converts the view's own origin. For a null or unplaced view the result stays (0, 0), which looks
// the same as a view at the screen's origin.
Core::C2DPoint GetViewScreenPosition(const INativeView* view)
{
  Core::C2DPoint origin(0, 0);
  ViewToScreen(view, origin);
  return origin;
}

INativeView* GetFocusedView(INativeWindow* window)
{
  if (window == nullptr)
    window = GetKeyWindow();
  // The key test also covers a window passed in by the caller, whose remembered focus does not
  // count while it is not key.
  if (window == nullptr || !window->IsKey())
    return nullptr;
  return window->GetFocusedView();
}

void MoveWindowBy(INativeWindow* window, const Core::C2DVector& offset)
{
  if (window == nullptr)
    return;
  SRect frame = window->GetFrame();
  frame.x += offset.x;
  frame.y += offset.y;
  window->SetFrame(frame);
}

void SetWindowPosition(INativeWindow* window, const Core::C2DPoint& position)
{
  if (window == nullptr)
    return;
  SRect frame = window->GetFrame();
  frame.x = position.x;
  frame.y = position.y;
  window->SetFrame(frame);
}

Core::C2DPoint GetWindowScreenPosition(const INativeWindow* window)
{
  return window != nullptr ? FromNative(window->GetFrame().Origin()) : Core::C2DPoint(0, 0);
}

// Adds the origin of the frame, not of the content area, so the point must be measured from the
// frame's corner. With the frame at (100, 200), (5, 7) becomes (105, 207).
void WindowToScreen(const INativeWindow* window, Core::C2DPoint& point)
{
  if (window == nullptr)
    return;
  const SRect frame = window->GetFrame();
  point = Core::C2DPoint(point.x + frame.x, point.y + frame.y);
}

// Sets the outer frame; SetWindowContentSize is the one that sizes the area inside it.
// GetWindowSize and GetWindowClientSize differ in the same way.
void SetWindowSize(INativeWindow* window, const Core::C2DSize& size)
{
  if (window == nullptr)
    return;
  SRect frame = window->GetFrame();
  frame.width = size.width;
  frame.height = size.height;
  window->SetFrame(frame);
}

void SetWindowContentSize(INativeWindow* window, const Core::C2DSize& size)
{
  if (window != nullptr)
    window->SetContentSize(ToNative(size));
}

Core::C2DSize GetWindowSize(const INativeWindow* window)
{
  return window != nullptr ? FromNative(window->GetFrame().Size()) : Core::C2DSize(0, 0);
}

Core::C2DSize GetWindowClientSize(const INativeWindow* window)
{
  return window != nullptr ? FromNative(window->GetContentRect().Size()) : Core::C2DSize(0, 0);
}

Core::C2DRectangle GetWindowClientRectOnScreen(const INativeWindow* window)
{
  return window != nullptr ? FromNative(window->GetContentRect()) : Core::C2DRectangle(0, 0, 0, 0);
}

void ShowWindow(INativeWindow* window, bool show)
{
  if (window != nullptr)
    window->Show(show);
}

void ActivateWindow(INativeWindow* window)
{
  if (window == nullptr)
    return;
  window->Show(true);
  window->MakeKey();
}

void ShowWindowTopmost(INativeWindow* window)
{
  if (window == nullptr)
    return;
  // The level is set before the window is shown, so that it does not first appear beneath others.
  // ActivateWindow leaves the level alone, and it stays raised afterwards.
  window->SetLevel(1000);
  ActivateWindow(window);
}

void MakeKeyWindow(INativeWindow* window)
{
  if (window != nullptr)
    window->MakeKey();
}

void ResignKeyWindow(INativeWindow* window)
{
  // A window that is not key has nothing to give up, so the call is left out.
  if (window != nullptr && window->IsKey())
    window->ResignKey();
}

bool IsKeyWindow(const INativeWindow* window)
{
  return window != nullptr && window->IsKey();
}

bool IsWindowVisible(const INativeWindow* window)
{
  return window != nullptr && window->IsVisible();
}

INativeWindow* GetKeyWindow()
{
  return GetNativeGUI().GetKeyWindow();
}

void CloseWindow(INativeWindow* window)
{
  if (window != nullptr)
    window->Close();
}

void SetWindowAlpha(INativeWindow* window, float alpha)
{
  if (window != nullptr)
    window->SetAlpha(alpha);
}

float GetWindowAlpha(const INativeWindow* window)
{
  return window != nullptr ? window->GetAlpha() : 1.0f;
}

// Compares exactly, so 0.99 is not opaque. A null window counts as opaque because GetWindowAlpha
// answers 1 for it.
bool IsWindowOpaque(const INativeWindow* window)
{
  return GetWindowAlpha(window) == 1.0f;
}

void SetWindowTitle(INativeWindow* window, const char* title)
{
  // A null title clears the title rather than reaching the back end as a null pointer.
  if (window != nullptr)
    window->SetTitle(title != nullptr ? title : "");
}

std::string GetWindowTitle(const INativeWindow* window)
{
  return window != nullptr ? window->GetTitle() : std::string();
}

INativeWindow* GetOwnerWindow(const INativeWindow* window)
{
  return window != nullptr ? window->GetOwner() : nullptr;
}

double GetWindowBackingScaleFactor(const INativeWindow* window)
{
  return window != nullptr ? window->GetBackingScaleFactor() : 1.0;
}
} // namespace Korva::GUI::NativeUtilities
