/*
 * Ties a widget to the native view whose client it is: view callbacks come in, are stored or
 * compared with the last known state, and go out as hooks and notifications. AttachView starts the
 * tie and binds the invoker and timers to the current thread's loop. It ends either through
 * DestroyNativeView, started by the widget, or through OnNativeViewDestroyed, started by the view,
 * and both pass through OnNativeViewDetached. Invalidations share one queued refresh, guarded by a
 * flag that must be reset whenever the queue is emptied.
 */
#include "Korva/GUI/Native/CWidgetBase.h"

#include "Korva/GUI/INativeEvent.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/GUI/System/PlatformEvents.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <cairo.h>

namespace Korva::GUI {
namespace NU = NativeUtilities;
using Platform::NativeGUI::INativeView;

CWidgetBase::CWidgetBase() = default;

CWidgetBase::~CWidgetBase()
{
  if (INativeView* view = GetNativeView(); view != nullptr)
  {
    view->SetClient(nullptr);
    CWidgetRoot::DestroyNativeView();
  }
  // The invoker was given a pointer to m_refreshCommand, a member destroyed before the invoker
  // itself, so nothing may stay queued.
  m_invoker.CancelPending();
}

void CWidgetBase::BindToCurrentThread()
{
  // Native objects live on the GUI thread: making one claims it (also in
  // release builds, where the thread assertions are left out).
  (void)Platform::NativeGUI::IsGUIThread();
  Platform::NativeGUI::CRunLoop& loop = Platform::NativeGUI::CRunLoop::GetCurrent();
  m_invoker.SetThread(&loop);
  m_timers.SetRunLoop(&loop);
}

void CWidgetBase::AttachView(INativeView& view)
{
  view.SetClient(this);
  SetNativeView(&view);
  m_cachedWindow = view.GetWindow();
  BindToCurrentThread();
  // Starting from zero makes the first OnFrameChanged report the view's real frame: a size of 200
  // by 100 differs from 0 by 0 and is notified, while an empty view stays silent.
  m_lastSize = Core::C2DSize(0, 0);
  m_lastPosition = Core::C2DPoint(0, 0);
  OnFrameChanged();
}

// The size and position come from the view; the events fire for what changed.
void CWidgetBase::OnFrameChanged()
{
  INativeView* view = GetNativeView();
  if (view == nullptr)
    return;
  StoreSize(NU::GetViewSize(view));
  StorePosition(FromNativePosition(NU::GetViewPosition(view)));
  const bool resized = GetSize() != m_lastSize;
  const bool moved = GetPositionInWindow() != m_lastPosition;
  // Stored before anything is notified, so a handler that changes the frame again is compared with
  // the current values, not the old ones.
  m_lastSize = GetSize();
  m_lastPosition = GetPositionInWindow();
  OnNativeResize();
  if (resized)
  {
    m_sizeChanged.Notify();
    m_resized.Notify();
  }
  if (moved)
    m_positionInWindowChanged.Notify();
}

void CWidgetBase::OnNativeFrameChanged(INativeView&)
{
  OnFrameChanged();
}

void CWidgetBase::InvalidateRect(const Core::C2DRectangle& area)
{
  CWidgetRoot::InvalidateRect(area);
  // Of five invalidations in a row, the first queues the refresh and the other four only pass
  // their area to the root. If queuing fails the flag stays false and the next invalidation tries
  // again.
  if (GetNativeView() != nullptr && !m_refreshScheduled && UsesRefreshTimer())
    m_refreshScheduled = m_invoker.InvokeAsync(&m_refreshCommand, false);
}

void CWidgetBase::Invalidate()
{
  if (GetNativeView() != nullptr)
    InvalidateRect(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
}

// The deferred refresh: however many invalidations came, one display.
void CWidgetBase::Refresh()
{
  // Cleared before displaying, so an invalidation made while drawing can queue another refresh.
  m_refreshScheduled = false;
  if (INativeView* view = GetNativeView(); view != nullptr)
    view->DisplayIfNeeded();
}

void CWidgetBase::RedrawNow()
{
  Refresh();
}

void CWidgetBase::HandleNativeEvent(INativeEvent* event)
{
  if (event == nullptr || event->GetKeyData() == nullptr)
    return;
  // The cast gives null for a missing window object as well as for one of another type; both go to
  // the embedder branch.
  if (auto* window = dynamic_cast<CWindowBase*>(NU::GetWindowObject(GetParentWindow())); window != nullptr)
    window->OnNativeKeyEvent(*event->GetKeyData());
  // In a host's window (a plug-in's editor) the host has the key.
  else if (INativeView* view = GetNativeView(); view != nullptr)
    view->PassKeyToEmbedder(*event->GetKeyData());
}

void CWidgetBase::OnNativeMouse(INativeView&, const Platform::NativeGUI::SMouseEvent& event)
{
  HandleNativeInput(&event, nullptr);
}

void CWidgetBase::OnNativeKey(INativeView&, const Platform::NativeGUI::SKeyEvent& event)
{
  HandleNativeInput(nullptr, &event);
}

// Unhandled input goes on as the platform would take it.
void CWidgetBase::HandleNativeInput(const Platform::NativeGUI::SMouseEvent*, const Platform::NativeGUI::SKeyEvent* key)
{
  if (key != nullptr)
  {
    // The wrapper lives on the stack for this call, so a handler must not keep the pointer.
    Private::CPlatformNativeEvent native(*key);
    HandleNativeEvent(&native);
  }
}

void CWidgetBase::OnFocusChange(bool focused)
{
  if (focused == m_hasFocus)
    return;
  // Set before notifying, so handlers that ask HasFocus get the new state. Repeated reports of the
  // same state end above.
  m_hasFocus = focused;
  m_focusChanged.Notify();
}

void CWidgetBase::OnNativeFocusChanged(INativeView&, bool focused)
{
  OnFocusChange(focused);
}

void CWidgetBase::OnNativeDraw(INativeView&, cairo_t* context, const Platform::NativeGUI::SRect& dirty)
{
  DrawNative(context, dirty);
}

void CWidgetBase::DrawNative(cairo_t*, const Platform::NativeGUI::SRect&) {}

void CWidgetBase::OnNativeWindowChanged(INativeView& view)
{
  Platform::NativeGUI::INativeWindow* window = view.GetWindow();
  if (window == m_cachedWindow)
    return;
  m_cachedWindow = window;
  OnNativeWindowChangedHook();
  m_windowChanged.Notify();
}

void CWidgetBase::OnNativeViewDetached()
{
  m_invoker.CancelPending();
  m_timers.SetRunLoop(nullptr);
  // The queued refresh was just cancelled and will not clear the flag itself; left true, it would
  // block refreshes for a view attached later.
  m_refreshScheduled = false;
}

// The view went on its own (its superview or window went): what is pending
// runs now, then the widget forgets the view.
void CWidgetBase::OnNativeViewDestroyed(INativeView&)
{
  // Has to precede OnNativeViewDetached, which cancels whatever is still pending. The view pointer
  // is still set while these commands and the destroyed handlers run.
  m_invoker.FlushPending();
  m_destroyed.Notify();
  OnNativeViewDetached();
  SetNativeView(nullptr);
  m_cachedWindow = nullptr;
  m_parentWidget = nullptr;
  // Written directly, so losing the view sends no focus notification and does not call
  // OnFocusChange.
  m_hasFocus = false;
}

void CWidgetBase::DestroyNativeView()
{
  INativeView* view = GetNativeView();
  if (view == nullptr)
    return;
  m_destroyed.Notify();
  OnNativeViewDetached();
  // With no client, the view cannot report its destruction back here, which would notify
  // m_destroyed a second time.
  view->SetClient(nullptr);
  CWidgetRoot::DestroyNativeView();
  m_cachedWindow = nullptr;
  m_parentWidget = nullptr;
  m_hasFocus = false;
}

// The base ignores the coordinates: a mouse-sensitive widget counts as hit at every point.
bool CWidgetBase::IsPointInside(const Core::C2DPoint&)
{
  return IsMouseSensitive();
}

// The widget's own light widgets are drawn first and its subviews over them, each child repeating
// this for its own subviews.
void CWidgetRecursiveDrawer::Draw(Graphics::IDrawSurface& surface)
{
  if (Graphics::I2DDrawer* root = m_widget.GetLightWidgetRoot(); root != nullptr)
  {
    (void)root->SetOpacity(m_widget.GetOpacity());
    root->Draw(surface);
  }
  INativeView* view = m_widget.GetNativeView();
  if (view == nullptr)
    return;
  // Every subview, in z-order.
  for (int index = 0; index < view->GetSubviewCount(); ++index)
  {
    INativeView* subview = view->GetSubview(index);
    auto* child = dynamic_cast<CWidgetBase*>(NU::GetWidgetOfView(subview));
    // Skipping a subview skips everything beneath it too, as the descent goes through the child's
    // drawer.
    if (subview == nullptr || child == nullptr || !child->IsVisible())
      continue;
    const Platform::NativeGUI::SRect frame = subview->GetFrame();
    surface.SaveState();
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(frame.x, frame.y, frame.width, frame.height);
    surface.ClipWithPath();
    // Emptied again so the clip rectangle does not end up in the path the child draws with.
    path.Clear();
    // Offsets add up through the levels: a child at (20, 10) inside a subview at (100, 50) draws
    // from (120, 60). RestoreState undoes both shift and clip before the next sibling.
    surface.GetTransform().Translate(frame.x, frame.y);
    child->GetRecursiveDrawer().Draw(surface);
    surface.RestoreState();
  }
}

bool CWidgetRecursiveDrawer::IsOpaqueAt(const Core::C2DPoint& point)
{
  return m_widget.HitTest(point);
}

// Converts in place: the caller's point is overwritten with the result, as in ScreenToClient.
void ClientToScreen(IWidget& widget, Core::C2DPoint& point)
{
  NU::ViewToScreen(widget.GetNativeView(), point);
}

void ScreenToClient(IWidget& widget, Core::C2DPoint& point)
{
  NU::ScreenToView(widget.GetNativeView(), point);
}

bool IsInKeyWindow(const IWidget& widget)
{
  return NU::IsKeyWindow(widget.GetParentWindow());
}

} // namespace Korva::GUI
