/*
 * Models a native view as a node in a tree: superview and subviews are plain pointers, and the
 * root may belong to a window. Window, visibility and screen position are found by walking up that
 * tree, while drawing, window changes and destruction walk down it. Invalidate collects clipped
 * areas, which TakeInvalidations hands over and Render clears once it has drawn the view and its
 * subviews into an image. Platform events reach the client through the Dispatch, Notify and
 * MoveByPlatform methods.
 */
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"

#include "Platform/AppKit/CPasteboard.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <set>

namespace Korva::Platform::NativeGUI {
namespace {
// Holds each view from its constructor to its destructor, so that FromHandle can tell a live
// handle from a stale one.
std::set<const COffscreenView*>& LiveViews()
{
  static std::set<const COffscreenView*> views;
  return views;
}

SRect Intersection(const SRect& a, const SRect& b)
{
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  // Areas that don't meet get a size of 0 instead of a negative one. {5, 5, 10, 10} and {0, 0, 8,
  // 8} give {5, 5, 3, 3}.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}
} // namespace

COffscreenView::COffscreenView()
{
  LiveViews().insert(this);
}

COffscreenView::~COffscreenView()
{
  // A drag still open when the view goes gives back its references here; its source isn't told.
  if (m_drag.pasteboard != nullptr)
    m_drag.pasteboard->Release();
  if (m_drag.image != nullptr)
    cairo_surface_destroy(m_drag.image);
  LiveViews().erase(this);
}

bool COffscreenView::BeginDrag(const SDragRequest& request)
{
  // Everything is checked before anything is retained, so a refused drag leaves no reference
  // behind.
  if (IsDragging() || request.allowed == 0 || request.pasteboard == nullptr)
    return false;
  m_drag = request;
  m_drag.pasteboard->Retain();
  if (m_drag.image != nullptr)
    cairo_surface_reference(m_drag.image);
  return true;
}

void COffscreenView::EndDragSession(uint32_t operation)
{
  // The session is cleared before the source is told, so the source may begin another drag from
  // the callback. The local copy keeps the pasteboard and image referenced until the callback
  // returns, and the view itself isn't used after it.
  SDragRequest ended = m_drag;
  m_drag = {};
  if (ended.source != nullptr)
    ended.source->OnNativeDragEnded(operation);
  if (ended.pasteboard != nullptr)
    ended.pasteboard->Release();
  if (ended.image != nullptr)
    cairo_surface_destroy(ended.image);
}

COffscreenView* COffscreenView::FromHandle(uintptr_t handle)
{
  auto* view = reinterpret_cast<const COffscreenView*>(handle);
  // The pointer is only compared with the live ones, not followed, so any number may be passed.
  return LiveViews().count(view) != 0 ? const_cast<COffscreenView*>(view) : nullptr;
}

void COffscreenView::SetFrame(const SRect& frame)
{
  m_frame = {frame.x, frame.y, std::max(0, frame.width), std::max(0, frame.height)};
}

void COffscreenView::MoveByPlatform(const SRect& frame)
{
  // SetFrame alone is silent; a move that comes from the platform also tells the client, even when
  // the frame is the same.
  SetFrame(frame);
  if (m_client != nullptr)
    m_client->OnNativeFrameChanged(*this);
}

void COffscreenView::SetHidden(bool hidden)
{
  m_hidden = hidden;
}

bool COffscreenView::IsHiddenOrHasHiddenAncestor() const
{
  for (const COffscreenView* view = this; view != nullptr; view = view->m_superview)
  {
    if (view->m_hidden)
      return true;
    // A view that belongs to a window ends the walk, and the window's visibility decides. A tree
    // without a window counts as shown unless a view on the way up is hidden.
    if (view->m_owningWindow != nullptr)
      return !view->m_owningWindow->IsVisible();
  }
  return false;
}

INativeWindow* COffscreenView::GetWindow() const
{
  const COffscreenView* view = this;
  while (view->m_superview != nullptr)
    view = view->m_superview;
  return view->m_owningWindow;
}

INativeView* COffscreenView::GetSubview(int index) const
{
  if (index < 0 || index >= GetSubviewCount())
    return nullptr;
  return m_subviews[static_cast<size_t>(index)];
}

void COffscreenView::Detach(COffscreenView& subview)
{
  // Changes the links only; callers compare the windows and send the notifications.
  m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), &subview), m_subviews.end());
  subview.m_superview = nullptr;
}

void COffscreenView::AddSubview(INativeView& view, EViewOrder order, INativeView* sibling)
{
  auto& subview = static_cast<COffscreenView&>(view);
  if (&subview == this)
    return;
  // The old window must be read before detaching, as it is found through the superview.
  INativeWindow* oldWindow = subview.GetWindow();
  if (subview.m_superview != nullptr)
    subview.m_superview->Detach(subview);
  // The search comes after the detach, which may have erased from this same list and made an
  // earlier iterator invalid. With A and B present, C above A gives A, C, B and C below A gives C,
  // A, B. Without a known sibling, above means last, which is drawn on top, and below means first.
  auto place = std::find(m_subviews.begin(), m_subviews.end(), static_cast<COffscreenView*>(sibling));
  if (place == m_subviews.end() || sibling == nullptr)
    place = order == EViewOrder::kAbove ? m_subviews.end() : m_subviews.begin();
  else if (order == EViewOrder::kAbove)
    ++place;
  m_subviews.insert(place, &subview);
  subview.m_superview = this;
  if (subview.GetWindow() != oldWindow)
    subview.NotifyWindowChanged();
}

void COffscreenView::RemoveFromSuperview()
{
  if (m_superview == nullptr)
    return;
  INativeWindow* oldWindow = GetWindow();
  m_superview->Detach(*this);
  if (oldWindow != nullptr)
    NotifyWindowChanged();
}

void COffscreenView::NotifyWindowChanged()
{
  if (m_client != nullptr)
    m_client->OnNativeWindowChanged(*this);
  // Walks a copy, because a client told of the change may add or remove subviews.
  for (COffscreenView* subview : std::vector<COffscreenView*>(m_subviews))
    subview->NotifyWindowChanged();
}

void COffscreenView::NotifyFocusChanged(bool focused)
{
  if (m_client != nullptr)
    m_client->OnNativeFocusChanged(*this, focused);
}

void COffscreenView::Invalidate(const SRect& area)
{
  // Areas are in the view's own coordinates: in a 100 by 50 view, {90, 40, 20, 20} is kept as {90,
  // 40, 10, 10}. What falls wholly outside is dropped.
  const SRect clipped = Intersection(area, {0, 0, m_frame.width, m_frame.height});
  if (!clipped.IsEmpty())
    m_invalidations.push_back(clipped);
}

void COffscreenView::InvalidateAll()
{
  Invalidate({0, 0, m_frame.width, m_frame.height});
}

std::vector<SRect> COffscreenView::TakeInvalidations()
{
  std::vector<SRect> taken;
  taken.swap(m_invalidations);
  return taken;
}

bool COffscreenView::HitTest(SPoint point) const
{
  return !IsHiddenOrHasHiddenAncestor() && SRect{0, 0, m_frame.width, m_frame.height}.Contains(point);
}

SPoint COffscreenView::ConvertToScreen(SPoint point) const
{
  const COffscreenView* view = this;
  for (; view->m_superview != nullptr; view = view->m_superview)
  {
    point.x += view->m_frame.x;
    point.y += view->m_frame.y;
  }
  // The root of a window sits at the content's origin, so its own frame isn't added. With content
  // at {100, 200} and a subview at {10, 20}, point {1, 2} becomes {111, 222}.
  if (view->m_owningWindow != nullptr)
  {
    const SRect content = view->m_owningWindow->GetContentRect();
    point.x += content.x;
    point.y += content.y;
  }
  else
  {
    point.x += view->m_frame.x;
    point.y += view->m_frame.y;
  }
  return point;
}

SPoint COffscreenView::ConvertFromScreen(SPoint point) const
{
  // The conversion only shifts, so taking away the view's screen origin reverses it.
  const SPoint origin = ConvertToScreen({0, 0});
  return {point.x - origin.x, point.y - origin.y};
}

double COffscreenView::GetBackingScaleFactor() const
{
  const INativeWindow* window = GetWindow();
  return window != nullptr ? window->GetBackingScaleFactor() : 1.0;
}

void COffscreenView::DisplayIfNeeded()
{
  if (m_invalidations.empty())
    return;
  ++m_displays;
  // The image is thrown away; rendering is done for the client's drawing calls and to clear the
  // invalidations.
  cairo_surface_destroy(Render());
}

void COffscreenView::Destroy()
{
  if (m_foreign)
  {
    // Somebody else's view: only this back end's hold on it goes.
    m_foreign = false;
    if (m_client != nullptr)
      m_client->OnNativeViewDestroyed(*this);
    m_client = nullptr;
    return;
  }
  // The client is told while the view still has its place in the tree, then dropped so that it
  // hears nothing more.
  if (m_client != nullptr)
    m_client->OnNativeViewDestroyed(*this);
  m_client = nullptr;
  // A copy again, since a subview detaches itself from m_subviews as it is destroyed.
  for (COffscreenView* subview : std::vector<COffscreenView*>(m_subviews))
    subview->Destroy();
  // Must come before the detach, after which a subview could no longer find its window.
  if (auto* window = static_cast<COffscreenWindow*>(GetWindow()); window != nullptr)
    window->ForgetView(*this);
  if (m_superview != nullptr)
    m_superview->Detach(*this);
  delete this;
}

void COffscreenView::DrawInto(cairo_t* context)
{
  if (m_hidden)
    return;
  cairo_save(context);
  cairo_rectangle(context, 0, 0, m_frame.width, m_frame.height);
  cairo_clip(context);
  if (m_client != nullptr)
  {
    // Keeps the client's changes to the context away from the subviews, while the clip to this
    // view's bounds still applies to them.
    cairo_save(context);
    m_client->OnNativeDraw(*this, context, {0, 0, m_frame.width, m_frame.height});
    cairo_restore(context);
  }
  // Later subviews cover earlier ones. The loop walks the list itself, so drawing must not add or
  // remove subviews of this view.
  for (COffscreenView* subview : m_subviews)
  {
    cairo_save(context);
    cairo_translate(context, subview->m_frame.x, subview->m_frame.y);
    subview->DrawInto(context);
    cairo_restore(context);
  }
  cairo_restore(context);
}

cairo_surface_t* COffscreenView::Render(double scale)
{
  // Written as a negation so that NaN, like 0 or a negative scale, takes the window's factor.
  if (!(scale > 0))
    scale = GetBackingScaleFactor();
  const int width = static_cast<int>(std::lround(m_frame.width * scale));
  const int height = static_cast<int>(std::lround(m_frame.height * scale));
  // At least one pixel each way, even for an empty view. A width of 101 at scale 1.5 is 151.5,
  // rounded to 152 pixels; the device scale lets clients go on drawing in units.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* context = cairo_create(surface);
  DrawInto(context);
  cairo_destroy(context);
  cairo_surface_flush(surface);
  // Areas the client invalidates while drawing go too; subviews keep their own lists. The caller
  // owns the returned surface.
  m_invalidations.clear();
  return surface;
}

void COffscreenView::DispatchMouse(const SMouseEvent& event)
{
  if (m_client != nullptr)
    m_client->OnNativeMouse(*this, event);
}

void COffscreenView::DispatchKey(const SKeyEvent& event)
{
  if (m_client != nullptr)
    m_client->OnNativeKey(*this, event);
}
} // namespace Korva::Platform::NativeGUI
